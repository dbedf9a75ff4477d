#include "platform/MenuBar.h"

#include <QCoreApplication>

#include "platform/Application.h"
#include "platform/RuntimeInternal.h"

namespace {
std::shared_ptr<MenuItem> findIn(const std::vector<std::shared_ptr<MenuItem>>& items, const std::string& name) {
    for (const auto& item : items) {
        if (item->Name == name)
            return item;
        if (auto found = findIn(item->Items, name))
            return found;
    }
    return nullptr;
}
} // namespace

MenuItem::MenuItem(std::string name, std::string text, std::string shortcut)
    : Name(std::move(name)), Text(std::move(text)), Shortcut(std::move(shortcut)) {}

std::shared_ptr<MenuItem> MenuItem::Append(std::shared_ptr<MenuItem> item) {
    Items.push_back(item);
    return item;
}

std::shared_ptr<MenuItem> MenuItem::find(const std::string& name) { return findIn(Items, name); }

QuitMenuItem::QuitMenuItem(std::string name, std::string text, std::string shortcut)
    : MenuItem(std::move(name), std::move(text), std::move(shortcut)) {
    Action = [] {
        if (RuntimeInternal::aWindowKeepsRunning())
            return true;
        if (Application* app = Application::instance())
            app->Quit();
        else
            QCoreApplication::quit();
        return true;
    };
}

std::shared_ptr<MenuItem> MenuBar::Append(std::shared_ptr<MenuItem> menu) {
    Menus.push_back(menu);
    return menu;
}

std::shared_ptr<MenuItem> MenuBar::find(const std::string& name) { return findIn(Menus, name); }
