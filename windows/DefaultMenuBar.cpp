#include "windows/DefaultMenuBar.h"

#include <string>
#include <utility>

namespace {
// A menu goes on the bar; an item goes on the menu named `parent`, looked up anew for each item.
void appendItem(MenuBar& bar, const std::string& parent, std::shared_ptr<MenuItem> item) {
    if (parent.empty()) {
        bar.Append(std::move(item));
        return;
    }
    if (auto menu = bar.find(parent))
        menu->Append(std::move(item));
}
} // namespace

std::shared_ptr<DefaultMenuBar> DefaultMenuBar::instance() {
    static std::shared_ptr<DefaultMenuBar> bar;
    if (!bar)
        bar = std::make_shared<DefaultMenuBar>();
    return bar;
}

DefaultMenuBar::DefaultMenuBar() {
    Untitled0();
    Untitled1();
}

// The File menu carries the main window's names and texts, less Print.
void DefaultMenuBar::Untitled0() {
    appendItem(*this, "", std::make_shared<MenuItem>("FileMenu", "&File", ""));
    appendItem(*this, "FileMenu", std::make_shared<MenuItem>("FileAboutConchiva", "About Conchiva PC", ""));
    appendItem(*this, "FileMenu", std::make_shared<MenuItem>("FileCheckForUpdates", "Check For Updates", ""));
    appendItem(*this, "FileMenu", std::make_shared<MenuItem>("UntitledSeparator", "-"));
    appendItem(*this, "FileMenu", std::make_shared<QuitMenuItem>("FileQuit", "&Quit", "Cmd+Q"));
}

void DefaultMenuBar::Untitled1() {
    appendItem(*this, "", std::make_shared<MenuItem>("EditMenu", "Edit", ""));
    appendItem(*this, "EditMenu", std::make_shared<MenuItem>("EditCopy", "&Copy", "Cmd+C"));
    appendItem(*this, "EditMenu", std::make_shared<MenuItem>("EditPaste", "&Paste", "Cmd+V"));
}
