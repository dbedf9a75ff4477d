// The first window of a run: the start picture with the version for two seconds, then the hand-over
// to the main window.
#pragma once

#include <memory>

#include "platform/Timer.h"
#include "platform/Window.h"

class Canvas;
class Label;

class SplashScreen : public Window {
public:
    // The single instance, made hidden on first use; the program uses only this one.
    static SplashScreen& instance();

    std::shared_ptr<Canvas> Canvas1;
    // Laid out with its period only; App::openSplashScreen arms it.
    Timer mainWindowTimer;
    std::shared_ptr<Label> VersionLabel;

    virtual void mainWindowTimer_Action(Timer& timer);
    virtual void VersionLabel_Open(Label& label);
    void Event_Activate() override;
    virtual void TranslateUI();

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();
};

// Where the main window goes when the splash hands over: its height limited to the screen's, then
// centred on the splash. Halves are real divisions and the results are truncated, so a main window
// of 1024 x 689 over a splash at 352, 154 (320 x 460) lands at 0, 39.
struct MainWindowPlacement {
    int left = 0, top = 0, height = 0;
};
MainWindowPlacement placeMainWindow(int screenHeight, int splashLeft, int splashTop, int splashWidth, int splashHeight,
                                    int mainWidth, int mainHeight);
