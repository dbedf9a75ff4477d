// A label that shows the pointing hand while the mouse is over it (link lines); clicks are the host's.
#pragma once

#include <string>

#include "platform/Label.h"

class mousyText : public Label {
public:
    mousyText(Window* window, std::string name, int left, int top, int width, int height);

    void Event_MouseEnter() override;
    void Event_MouseExit() override;
};
