// The application's menu bar, shown by every window without a bar of its own: File (About, Check
// For Updates, Quit) and Edit (Copy, Paste). No item has a handler of the program's.
#pragma once

#include <memory>

#include "platform/MenuBar.h"

class DefaultMenuBar : public MenuBar {
public:
    // The single instance, built on first use.
    static std::shared_ptr<DefaultMenuBar> instance();

    DefaultMenuBar();
    virtual void Untitled0();
    virtual void Untitled1();
};
