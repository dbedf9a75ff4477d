// The licence-agreement text in a scrolling box under a title, with a Close button.
#pragma once

#include <memory>

#include "platform/Window.h"

class Label;
class PushButton;
class TextArea;

class LicenseAgreement : public Window {
public:
    // The single instance, made (visible) on first use; the program uses only this one.
    static LicenseAgreement& instance();

    std::shared_ptr<TextArea> TextArea1;
    std::shared_ptr<PushButton> PushButton1;
    std::shared_ptr<Label> Label1;

    virtual void PushButton1_Action(PushButton& me);
    void Event_Activate() override;
    virtual void TranslateUI();

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();
};
