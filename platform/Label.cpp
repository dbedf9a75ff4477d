/*
 * Shows plain text for a Label control through a QLabel subclass, and grows a one-line label to
 * fit its text when the text or the font changes. Each setter works on the widget that the
 * constructor handed to Control, and does nothing once that widget is gone. Mouse entering,
 * leaving and presses go from the widget to the Label's Event_ methods, which call the program's
 * handlers when they are set.
 */
#include "platform/Label.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

#include "platform/WidgetFont.h"

namespace {
// Room a label keeps beside its text.
constexpr int kTextMargin = 2;

// The widget of a Label; the Label's constructor sets label, and each mouse override calls through
// it.
struct LabelWidget : QLabel {
    Label* label = nullptr;
    // Whether its text takes the desktop's size, which the layout cannot know in advance.
    bool desktopSize = true;

    // A one-line label in the desktop's size grows to show its whole text, from the edge its text
    // is aligned to; it never shrinks below its laid-out size.
    void growToFit() {
        if (!desktopSize || wordWrap() || text().isEmpty())
            return;
        const QFontMetricsF metrics(font());
        // Example: a text 92.3 pixels wide needs 93 + 4 = 97 pixels, so in a box 80 wide the label
        // grows by 17.
        const int wide = int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kTextMargin;
        const int high = int(std::ceil(metrics.height()));
        QRect g = geometry();
        if (wide > g.width()) {
            const int grow = wide - g.width();
            // Right-aligned text grows to the left and centred text to both sides (a growth of 17
            // moves the left by 8 and the right by 9); any other text grows to the right. The
            // height grows only downwards and the top stays.
            if (alignment() & Qt::AlignRight)
                g.setLeft(g.left() - grow);
            else if (alignment() & Qt::AlignHCenter)
                g.adjust(-grow / 2, 0, grow - grow / 2, 0);
            else
                g.setRight(g.right() + grow);
        }
        if (high > g.height())
            g.setHeight(high);
        // A text that already fits leaves the widget's geometry untouched.
        if (g != geometry())
            setGeometry(g);
    }

    LabelWidget() {
        // Texts are shown as they are, never read as markup.
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

protected:
    void changeEvent(QEvent* e) override {
        QLabel::changeEvent(e);
        // setBold and setUnderline set a new font, which arrives here, so bold text that turns out
        // wider grows the label.
        if (e->type() == QEvent::FontChange)
            growToFit();
    }

    void enterEvent(QEnterEvent*) override { label->Event_MouseEnter(); }
    void leaveEvent(QEvent*) override { label->Event_MouseExit(); }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        // A handler that returns true takes the press; otherwise QLabel handles it as usual.
        if (!label->Event_MouseDown(p.x(), p.y()))
            QLabel::mousePressEvent(e);
    }
};

// Both casts hold because the constructor gives Control a LabelWidget.
QLabel* qlabel(const Label& l) { return static_cast<QLabel*>(l.widget()); }
LabelWidget* labelWidget(const Label& l) { return static_cast<LabelWidget*>(l.widget()); }
} // namespace

Label::Label(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new LabelWidget) {
    static_cast<LabelWidget*>(widget())->label = this;
    setBounds(left, top, width, height);
}

Label::~Label() = default;

std::string Label::Text() const { return widget() ? qlabel(*this)->text().toStdString() : std::string(); }

void Label::setText(const std::string& text) {
    if (!widget())
        return;
    qlabel(*this)->setText(QString::fromStdString(text));
    labelWidget(*this)->growToFit();
}

void Label::setTextColor(Color c) {
    if (!widget())
        return;
    QPalette palette = widget()->palette();
    palette.setColor(QPalette::WindowText, QColor(c.r, c.g, c.b, c.a));
    widget()->setPalette(palette);
}

void Label::setTextFont(const std::string& font) { WidgetFont::setFamily(widget(), font); }

void Label::setTextSize(double points) {
    if (!widget())
        return;
    // A size of 0 or less means the desktop's size, in which the label grows to fit. The flag is
    // set before the font changes, so a growth run by that change already sees it.
    labelWidget(*this)->desktopSize = points <= 0;
    WidgetFont::setPointSize(widget(), points);
}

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
    Qt::Alignment h = align == Align::Center  ? Qt::AlignHCenter
                      : align == Align::Right ? Qt::AlignRight
                                              : Qt::AlignLeft;
    // The text stays at the top whatever its horizontal alignment.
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
