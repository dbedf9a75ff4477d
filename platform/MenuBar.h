// Menus. Items are found by name; an item's action is run when it is chosen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MenuItem {
public:
    MenuItem(std::string name, std::string text, std::string shortcut = {});
    std::string Name;
    std::string Text;
    std::string Shortcut; // "Q", "C", ... with the command key
    bool Enabled = true;
    bool AutoEnable = true;
    std::function<bool()> Action;
    std::vector<std::shared_ptr<MenuItem>> Items;
    std::shared_ptr<MenuItem> Append(std::shared_ptr<MenuItem> item);
    std::shared_ptr<MenuItem> find(const std::string& name);
};

class MenuBar {
public:
    virtual ~MenuBar() = default;
    std::vector<std::shared_ptr<MenuItem>> Menus;
    std::shared_ptr<MenuItem> Append(std::shared_ptr<MenuItem> menu);
    std::shared_ptr<MenuItem> find(const std::string& name);
};
