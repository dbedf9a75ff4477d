#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "platform/Application.h"
#include "platform/MenuBar.h"
#include "platform/Timer.h"
#include "platform/Window.h"

namespace {
class ClosingWindow : public Window {
public:
    std::vector<std::string>* log = nullptr;
    void Event_Close() override {
        log->push_back("window closed");
        Application::instance()->Quit(); // as the main window does: no second round of closing
    }
};

class TestApp : public Application {
public:
    explicit TestApp(std::vector<std::string>& l) : log(l) {}
    std::vector<std::string>& log;
    std::unique_ptr<ClosingWindow> window;
    Timer quitTimer;
    void Event_Open() override {
        log.push_back(Application::instance() == this ? "open" : "open without instance");
        Window::create(window).log = &log;
        window->Show();
        quitTimer.setPeriod(10);
        quitTimer.Action = [this] {
            log.push_back("quit");
            Quit();
        };
        quitTimer.setEnabled(true);
    }
};
} // namespace

// The Open event comes first, even before events posted earlier; quitting closes the windows.
TEST(Application, OpenComesFirstAndQuitClosesTheWindows) {
    std::vector<std::string> log;
    QTimer::singleShot(0, [&] { log.push_back("posted"); });
    const int code = Runtime::run(std::make_unique<TestApp>(log));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"open", "posted", "quit", "window closed"}));
    EXPECT_EQ(Application::instance(), nullptr);
}

namespace {
class Box : public Window {
public:
    int activations = 0;
    void Layout() override { setFrame(PlainBox); }
    void Event_Activate() override { ++activations; }
};

class Document : public Window {};

struct MenuResults {
    bool boxDrawsABar = true;
    bool documentDrawsABar = false;
    int boxShortcuts = -1;
    bool gaveUp = false;
};

// The application's menu: Quit with its shortcut, Copy without an action of its own.
class MenuApp : public Application {
public:
    explicit MenuApp(MenuResults& r) : results(r) {
        auto bar = std::make_shared<MenuBar>();
        auto file = bar->Append(std::make_shared<MenuItem>("FileMenu", "&File"));
        file->Append(std::make_shared<MenuItem>("FileAboutConchiva", "About Conchiva PC"));
        file->Append(std::make_shared<MenuItem>("UntitledSeparator", "-"));
        file->Append(std::make_shared<QuitMenuItem>("FileQuit", "&Quit", "Cmd+Q"));
        auto edit = bar->Append(std::make_shared<MenuItem>("EditMenu", "Edit"));
        edit->Append(std::make_shared<MenuItem>("EditCopy", "&Copy", "Cmd+C"));
        MenuBar_ = bar;
    }
    MenuResults& results;
    std::unique_ptr<Box> box;
    std::unique_ptr<Document> document;
    Timer pressTimer, giveUpTimer;

    void Event_Open() override {
        Window::create(document);
        results.documentDrawsABar = document->widget()->findChild<QMenuBar*>() != nullptr;
        Window::create(box);
        results.boxDrawsABar = box->widget()->findChild<QMenuBar*>() != nullptr;
        results.boxShortcuts = int(box->widget()->actions().size());
        box->Show();
        pressTimer.setPeriod(20);
        pressTimer.setMode(Timer::ModeMultiple);
        pressTimer.Action = [this] {
            if (box->activations == 0)
                return;
            pressTimer.setEnabled(false);
            QTest::keyClick(box->widget(), Qt::Key_Q, Qt::ControlModifier);
        };
        pressTimer.setEnabled(true);
        giveUpTimer.setPeriod(5000);
        giveUpTimer.Action = [this] {
            results.gaveUp = true;
            Quit();
        };
        giveUpTimer.setEnabled(true);
    }
};
} // namespace

// A plain box draws no menu bar, but Ctrl+Q of the application's menu quits while it is in front;
// Copy, which does nothing of its own, leaves Ctrl+C to the text fields.
TEST(Application, TheDefaultMenusShortcutsWorkInAWindowThatDrawsNoBar) {
    MenuResults r;
    EXPECT_EQ(Runtime::run(std::make_unique<MenuApp>(r)), 0);
    EXPECT_TRUE(r.documentDrawsABar);
    EXPECT_FALSE(r.boxDrawsABar);
    EXPECT_EQ(r.boxShortcuts, 1) << "Quit only";
    EXPECT_FALSE(r.gaveUp) << "Ctrl+Q did not quit";
}
