// The windows that the start-up refers to, as plain stand-ins registered in App::hooks() for a test's
// life; the hooks that were there before come back afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/App.h"
#include "platform/Desktop.h"
#include "platform/Timer.h"
#include "platform/Window.h"

namespace coretest {

class StandInWindow : public Window {
protected:
    void Layout() override {
        setWidth(500);
        setHeight(300);
    }
};

struct StubWindowHooks {
    std::unique_ptr<StandInWindow> splash, update;
    Timer timer;
    std::vector<std::string> calls;
    App::WindowHooks saved = App::hooks();

    StubWindowHooks() {
        timer.setPeriod(2000);
        timer.setMode(Timer::ModeOff);
        App::hooks().updateWindow = [this]() -> Window& {
            calls.push_back("update");
            return Window::create(update);
        };
        App::hooks().splashScreen = [this]() -> Window& {
            calls.push_back("splash");
            return Window::create(splash);
        };
        App::hooks().splashTimer = [this]() -> Timer& { return timer; };
        App::hooks().defaultMenuBar = [this] {
            calls.push_back("menu bar");
            return std::shared_ptr<MenuBar>();
        };
        App::hooks().readContentAhead = [this] { calls.push_back("read ahead"); };
    }
    ~StubWindowHooks() {
        timer.setEnabled(false);
        if (splash)
            splash->Hide();
        App::hooks() = saved;
    }
    StubWindowHooks(const StubWindowHooks&) = delete;
    StubWindowHooks& operator=(const StubWindowHooks&) = delete;
};

// Runs the Open event of a new application object with the stand-in windows; the messages it gave.
inline std::vector<std::string> messagesOfOpen() {
    std::vector<std::string> messages;
    Desktop::setMsgBoxHandler([&](const std::string& m) { messages.push_back(m); });
    {
        StubWindowHooks hooks;
        App app;
        app.Event_Open();
    }
    Desktop::setMsgBoxHandler(nullptr);
    return messages;
}

} // namespace coretest
