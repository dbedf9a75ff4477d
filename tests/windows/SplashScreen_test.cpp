/*
 * Tests the splash screen: the arithmetic that places the main window over it, its hidden layout,
 * the timer's hand-over and its version line. RecordingLink and HooksScope replace the global
 * main-window link and start-up hooks with lambdas that point at the test's own windows. Each one
 * saves the previous value and puts it back when it goes out of scope. The splash must be created
 * before either scope, because both capture a reference to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "core/App.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Desktop.h"
#include "platform/Label.h"
#include "windows/MainWindowLink.h"
#include "windows/SplashScreen.h"
#include "windows/VersionText.h"

using namespace windows_test;

namespace {
// Stands in for Window1: its layout size, hidden until set-up.
class FakeMainWindow : public Window {
protected:
    // The same size and minimum as the real main window's layout, so that placements come out as
    // they would in the program.
    void Layout() override {
        setWidth(1024);
        setHeight(689);
        MinWidth = 800;
        MinHeight = 600;
    }
};

// Only set-up calls fill the visibility and geometry; "window" calls keep the defaults.
struct Call {
    std::string what;
    bool splashVisible = false;
    int left = 0, top = 0, width = 0, height = 0;
};

// Records what the splash asks of the main window, and where the main window stands at set-up.
struct RecordingLink {
    std::unique_ptr<FakeMainWindow> main;
    std::vector<Call> calls;
    // Copied before the constructor replaces the lambdas, so the destructor can bring back what
    // was there.
    MainWindowLink saved = MainWindowLink::get();

    explicit RecordingLink(Window& splash) {
        MainWindowLink::get().window = [this]() -> Window& {
            calls.push_back({"window"});
            // The main window is made on the first request and lives in this struct, not in the
            // test.
            return Window::create(main);
        };
        // This must follow a "window" call, because main is dereferenced to record where it stands
        // when set-up runs.
        MainWindowLink::get().setup = [this, &splash](bool reload) {
            calls.push_back({reload ? "setup(true)" : "setup(false)", splash.Visible(), main->Left(), main->Top(),
                             main->Width(), main->Height()});
        };
    }
    ~RecordingLink() { MainWindowLink::get() = saved; }
};

// The start-up hooks pointed at a splash screen of the test's own, given back however the test ends:
// they must not reach a destroyed window in a later test.
struct HooksScope {
    App::WindowHooks saved = App::hooks();
    explicit HooksScope(SplashScreen& splash) {
        App::hooks().splashScreen = [&splash]() -> Window& { return splash; };
        App::hooks().splashTimer = [&splash]() -> Timer& { return splash.mainWindowTimer; };
    }
    ~HooksScope() { App::hooks() = saved; }
    HooksScope(const HooksScope&) = delete;
    HooksScope& operator=(const HooksScope&) = delete;
};

struct ScreenScope {
    ScreenScope(int w, int h) { Desktop::setScreenSize(w, h); }
    ~ScreenScope() { Desktop::setScreenSize(0, 0); }
};
} // namespace

TEST(SplashScreen, PlacesTheMainWindowOnTheSplashWithItsHeightLimitedToTheScreen) {
    struct Case {
        const char* name;
        int screenHeight, splashLeft, splashTop, mainHeight;
        MainWindowPlacement expected;
    };
    const std::vector<Case> cases = {
        {"1024 x 768 screen: the half pixel is dropped", 768, 352, 154, 689, {0, 39, 689}},
        {"screen exactly as high keeps the height", 689, 352, 114, 689, {0, 0, 689}},
        {"one pixel less: the height and the top follow the screen", 688, 352, 114, 689, {0, 0, 688}},
        {"800 x 600: nothing keeps the window on the screen", 600, 240, 70, 689, {-112, 0, 600}},
        {"a negative half truncates toward zero", 768, 352, 0, 689, {0, -114, 689}},
    };
    for (const auto& c : cases) {
        // The splash is 320 x 460 and the main window 1024 wide. For the first case, the splash
        // centre is (352+160, 154+230) = (512, 384), so left = 512-512 = 0 and top = 384-344.5 =
        // 39.5, truncated to 39. With a 600 screen the height becomes 600, left = 400-512 = -112
        // and top = 300-300 = 0.
        const auto p = placeMainWindow(c.screenHeight, c.splashLeft, c.splashTop, 320, 460, 1024, c.mainHeight);
        EXPECT_EQ(p.left, c.expected.left) << c.name;
        EXPECT_EQ(p.top, c.expected.top) << c.name;
        EXPECT_EQ(p.height, c.expected.height) << c.name;
    }
}

TEST(SplashScreen, IsLaidOutHiddenWithTheStartPictureAndAnUnarmedTwoSecondTimer) {
    std::unique_ptr<SplashScreen> slot;
    SplashScreen& splash = Window::create(slot);
    EXPECT_FALSE(splash.Visible());
    EXPECT_EQ(splash.Width(), 320);
    EXPECT_EQ(splash.Height(), 460);
    EXPECT_EQ(splash.FrameType(), Window::PlainBox);
    EXPECT_EQ(splash.Title(), "Conchiva PC Starting...");
    EXPECT_EQ(splash.mainWindowTimer.Period(), 2000);
    EXPECT_FALSE(splash.mainWindowTimer.Enabled());
    ASSERT_NE(splash.control("Canvas1"), nullptr);
    ASSERT_NE(splash.control("VersionLabel"), nullptr);
    EXPECT_EQ(splash.VersionLabel->Top(), 442);
}

// The whole start: App.openSplashScreen centres and arms it, the timer fires once and hands over.
TEST(SplashScreen, TimerHandsOverToTheMainWindowInOrder) {
    // On 1024 x 768 the centred splash lands at ((1024-320)/2, (768-460)/2) = (352, 154), which
    // the checks below expect.
    ScreenScope screen(1024, 768);
    std::unique_ptr<SplashScreen> slot;
    SplashScreen& splash = Window::create(slot);
    RecordingLink link(splash);
    HooksScope hooks(splash);

    App::get().openSplashScreen();
    EXPECT_TRUE(splash.Visible());
    EXPECT_EQ(splash.Left(), 352);
    EXPECT_EQ(splash.Top(), 154);
    EXPECT_TRUE(link.calls.empty()) << "nothing happens before the timer fires";

    // The timer's period is 2000 ms, and the wait allows three times that.
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return link.calls.size() >= 2; }, 6000));
    ASSERT_EQ(link.calls.size(), 2u);
    EXPECT_EQ(link.calls[0].what, "window");
    const Call& setup = link.calls[1];
    EXPECT_EQ(setup.what, "setup(false)");
    EXPECT_FALSE(setup.splashVisible) << "the splash is hidden before set-up runs";
    EXPECT_EQ(setup.left, 0);
    EXPECT_EQ(setup.top, 39);
    EXPECT_EQ(setup.height, 689);
    EXPECT_FALSE(link.main->Visible()) << "set-up shows the main window, not the splash";

    // A single shot: nothing more happens.
    Runtime::processEventsUntil([] { return false; }, 300);
    // A second firing would add more calls.
    EXPECT_EQ(link.calls.size(), 2u);
}

TEST(SplashScreen, HandOverLimitsATallMainWindowToALowScreen) {
    ScreenScope screen(800, 600);
    std::unique_ptr<SplashScreen> slot;
    SplashScreen& splash = Window::create(slot);
    splash.setLeft(240);
    splash.setTop(70);
    RecordingLink link(splash);

    // The action is called directly, without openSplashScreen or HooksScope. The splash is first
    // put where centring on 800 x 600 would place it: ((800-320)/2, (600-460)/2).
    splash.mainWindowTimer_Action(splash.mainWindowTimer);
    ASSERT_EQ(link.calls.size(), 2u);
    EXPECT_EQ(link.calls[1].height, 600);
    EXPECT_EQ(link.calls[1].left, -112);
    EXPECT_EQ(link.calls[1].top, 0);
}

TEST(SplashScreen, VersionLineIsTheTranslatedWordAndThePlainNumbers) {
    // These tables hold VERSION only in English.
    loadSmallLangTables();
    {
        LanguageScope english("English");
        EXPECT_EQ(versionText(1, 10, 0), "Version 1.10.0");
        EXPECT_EQ(versionText(2, 0, 15), "Version 2.0.15");
    }
    {
        // Spanish lacks the key: the English text stands in.
        LanguageScope spanish(kSpanish);
        EXPECT_EQ(versionText(1, 10, 0), "Version 1.10.0");
    }
    // Neither table has it: the English built into the program stands in, never the key.
    Strings::loadLangTables(EncodeBase64("<Languages><English/></Languages>", 76));
    // The tables now hold no keys, yet the text still reads "Version".
    EXPECT_EQ(versionText(1, 10, 0), "Version 1.10.0");

    // Full tables are loaded again so the label on the new window is built from them.
    loadSmallLangTables();
    std::unique_ptr<SplashScreen> slot;
    SplashScreen& splash = Window::create(slot);
    const App& app = App::get();
    EXPECT_EQ(splash.VersionLabel->Text(), "Version " + std::to_string(app.MajorVersion()) + "." +
                                               std::to_string(app.MinorVersion()) + "." +
                                               std::to_string(app.BugVersion()));
}
