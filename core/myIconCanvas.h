// The icon button: a picture per state drawn over the band of the window's background behind it,
// the hover picture and the pointing hand while the mouse is over it. Clicks are the host's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "platform/Color.h"

class Graphics;
class Picture;
class myIconCanvasInterface;

class myIconCanvas : public Canvas {
public:
    myIconCanvas(Window* window, std::string name, int left, int top, int width, int height);

    Color bgColor = Color(0, 0, 0);
    std::shared_ptr<Picture> bgImage;
    int32_t bgImageHeight = 0;
    int32_t bgImageTopOffset = 0;
    std::shared_ptr<Picture> buffer;
    std::shared_ptr<Picture> currImage;
    std::shared_ptr<Picture> disabledIcon;
    std::shared_ptr<Picture> icon;
    bool lockIcon = false;
    std::shared_ptr<Picture> onIcon;
    std::shared_ptr<Picture> overIcon;
    myIconCanvasInterface* parentWindowInterface = nullptr;

    void Refresh(bool eraseBackground = true) override { refresh(eraseBackground); }
    virtual void refresh(bool eraseBackground);
    void Event_MouseEnter() override;
    void Event_MouseExit() override;
    void Event_Paint(Graphics& g) override;
    virtual void doPaint(Graphics& g);
    virtual void draw(Graphics& g);
    // 1 normal, 2 hover, 3 on, 4 disabled; any other number shows the normal picture.
    virtual void showIcon(int32_t state);
};
