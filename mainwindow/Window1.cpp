#include "mainwindow/Window1.h"

#include <memory>

Window1& Window1::instance() {
    static std::unique_ptr<Window1> slot;
    if (!slot)
        slot.reset(new Window1());
    return *slot;
}
