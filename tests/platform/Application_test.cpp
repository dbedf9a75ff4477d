#include <gtest/gtest.h>

#include <QTimer>

#include "platform/Application.h"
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
