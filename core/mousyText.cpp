#include "core/mousyText.h"

#include <utility>

mousyText::mousyText(Window* window, std::string name, int left, int top, int width, int height)
    : Label(window, std::move(name), left, top, width, height) {}

// The cursor changes whether or not the label is enabled.
void mousyText::Event_MouseEnter() {
    setMouseCursor(MouseCursor::FingerPointer);
    Label::Event_MouseEnter();
}

void mousyText::Event_MouseExit() {
    setMouseCursor(MouseCursor::Standard);
    Label::Event_MouseExit();
}
