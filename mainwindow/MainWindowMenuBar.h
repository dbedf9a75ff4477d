// The main window's menu bar: one File menu whose items the main window finds by name.
#pragma once

#include <memory>

#include "platform/MenuBar.h"

class MainWindowMenuBar : public MenuBar {
public:
    // The single instance, made on first use.
    static std::shared_ptr<MainWindowMenuBar> instance();

    MainWindowMenuBar();
    // Builds the File menu: About, Check For Updates, Print, a separator and Quit.
    virtual void Untitled0();
};
