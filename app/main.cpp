// Program entry: start the toolkit, make the application object and run until it quits.
#include "core/App.h"
#include "mainwindow/Window1.h"
#include "online/UpdateCheck.h"
#include "windows/DefaultMenuBar.h"
#include "windows/SplashScreen.h"

int main(int argc, char** argv) {
    Runtime::init(argc, argv);
    Runtime::quitOnTerminationSignals();
    // The windows that the start-up opens register here.
    App::hooks().splashScreen = []() -> Window& { return SplashScreen::instance(); };
    App::hooks().splashTimer = []() -> Timer& { return SplashScreen::instance().mainWindowTimer; };
    App::hooks().defaultMenuBar = []() -> std::shared_ptr<MenuBar> { return DefaultMenuBar::instance(); };
    App::hooks().updateWindow = []() -> Window& { return UpdateCheck::instance(); };
    App::hooks().readContentAhead = [] { Window1::readContentAhead(); };
    App::hooks().mainWindow = []() -> Window& { return Window1::instance(); };
    // The splash screen hands over to the main window, and the notes editor reloads its entry.
    Window1::registerWithSecondaryWindows();
    const int code = Runtime::run(NewAppInstance());
    Window1::dropContentReadAhead();
    // The toolkit goes before main's argc, which it refers to.
    Runtime::shutdown();
    return code;
}
