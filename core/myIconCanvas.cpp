#include "core/myIconCanvas.h"

#include <utility>

#include "core/myIconCanvasInterface.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"

myIconCanvas::myIconCanvas(Window* window, std::string name, int left, int top, int width, int height)
    : Canvas(window, std::move(name), left, top, width, height) {}

void myIconCanvas::refresh(bool eraseBackground) { Canvas::Refresh(eraseBackground); }

void myIconCanvas::showIcon(int32_t state) {
    switch (state) {
    case 2:
        currImage = overIcon;
        break;
    case 3:
        currImage = onIcon;
        break;
    case 4:
        currImage = disabledIcon;
        break;
    default:
        currImage = icon;
        break;
    }
    refresh(true);
}

// A disabled button keeps its picture and cursor; a locked one keeps its picture only.
void myIconCanvas::Event_MouseEnter() {
    if (!Enabled())
        return;
    if (!lockIcon)
        showIcon(2);
    setMouseCursor(MouseCursor::FingerPointer);
    Canvas::Event_MouseEnter();
}

void myIconCanvas::Event_MouseExit() {
    if (!Enabled())
        return;
    if (!lockIcon)
        showIcon(1);
    setMouseCursor(MouseCursor::Standard);
    Canvas::Event_MouseExit();
}

void myIconCanvas::Event_Paint(Graphics& g) { doPaint(g); }

void myIconCanvas::doPaint(Graphics& g) { draw(g); }

// The host draws its background stretched over the whole window; the button draws the same picture
// at the window's height with its top edge where the window's top lies, so it shows the band behind it.
void myIconCanvas::draw(Graphics& g) {
    g.ClearRect(0, 0, g.Width(), g.Height());
    if (parentWindowInterface) {
        bgImageTopOffset = parentWindowInterface->getBGTopOffset(Top());
        bgImageHeight = parentWindowInterface->getBGHeight();
    }
    if (!bgImage) {
        g.ForeColor = bgColor;
        g.FillRect(0, 0, g.Width(), g.Height());
    } else {
        g.DrawPicture(*bgImage, 0, bgImageTopOffset, Width(), bgImageHeight, 0, 0, bgImage->Width(), bgImage->Height());
    }
    if (currImage)
        g.DrawPicture(*currImage, 0, 0);
}
