#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <fstream>
#include <sstream>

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

namespace {
// The process's anonymous memory (heap and private mappings) in kB.
long anonymousKB() {
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        long kb = 0;
        fields >> key >> kb;
        if (key == "Anonymous:")
            return kb;
    }
    return 0;
}
} // namespace

// Memory freed by a burst of work stays with the allocator while the user works, and goes back to
// the system once the program has been quiet for a moment after the last key.
TEST(Application, SpareHeapGoesBackAfterAQuietMoment) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator stands in for the C library's: it keeps freed blocks to itself "
                    "(the address sanitizer in quarantine, the thread sanitizer in its own caches), out of "
                    "reach of the trimming that gives memory back";
#endif
    // Every other block stays alive, so what is freed lies in holes that the allocator's own
    // trimming of the heap's end never reaches.
    constexpr size_t kBlock = 32 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks(2048);
    for (auto& b : blocks) {
        b.reset(new char[kBlock]);
        std::memset(b.get(), 1, kBlock);
    }
    for (size_t i = 0; i < blocks.size(); i += 2)
        blocks[i].reset();
    const long freedKB = long(blocks.size() / 2 * kBlock / 1024);
    const long before = anonymousKB();
    QWidget widget;
    QTest::keyClick(&widget, Qt::Key_A);
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return anonymousKB() < before - freedKB / 2; }, 10000))
        << "anonymous memory stayed at " << anonymousKB() << " kB, " << before << " kB before";
}
