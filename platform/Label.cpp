#include "platform/Label.h"

#include "platform/WidgetFont.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {
struct LabelWidget : QLabel {
    Label* label = nullptr;

    LabelWidget() {
        // Texts are shown as they are, never read as markup.
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

protected:
    void enterEvent(QEnterEvent*) override { label->Event_MouseEnter(); }
    void leaveEvent(QEvent*) override { label->Event_MouseExit(); }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (!label->Event_MouseDown(p.x(), p.y()))
            QLabel::mousePressEvent(e);
    }
};

QLabel* qlabel(const Label& l) { return static_cast<QLabel*>(l.widget()); }
} // namespace

Label::Label(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new LabelWidget) {
    static_cast<LabelWidget*>(widget())->label = this;
    setBounds(left, top, width, height);
}

Label::~Label() = default;

std::string Label::Text() const { return widget() ? qlabel(*this)->text().toStdString() : std::string(); }

void Label::setText(const std::string& text) {
    if (widget())
        qlabel(*this)->setText(QString::fromStdString(text));
}

void Label::setTextColor(Color c) {
    if (!widget())
        return;
    QPalette palette = widget()->palette();
    palette.setColor(QPalette::WindowText, QColor(c.r, c.g, c.b, c.a));
    widget()->setPalette(palette);
}

void Label::setTextFont(const std::string& font) { WidgetFont::setFamily(widget(), font); }

void Label::setTextSize(double points) { WidgetFont::setPointSize(widget(), points); }

void Label::setBold(bool bold) {
    if (!widget())
        return;
    QFont f = widget()->font();
    f.setBold(bold);
    widget()->setFont(f);
}

void Label::setUnderline(bool underline) {
    if (!widget())
        return;
    QFont f = widget()->font();
    f.setUnderline(underline);
    widget()->setFont(f);
}

void Label::setTextAlign(Align align) {
    if (!widget())
        return;
    Qt::Alignment h = align == Align::Center ? Qt::AlignHCenter : align == Align::Right ? Qt::AlignRight : Qt::AlignLeft;
    qlabel(*this)->setAlignment(h | Qt::AlignTop);
}

void Label::setMultiline(bool multiline) {
    if (widget())
        qlabel(*this)->setWordWrap(multiline);
}

void Label::Event_MouseEnter() {
    if (MouseEnter)
        MouseEnter();
}
void Label::Event_MouseExit() {
    if (MouseExit)
        MouseExit();
}
bool Label::Event_MouseDown(int x, int y) { return MouseDown ? MouseDown(x, y) : false; }
