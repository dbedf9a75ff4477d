/*
 * Connects a toolkit widget's paint and input events to the Canvas events, which call the handlers
 * set on it. Each paint asks grab for a fresh picture (backdrop, then Paint), draws it, then draws
 * the focus ring. A mouse press asks MouseDown whether it is taken, and only then does the release
 * reach MouseUp. When the canvas takes focus, Space, Return or Enter make a press and release at
 * its centre.
 */
#include "platform/Canvas.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/Graphics.h"
#include "platform/GraphicsImpl.h"
#include "platform/Picture.h"
#include "platform/WindowWidget.h"

namespace {
struct CanvasWidget : FocusRinged<QWidget> {
    Canvas* canvas = nullptr;
    // Whether the last press was taken by MouseDown; the release it lets through clears it.
    bool mouseDownHandled = false;

    // With tracking on, moves arrive with no button held, so MouseMove runs on hover too.
    CanvasWidget() { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (auto picture = canvas->grab())
            painter.drawImage(0, 0, pictureImage(*picture));
        drawFocusRing(painter);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const int key = e->key();
        const bool click = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
        // Keys other than these three, a canvas that takes no focus, or any modifier but the
        // keypad's go to the default handler.
        if (!click || focusPolicy() == Qt::NoFocus || e->modifiers() & ~Qt::KeypadModifier) {
            QWidget::keyPressEvent(e);
            return;
        }
        e->accept();
        // A held key repeats: only the first press clicks, and the repeats are accepted rather
        // than passed on.
        if (e->isAutoRepeat())
            return;
        // A key click lands in the middle, for example at (50, 20) on a 100 by 40 canvas, and
        // MouseUp follows only when MouseDown took it.
        const int x = width() / 2, y = height() / 2;
        if (canvas->Event_MouseDown(x, y))
            canvas->Event_MouseUp(x, y);
    }
    void enterEvent(QEnterEvent*) override { canvas->Event_MouseEnter(); }
    void leaveEvent(QEvent*) override { canvas->Event_MouseExit(); }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        mouseDownHandled = canvas->Event_MouseDown(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The framework's rule: MouseUp only follows a MouseDown that returned true.
        if (!mouseDownHandled)
            return;
        mouseDownHandled = false;
        const QPoint p = e->position().toPoint();
        canvas->Event_MouseUp(p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        canvas->Event_MouseMove(p.x(), p.y());
    }
};
} // namespace

Canvas::Canvas(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new CanvasWidget) {
    static_cast<CanvasWidget*>(widget())->canvas = this;
    setBounds(left, top, width, height);
}

Canvas::~Canvas() = default;

bool Canvas::AcceptFocus() const { return widget() && widget()->focusPolicy() != Qt::NoFocus; }
void Canvas::setAcceptFocus(bool accept) {
    if (widget())
        widget()->setFocusPolicy(accept ? Qt::TabFocus : Qt::NoFocus);
}

void Canvas::Event_Paint(Graphics& g) {
    if (Paint)
        Paint(g);
}
void Canvas::Event_MouseEnter() {
    if (MouseEnter)
        MouseEnter();
}
void Canvas::Event_MouseExit() {
    if (MouseExit)
        MouseExit();
}
bool Canvas::Event_MouseDown(int x, int y) { return MouseDown ? MouseDown(x, y) : false; }
void Canvas::Event_MouseUp(int x, int y) {
    if (MouseUp)
        MouseUp(x, y);
}
void Canvas::Event_MouseMove(int x, int y) {
    if (MouseMove)
        MouseMove(x, y);
}

// Each paint draws into a fresh picture of the control's size: the backdrop, then the Paint event.
std::shared_ptr<Picture> Canvas::grab() {
    if (Width() <= 0 || Height() <= 0)
        return nullptr;
    auto picture = Picture::New(Width(), Height(), 32);
    Graphics& g = picture->graphics();
    if (Backdrop)
        g.DrawPicture(*Backdrop, 0, 0);
    Event_Paint(g);
    return picture;
}
