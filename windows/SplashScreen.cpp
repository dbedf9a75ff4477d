#include "windows/SplashScreen.h"

#include "core/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Desktop.h"
#include "platform/Fault.h"
#include "platform/Label.h"
#include "windows/MainWindowLink.h"
#include "windows/VersionText.h"

SplashScreen& SplashScreen::instance() { return Window::single<SplashScreen>(); }

void SplashScreen::Layout() {
    setWidth(320);
    setHeight(460);
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    setFrame(PlainBox);
    HasBackColor = true;
    BackColor = Color::fromHex(0xFFFFFF);
    setTitle("Conchiva PC Starting...");
    Resizeable = true;
    setVisible(false);
}

void SplashScreen::CreateControls() { _CreateControls0(); }

void SplashScreen::_CreateControls0() {
    Canvas1 = add<Canvas>("Canvas1", 0, 0, 320, 460);
    Canvas1->Backdrop = Pictures::Default();
    Canvas1->LockLeft = Canvas1->LockTop = false;

    mainWindowTimer.setPeriod(2000);
    mainWindowTimer.setMode(Timer::ModeOff);
    mainWindowTimer.Action = [this] { mainWindowTimer_Action(mainWindowTimer); };

    // Reaches two pixels below the window's bottom edge, as laid out.
    VersionLabel = add<Label>("VersionLabel", 8, 442, 304, 20);
    VersionLabel->LockLeft = VersionLabel->LockTop = false;
    VersionLabel->setTextFont("Helvetica");
    VersionLabel->setTextSize(14);
    VersionLabel->setTextColor(Color::fromHex(0x625555));
    VersionLabel->setTextAlign(Label::Align::Center);
    VersionLabel->setMultiline(false);
    Label* label = VersionLabel.get();
    VersionLabel->Open = [this, label] { VersionLabel_Open(*label); };
}

// The version line is set once, in the language current when the splash is made.
void SplashScreen::VersionLabel_Open(Label& label) { label.setText(versionText()); }

MainWindowPlacement placeMainWindow(int screenHeight, int splashLeft, int splashTop, int splashWidth, int splashHeight,
                                    int mainWidth, int mainHeight) {
    MainWindowPlacement p;
    // The whole screen height counts; nothing keeps the window on the screen.
    p.height = screenHeight < mainHeight ? screenHeight : mainHeight;
    p.left = static_cast<int>(double(splashLeft) + double(splashWidth) / 2.0 - double(mainWidth) / 2.0);
    p.top = static_cast<int>(double(splashTop) + double(splashHeight) / 2.0 - double(p.height) / 2.0);
    return p;
}

void SplashScreen::mainWindowTimer_Action(Timer& timer) {
    (void)timer;
    MainWindowLink& link = MainWindowLink::get();
    if (Fault::registered(link.window, "MainWindowLink::window")) {
        Window& main = link.window();
        const int screenHeight = Desktop::ScreenHeight();
        if (screenHeight < main.Height())
            main.setHeight(screenHeight);
        const MainWindowPlacement p =
            placeMainWindow(screenHeight, Left(), Top(), Width(), Height(), main.Width(), main.Height());
        main.setLeft(p.left);
        main.setTop(p.top);
    }
    setVisible(false);
    if (Fault::registered(link.setup, "MainWindowLink::setup"))
        link.setup(false);
}

void SplashScreen::Event_Activate() { TranslateUI(); }

// Nothing on the splash is translated after it is made; kept so that every secondary window
// translates on activation the same way.
void SplashScreen::TranslateUI() {}
