#include "platform/Canvas.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/Graphics.h"
#include "platform/Picture.h"

#include "platform/GraphicsImpl.h"

namespace {
struct CanvasWidget : QWidget {
    Canvas* canvas = nullptr;
    bool mouseDownHandled = false;

    CanvasWidget() { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (auto picture = canvas->grab()) {
            QPainter painter(this);
            painter.drawImage(0, 0, pictureImage(*picture));
        }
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
