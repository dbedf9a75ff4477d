/*
 * Checks the Desktop seams that replace the screen size, the Shift key state and the message box
 * and URL handlers. A nonzero setScreenSize overrides the primary screen's size, and 0,0 returns
 * to it. setShiftKeyDown takes 1, 0 or -1, and -1 hands back to the real key. Handlers set here
 * receive MsgBox and ShowURL calls, and nullptr removes them.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

#include "platform/Desktop.h"

TEST(Desktop, ScreenSizeSeamAndRealScreen) {
    const QSize real = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(Desktop::ScreenWidth(), real.width());
    EXPECT_EQ(Desktop::ScreenHeight(), real.height());
    Desktop::setScreenSize(1440, 900);
    EXPECT_EQ(Desktop::ScreenWidth(), 1440);
    EXPECT_EQ(Desktop::ScreenHeight(), 900);
    Desktop::setScreenSize(0, 0);
    EXPECT_EQ(Desktop::ScreenWidth(), real.width());
}

TEST(Desktop, ShiftKeySeam) {
    Desktop::setShiftKeyDown(1);
    EXPECT_TRUE(Desktop::ShiftKeyDown());
    Desktop::setShiftKeyDown(0);
    EXPECT_FALSE(Desktop::ShiftKeyDown());
    Desktop::setShiftKeyDown(-1);
    EXPECT_FALSE(Desktop::ShiftKeyDown()) << "no key is down in a test";
}

TEST(Desktop, MessageBoxAndURLGoToTheirHandlers) {
    std::vector<std::string> messages, urls;
    Desktop::setMsgBoxHandler([&](const std::string& m) { messages.push_back(m); });
    Desktop::setShowURLHandler([&](const std::string& u) { urls.push_back(u); });
    // The message reaches the handler exactly as given, markup included.
    MsgBox("Sorry, <b>no</b> database");
    ShowURL("mailto:support@conchiva.example");
    // The handlers are cleared before the checks, because they capture vectors local to this test
    // by reference.
    Desktop::setMsgBoxHandler(nullptr);
    Desktop::setShowURLHandler(nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{"Sorry, <b>no</b> database"});
    EXPECT_EQ(urls, std::vector<std::string>{"mailto:support@conchiva.example"});
}
