// Menus. Items are found by name; an item's action is run when it is chosen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MenuItem {
public:
    MenuItem(std::string name, std::string text, std::string shortcut = {});
    virtual ~MenuItem() = default;
    std::string Name;
    std::string Text;
    std::string Shortcut; // "Q", "C", ... (or "Cmd+Q") with the command key, Ctrl on Linux
    // Text "-" makes a separator.
    bool Enabled = true;
    bool AutoEnable = true;
    std::function<bool()> Action;
    std::vector<std::shared_ptr<MenuItem>> Items;
    std::shared_ptr<MenuItem> Append(std::shared_ptr<MenuItem> item);
    std::shared_ptr<MenuItem> find(const std::string& name);
};

// The application's Quit item: without an Action of its own, choosing it quits the application,
// unless a window keeps the program running (Window::Event_CancelQuit).
class QuitMenuItem : public MenuItem {
public:
    QuitMenuItem(std::string name, std::string text, std::string shortcut = {});
};

class MenuBar {
public:
    virtual ~MenuBar() = default;
    std::vector<std::shared_ptr<MenuItem>> Menus;
    std::shared_ptr<MenuItem> Append(std::shared_ptr<MenuItem> menu);
    std::shared_ptr<MenuItem> find(const std::string& name);
};
