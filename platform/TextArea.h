// A multi-line plain-text box. Line ends: CR, LF and CRLF in the text set all show as line breaks;
// Text() gives each line break back as LF (the Linux line end). Text without CR comes back exactly as
// it was set.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Color.h"
#include "platform/Control.h"

class TextArea : public Control {
public:
    TextArea(Window* window, std::string name, int left, int top, int width, int height);
    ~TextArea() override;

    std::string Text() const;
    void setText(const std::string& text);
    bool ReadOnly() const;
    void setReadOnly(bool readOnly);
    void setTextFont(const std::string& font);
    void setTextSize(double points); // 0: the system size
    void setTextColor(Color c);
    void setBackColor(Color c);
    void setScrollBarVertical(bool shown); // shown while needed, or never
    // Long lines wrap at the box's width (on by default).
    void setMultiline(bool wrap);
    // Whether Tab types a tab character (the default) or moves the focus to the next control.
    bool AcceptTabs() const;
    void setAcceptTabs(bool accept);

    // The first line shown at the top (0 = the top of the text).
    int ScrollPosition() const;
    void setScrollPosition(int line);
    // The caret's place in characters from the start of the text; a place past the end puts it at
    // the end.
    int SelStart() const;
    void setSelStart(int characters);

    void SetFocus();
    bool HasFocus() const;

    // Events; KeyDown as TextField's.
    virtual bool Event_KeyDown(const std::string& key);
    virtual void Event_TextChange();
    std::function<bool(const std::string&)> KeyDown;
    std::function<void()> TextChange;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
