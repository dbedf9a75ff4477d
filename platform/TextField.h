// A one-line text box. It grows downwards when its font needs more than its laid-out height.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Color.h"
#include "platform/Control.h"

class TextField : public Control {
public:
    TextField(Window* window, std::string name, int left, int top, int width, int height);
    ~TextField() override;

    std::string Text() const;
    // Setting the text fires TextChange when it differs.
    void setText(const std::string& text);
    void setTextFont(const std::string& font);
    void setTextSize(double points); // 0: the system size
    void setTextColor(Color c);
    void setBackColor(Color c);
    bool ReadOnly() const;
    void setReadOnly(bool readOnly);
    int SelStart() const;
    void SelectAll();

    void SetFocus();
    bool HasFocus() const;

    // Events. KeyDown receives the key as the window's KeyDown does (arrows 28..31, return 13,
    // backspace 8, delete 127, tab 9, escape 27); true takes the key before the field sees it.
    // KeyUp follows every key that the field received.
    virtual bool Event_KeyDown(const std::string& key);
    virtual void Event_KeyUp(const std::string& key);
    virtual void Event_TextChange();
    virtual void Event_GotFocus();
    virtual void Event_LostFocus();
    std::function<bool(const std::string&)> KeyDown;
    std::function<void(const std::string&)> KeyUp;
    std::function<void()> TextChange;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
