/*
 * Builds the main window's menu bar as one shared instance, made on the first call; its
 * constructor fills a single File menu with About, Check For Updates, Print, a separator and Quit.
 */
#include "mainwindow/MainWindowMenuBar.h"

std::shared_ptr<MainWindowMenuBar> MainWindowMenuBar::instance() {
    static std::shared_ptr<MainWindowMenuBar> bar;
    // The bar is made only while the static pointer is empty, so every later call returns the same
    // bar.
    if (!bar)
        bar = std::make_shared<MainWindowMenuBar>();
    return bar;
}

MainWindowMenuBar::MainWindowMenuBar() { Untitled0(); }

void MainWindowMenuBar::Untitled0() {
    Append(std::make_shared<MenuItem>("FileMenu", "&File"));
    // Each item goes under the menu found by name, as the window finds them later.
    find("FileMenu")->Append(std::make_shared<MenuItem>("FileAboutConchiva", "About Conchiva PC"));
    find("FileMenu")->Append(std::make_shared<MenuItem>("FileCheckForUpdates", "Check For Updates"));
    find("FileMenu")->Append(std::make_shared<MenuItem>("FilePrint", "Print", "Cmd+P"));
    find("FileMenu")->Append(std::make_shared<MenuItem>("UntitledSeparator", "-"));
    find("FileMenu")->Append(std::make_shared<QuitMenuItem>("FileQuit", "&Quit", "Cmd+Q"));
}
