// Platform-internal: the toolkit side of a Window. Not for program folders.
#pragma once

#include <QAbstractScrollArea>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

#include <string>
#include <type_traits>

class Window;

// The top-level widget behind a Window: its menu bar and, below it, the content widget that holds
// the controls.
struct WindowWidget : QWidget {
    explicit WindowWidget(Window* window);

    // The widget that a window's controls live in.
    static QWidget* contentOf(Window* window);
    // The window manager reported the window's frame: the window is fitted again with it.
    void frameReported();

    Window* window;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The key of a key press as the program's KeyDown events receive it: one character, with the
// framework's codes for the arrows (28 left, 29 right, 30 up, 31 down), return and enter (13),
// backspace (8), delete (127), tab (9) and escape (27); empty for a key without a character.
std::string keyDownText(int qtKey, const QString& text);

// A control that draws itself and shows the keyboard focus with a ring: a 2-pixel line in the
// highlight colour just inside its surface (the control, or a scroll area's viewport), repainted as
// the focus comes and goes.
template <class Base>
class FocusRinged : public Base {
protected:
    // Drawn last in the surface's paint event, over the control's own paint.
    void drawFocusRing(QPainter& p) {
        if (!this->hasFocus())
            return;
        p.setPen(QPen(this->palette().color(QPalette::Active, QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(surface()->rect()).adjusted(1, 1, -1, -1));
    }
    void focusInEvent(QFocusEvent* e) override {
        Base::focusInEvent(e);
        surface()->update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        Base::focusOutEvent(e);
        surface()->update();
    }

private:
    QWidget* surface() {
        if constexpr (std::is_base_of_v<QAbstractScrollArea, Base>)
            return this->viewport();
        else
            return this;
    }
};
