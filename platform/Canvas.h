// A control that the program paints itself.
#pragma once

#include <functional>
#include <memory>

#include "platform/Color.h"
#include "platform/Control.h"

class Graphics;
class Picture;

class Canvas : public Control {
public:
    Canvas(Window* window, std::string name, int left, int top, int width, int height);
    ~Canvas() override;

    // A picture drawn under whatever Paint draws.
    std::shared_ptr<Picture> Backdrop;

    // A canvas that takes the focus is reached with Tab (a click does not move the focus to it),
    // shows a focus ring while it has the focus,
    // and takes Space, Return and Enter as a click in its middle. Off by default.
    bool AcceptFocus() const;
    void setAcceptFocus(bool accept);

    // Events; the defaults call the handlers below when they are set.
    virtual void Event_Paint(Graphics& g);
    virtual void Event_MouseEnter();
    virtual void Event_MouseExit();
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseUp(int x, int y);
    virtual void Event_MouseMove(int x, int y);

    std::function<void(Graphics&)> Paint;
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;
    std::function<bool(int, int)> MouseDown;
    std::function<void(int, int)> MouseUp;
    std::function<void(int, int)> MouseMove;

    // What the control shows now, painted off screen at its size (for tests and screenshots).
    std::shared_ptr<Picture> grab();
};
