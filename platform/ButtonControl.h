// What the push button and the flat button share: a caption in a font of its own, and an Action run
// when the button is clicked.
#pragma once

#include <functional>
#include <string>

#include "platform/Control.h"

class QAbstractButton;

class ButtonControl : public Control {
public:
    std::string Caption() const;
    void setCaption(const std::string& caption);
    void setTextFont(const std::string& font);
    void setTextSize(double points); // 0: the system size

    // Clicks the button as the user would (runs Action when enabled).
    void Push();

    virtual void Event_Action();
    std::function<void()> Action;

protected:
    ButtonControl(Window* window, std::string name, QAbstractButton* button);
};
