// The busy indicator: a wheel that turns while it is visible.
#pragma once

#include <memory>
#include <string>

#include "platform/Control.h"

class Picture;

class ProgressWheel : public Control {
public:
    ProgressWheel(Window* window, std::string name, int left, int top, int width, int height);

    // What the wheel shows now, painted off screen at its size.
    std::shared_ptr<Picture> grab();
};
