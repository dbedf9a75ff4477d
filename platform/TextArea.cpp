/*
 * Wraps a QPlainTextEdit subclass as a multi-line text control: the constructor hands the widget
 * to Control, keeps a typed pointer to it in Impl and points the widget back at this object, so
 * key presses reach Event_KeyDown and text changes reach Event_TextChange. Every accessor first
 * checks widget() and does nothing, or returns an empty or zero value, when there is none. Text
 * goes in with CR and CRLF turned into LF. Caret places are counted in Unicode code points, not in
 * the toolkit's UTF-16 units.
 */
#include "platform/TextArea.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/WidgetFont.h"
#include "platform/WindowWidget.h"

namespace {
// The editor widget that offers each key to its TextArea before its own handling.
struct AreaWidget : QPlainTextEdit {
    TextArea* area = nullptr;

protected:
    // A key that keyDownText maps to an empty string, or that the handler declines, gets the
    // editor's normal handling.
    void keyPressEvent(QKeyEvent* e) override {
        const std::string key = keyDownText(e->key(), e->text());
        if (!key.empty() && area->Event_KeyDown(key)) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
};

// CRLF and a lone CR are line breaks as LF is.
QString withLineFeeds(const std::string& text) {
    QString s = QString::fromStdString(text);
    // CRLF must go first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", two breaks
    // instead of one.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}
} // namespace

struct TextArea::Impl {
    AreaWidget* edit = nullptr;
};

TextArea::TextArea(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new AreaWidget), m_impl(std::make_unique<Impl>()) {
    // The cast holds because the constructor passed a new AreaWidget to Control.
    m_impl->edit = static_cast<AreaWidget*>(widget());
    // Set before any key can arrive, since keyPressEvent calls through this pointer unchecked.
    m_impl->edit->area = this;
    m_impl->edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // textChanged also fires for setText, so TextChange follows programmatic changes too.
    QObject::connect(m_impl->edit, &QPlainTextEdit::textChanged, [this] { Event_TextChange(); });
    setBounds(left, top, width, height);
}

// The widget goes after this object's parts: its signals must not reach them any more.
TextArea::~TextArea() {
    if (widget())
        QObject::disconnect(widget(), nullptr, nullptr, nullptr);
}

// toPlainText gives every paragraph break as LF and keeps no-break spaces; what the user typed
// comes back unchanged otherwise.
std::string TextArea::Text() const { return widget() ? m_impl->edit->toPlainText().toStdString() : std::string(); }

void TextArea::setText(const std::string& text) {
    if (widget())
        m_impl->edit->setPlainText(withLineFeeds(text));
}

bool TextArea::ReadOnly() const { return widget() && m_impl->edit->isReadOnly(); }
void TextArea::setReadOnly(bool readOnly) {
    if (widget())
        m_impl->edit->setReadOnly(readOnly);
}
void TextArea::setTextFont(const std::string& font) { WidgetFont::setFamily(widget(), font); }
void TextArea::setTextSize(double points) { WidgetFont::setPointSize(widget(), points); }
void TextArea::setTextColor(Color c) { WidgetFont::setColor(widget(), QPalette::Text, c); }
void TextArea::setBackColor(Color c) { WidgetFont::setColor(widget(), QPalette::Base, c); }

void TextArea::setScrollBarVertical(bool shown) {
    if (widget())
        m_impl->edit->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TextArea::setMultiline(bool wrap) {
    if (widget())
        m_impl->edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TextArea::AcceptTabs() const { return widget() && !m_impl->edit->tabChangesFocus(); }
void TextArea::setAcceptTabs(bool accept) {
    if (widget())
        m_impl->edit->setTabChangesFocus(!accept);
}

// QPlainTextEdit scrolls by lines, so the scroll bar's value is the index of the first line shown.
int TextArea::ScrollPosition() const { return widget() ? m_impl->edit->verticalScrollBar()->value() : 0; }
void TextArea::setScrollPosition(int line) {
    if (widget())
        m_impl->edit->verticalScrollBar()->setValue(line);
}

int TextArea::SelStart() const {
    if (!widget())
        return 0;
    const QString text = m_impl->edit->toPlainText();
    const int position = m_impl->edit->textCursor().selectionStart();
    // selectionStart counts UTF-16 units, so the prefix is recounted in code points: in "😀ab" with
    // the caret before "b", position 3 gives "😀a", 2 characters.
    return int(QStringView(text).left(position).toUcs4().size());
}

void TextArea::setSelStart(int characters) {
    if (!widget())
        return;
    const QString text = m_impl->edit->toPlainText();
    int position = 0;
    // Steps two units over a surrogate pair and stops at the end of the text, so an oversized
    // count leaves the caret at the end; 2 in "😀ab" gives position 3.
    for (int counted = 0; counted < characters && position < text.size(); ++counted)
        position += text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
    QTextCursor cursor = m_impl->edit->textCursor();
    // setPosition moves the anchor as well, so any selection is cleared.
    cursor.setPosition(position);
    m_impl->edit->setTextCursor(cursor);
}

void TextArea::SetFocus() {
    if (widget())
        m_impl->edit->setFocus(Qt::OtherFocusReason);
}
bool TextArea::HasFocus() const { return widget() && m_impl->edit->hasFocus(); }

// Without a KeyDown handler the key is declined and the editor types it.
bool TextArea::Event_KeyDown(const std::string& key) { return KeyDown ? KeyDown(key) : false; }
void TextArea::Event_TextChange() {
    if (TextChange)
        TextChange();
}
