// A static text.
#pragma once

#include <functional>
#include <string>

#include "platform/Color.h"
#include "platform/Control.h"

class Label : public Control {
public:
    Label(Window* window, std::string name, int left, int top, int width, int height);
    ~Label() override;

    std::string Text() const;
    void setText(const std::string& text);
    void setTextColor(Color c);
    void setTextFont(const std::string& font);
    void setTextSize(double points);
    void setBold(bool bold);
    void setUnderline(bool underline);
    enum class Align { Left, Center, Right };
    void setTextAlign(Align align);
    // A multi-line label wraps its text at blanks to its width; a one-line label does not wrap.
    void setMultiline(bool multiline);

    virtual void Event_MouseEnter();
    virtual void Event_MouseExit();
    virtual bool Event_MouseDown(int x, int y);

    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;
    std::function<bool(int, int)> MouseDown;
};
