// A push button. The Default button takes Return, the Cancel button Escape, in its window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"

class PushButton : public Control {
public:
    PushButton(Window* window, std::string name, int left, int top, int width, int height);
    ~PushButton() override;

    std::string Caption() const;
    void setCaption(const std::string& caption);
    bool Default() const;
    void setDefault(bool isDefault);
    bool Cancel() const;
    void setCancel(bool isCancel);
    void setTextFont(const std::string& font);
    void setTextSize(double points); // 0: the system size

    // Clicks the button as the user would (runs Action when enabled).
    void Push();

    virtual void Event_Action();
    std::function<void()> Action;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
