// The main window as the secondary windows see it. Window1 lives in a library built after this one,
// so it (or app/main.cpp) fills these hooks at start-up. An empty hook is a fault (see Fault): the
// step is reported and skipped.
#pragma once

#include <functional>

#include "platform/Color.h"

class Window;

struct MainWindowLink {
    std::function<Window&()> window;        // Window1.Window1: the main window, made on first use
    std::function<void(bool)> setup;        // Window1.setup(reload)
    std::function<void()> loadCurrListItem; // Window1.loadCurrListItem
    std::function<Color()> bgColor;         // Window1.bgColor

    static MainWindowLink& get();
};
