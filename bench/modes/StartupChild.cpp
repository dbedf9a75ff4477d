// The program's own start-up, as its entry runs it, with the splash screen handing over at once:
// ends at the main window's first paint.
#include "Modes.h"
#include "StartupMarks.h"

#include "core/App.h"
#include "mainwindow/Window1.h"
#include "online/UpdateCheck.h"
#include "platform/Application.h"
#include "platform/Timer.h"
#include "platform/WindowWidget.h"
#include "windows/DefaultMenuBar.h"
#include "windows/MainWindowLink.h"
#include "windows/SplashScreen.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace bench {

namespace {

// Marks `step` when `hook` first returns: the hooks that the start-up calls tell where it is.
template <class Result>
std::function<Result()> markedOnce(std::function<Result()> hook, std::string step) {
    auto done = std::make_shared<bool>(false);
    return [hook = std::move(hook), step = std::move(step), done]() -> Result {
        Result r = hook();
        if (!std::exchange(*done, true))
            markStartup(step);
        return r;
    };
}

} // namespace

int runStartup(int argc, char** argv) {
    startMarksAt(argv[2]);
    markStartup("process started, libraries loaded");
    Runtime::init(argc, argv);
    markStartup("toolkit made");
    App::hooks().splashScreen =
        markedOnce<Window&>([]() -> Window& { return SplashScreen::instance(); }, "splash screen made");
    App::hooks().splashTimer = markedOnce<Timer&>(
        []() -> Timer& {
            Timer& t = SplashScreen::instance().mainWindowTimer;
            t.setPeriod(0); // the splash screen's delay is no part of the measure
            return t;
        },
        "splash screen shown");
    App::hooks().defaultMenuBar = []() -> std::shared_ptr<MenuBar> { return DefaultMenuBar::instance(); };
    App::hooks().updateWindow =
        markedOnce<Window&>([]() -> Window& { return UpdateCheck::instance(); }, "update window made");
    App::hooks().readContentAhead = [] {
        markStartup("single-instance lock, language and user folders");
        Window1::readContentAhead();
        markStartup("content read-ahead started");
    };
    Window1::registerWithSecondaryWindows();
    MainWindowLink& link = MainWindowLink::get();
    auto makeWindow = [window = link.window]() -> Window& {
        markStartup("splash screen handed over");
        return window();
    };
    link.window = markedOnce<Window&>(makeWindow, "main window made");
    link.setup = [setup = link.setup](bool reload) {
        setup(reload);
        markStartup("set-up done, window shown");
    };
    reportFirstPaint([](QWidget* w) {
        auto* ww = dynamic_cast<WindowWidget*>(w);
        return ww && Window1::exists() && ww->window == static_cast<Window*>(&Window1::instance());
    });
    markStartup("program's hooks set");
    Runtime::run(NewAppInstance());
    std::fprintf(stderr, "conchiva-bench: the main window was never painted\n");
    _exit(1);
}

} // namespace bench
