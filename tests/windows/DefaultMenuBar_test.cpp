/*
 * Checks the shared default menu bar: DefaultMenuBar::instance() returns the same bar on every
 * call, and that bar holds exactly a File menu and an Edit menu with fixed names, captions,
 * shortcuts and auto-enabling. The only item with an action is the framework's Quit, and find()
 * gives nullptr for a name that is not there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "windows/DefaultMenuBar.h"

TEST(DefaultMenuBar, HoldsFileThenEditWithTheirItemsAndNoHandlersButQuit) {
    auto bar = DefaultMenuBar::instance();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar, DefaultMenuBar::instance());

    ASSERT_EQ(bar->Menus.size(), 2u);
    EXPECT_EQ(bar->Menus[0]->Name, "FileMenu");
    EXPECT_EQ(bar->Menus[0]->Text, "&File");
    EXPECT_EQ(bar->Menus[1]->Name, "EditMenu");
    EXPECT_EQ(bar->Menus[1]->Text, "Edit");

    struct Item {
        std::string name, text, shortcut;
    };
    const std::vector<std::vector<Item>> expected = {
        {{"FileAboutConchiva", "About Conchiva PC", ""},
         {"FileCheckForUpdates", "Check For Updates", ""},
         {"UntitledSeparator", "-", ""},
         {"FileQuit", "&Quit", "Cmd+Q"}},
        {{"EditCopy", "&Copy", "Cmd+C"}, {"EditPaste", "&Paste", "Cmd+V"}},
    };
    for (size_t m = 0; m < expected.size(); ++m) {
        // The loop walks menus and items in the order expected, so both the order and the count
        // are checked.
        const auto& items = bar->Menus[m]->Items;
        ASSERT_EQ(items.size(), expected[m].size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->Name, expected[m][i].name);
            EXPECT_EQ(items[i]->Text, expected[m][i].text);
            EXPECT_EQ(items[i]->Shortcut, expected[m][i].shortcut);
            EXPECT_TRUE(items[i]->AutoEnable);
            // Exactly one item, FileQuit, must be a QuitMenuItem; the cast is true for it and for
            // no other.
            const bool isQuit = items[i]->Name == "FileQuit";
            EXPECT_EQ(dynamic_cast<QuitMenuItem*>(items[i].get()) != nullptr, isQuit) << items[i]->Name;
            // Only the framework's Quit acts; the program binds nothing here.
            EXPECT_EQ(bool(items[i]->Action), isQuit) << items[i]->Name;
        }
    }
    // find() is checked with a name that is not among the items above, so a missing name must give
    // nullptr.
    EXPECT_EQ(bar->find("FilePrint"), nullptr);
}
