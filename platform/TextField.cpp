/*
 * Wraps a QLineEdit subclass as a one-line text control and forwards its key, focus and text
 * signals to the Event_ methods, which call the matching callbacks when they are set. The
 * constructor links the widget and this object both ways, then sets the bounds and fits the height
 * to the font. Accessors do nothing, or return an empty or zero value, when there is no widget.
 */
#include "platform/TextField.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/WidgetFont.h"
#include "platform/WindowWidget.h"

namespace {
// FittedHeight keeps the field tall enough for its font; the back pointer must be set before
// events arrive.
struct FieldWidget : WidgetFont::FittedHeight<QLineEdit> {
    TextField* field = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const std::string key = keyDownText(e->key(), e->text());
        if (!key.empty() && field->Event_KeyDown(key)) {
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
        // Return, Escape and the like must not travel on to the window's own key handling.
        e->accept();
    }
    // The base release runs first; auto-repeat releases are skipped, so KeyUp fires once per
    // physical release, even for a key KeyDown took.
    void keyReleaseEvent(QKeyEvent* e) override {
        QLineEdit::keyReleaseEvent(e);
        if (e->isAutoRepeat())
            return;
        const std::string key = keyDownText(e->key(), e->text());
        if (!key.empty())
            field->Event_KeyUp(key);
    }
    // The base focus handling runs before the callback, so HasFocus already reports true inside
    // GotFocus.
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        field->Event_GotFocus();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        field->Event_LostFocus();
    }
};
} // namespace

struct TextField::Impl {
    FieldWidget* edit = nullptr;
};

TextField::TextField(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new FieldWidget), m_impl(std::make_unique<Impl>()) {
    m_impl->edit = static_cast<FieldWidget*>(widget());
    m_impl->edit->field = this;
    QObject::connect(m_impl->edit, &QLineEdit::textChanged, [this](const QString&) { Event_TextChange(); });
    setBounds(left, top, width, height);
    // After setBounds, so the fit keeps the width just set and only raises the height above the
    // one given.
    m_impl->edit->fitFrom(height);
}

// The widget goes after this object's parts: its signals must not reach them any more.
TextField::~TextField() {
    if (widget())
        QObject::disconnect(widget(), nullptr, nullptr, nullptr);
}

std::string TextField::Text() const { return widget() ? m_impl->edit->text().toStdString() : std::string(); }
void TextField::setText(const std::string& text) {
    if (widget())
        m_impl->edit->setText(QString::fromStdString(text));
}
void TextField::setTextFont(const std::string& font) { WidgetFont::setFamily(widget(), font); }
void TextField::setTextSize(double points) { WidgetFont::setPointSize(widget(), points); }
void TextField::setTextColor(Color c) { WidgetFont::setColor(widget(), QPalette::Text, c); }
void TextField::setBackColor(Color c) { WidgetFont::setColor(widget(), QPalette::Base, c); }
bool TextField::ReadOnly() const { return widget() && m_impl->edit->isReadOnly(); }
void TextField::setReadOnly(bool readOnly) {
    if (widget())
        m_impl->edit->setReadOnly(readOnly);
}
int TextField::SelStart() const {
    if (!widget())
        return 0;
    // QLineEdit counts in UTF-16 units here, unlike TextArea's code points; without a selection
    // the caret position is used.
    return m_impl->edit->hasSelectedText() ? m_impl->edit->selectionStart() : m_impl->edit->cursorPosition();
}
void TextField::SelectAll() {
    if (widget())
        m_impl->edit->selectAll();
}

void TextField::SetFocus() {
    if (!widget())
        return;
    m_impl->edit->setFocus(Qt::OtherFocusReason);
    // Offscreen and unshown windows get no focus events; the framework's SetFocus always reports.
    if (!m_impl->edit->hasFocus())
        Event_GotFocus();
}
bool TextField::HasFocus() const { return widget() && m_impl->edit->hasFocus(); }

// Without a KeyDown handler the key is declined and the field handles it.
bool TextField::Event_KeyDown(const std::string& key) { return KeyDown ? KeyDown(key) : false; }
void TextField::Event_KeyUp(const std::string& key) {
    if (KeyUp)
        KeyUp(key);
}
void TextField::Event_TextChange() {
    if (TextChange)
        TextChange();
}
void TextField::Event_GotFocus() {
    if (GotFocus)
        GotFocus();
}
void TextField::Event_LostFocus() {
    if (LostFocus)
        LostFocus();
}
