/*
 * Tests the application's start-up: the splash position, the App object's state before and after
 * Event_Open, and the start-up's error paths. The Open tests give the App private XDG folders and
 * register StubWindowHooks, whose window functions record each call in `hooks.calls`, so the order
 * of the window steps can be checked. Message and fault handlers set by a test are put back
 * afterwards. The last test runs the built program itself and checks the files it leaves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "StubWindowHooks.h"
#include "common/TestSupport.h"
#include "core/App.h"
#include "core/MyMutex.h"
#include "core/Strings.h"
#include "platform/CriticalSection.h"
#include "platform/Desktop.h"
#include "platform/Fault.h"
#include "platform/FolderItem.h"
#include "platform/Timer.h"

namespace fs = std::filesystem;

TEST(SplashOrigin, CentresWithTruncationTowardZero) {
    struct Case {
        int screenW, screenH, splashW, splashH, left, top;
    };
    const std::vector<Case> cases = {
        {1440, 900, 500, 300, 470, 300},
        {1280, 800, 501, 300, 389, 250},
        {1280, 800, 1281, 801, 0, 0},
        {1280, 800, 1283, 803, -1, -1},
    };
    for (const auto& c : cases) {
        // splashOrigin halves the space left on each axis and truncates toward zero: (1280 - 501)
        // / 2 is 389.5, giving 389, and (1280 - 1283) / 2 is -1.5, giving -1, not -2.
        const auto [left, top] = splashOrigin(c.screenW, c.screenH, c.splashW, c.splashH);
        EXPECT_EQ(left, c.left) << c.screenW << " " << c.splashW;
        EXPECT_EQ(top, c.top) << c.screenH << " " << c.splashH;
    }
}

TEST(AppObject, StartValues) {
    // A freshly made App holds English and no databases, folders or locks until Event_Open runs.
    App app;
    EXPECT_EQ(app.currLang, "English");
    EXPECT_TRUE(app.ShowText);
    EXPECT_FALSE(app.updateRequested);
    EXPECT_TRUE(app.ListItems.empty());
    EXPECT_TRUE(app.imageTypes.empty());
    EXPECT_TRUE(app.fontToUse.empty());
    EXPECT_FALSE(app.imgDB || app.imgDBLocalized || app.txtDB || app.notesDB);
    EXPECT_FALSE(app.connectionCheckCriticalSection || app.mMutex || app.resourcesFolder);
}

TEST(AppObject, OpenPreparesFoldersAndLanguage) {
    PrivateXdg xdg;
    coretest::StubWindowHooks hooks;
    App app;
    // Event_Open makes the per-run folder under the runtime folder, writes currlang.dat when the
    // user has none, and sets up the critical section, the mutex and the resources folder checked
    // below.
    app.Event_Open();

    EXPECT_TRUE(fs::is_directory(xdg.runtimeDir() + "/Conchiva PC"));
    const std::string currLang = readFile(xdg.dataHome() + "/Conchiva PC/currlang.dat");
    EXPECT_EQ(Strings::languageOfCurrLangFile(currLang), "English");
    EXPECT_EQ(app.currLang, "English");
    ASSERT_TRUE(app.connectionCheckCriticalSection);
    EXPECT_FALSE(app.connectionCheckCriticalSection->IsHeld());
    ASSERT_TRUE(app.mMutex);
    EXPECT_EQ(app.mMutex->name(), "Conchiva PC");
    ASSERT_TRUE(app.resourcesFolder);
    EXPECT_EQ(app.resourcesFolder->Name(), "Resources");
}

TEST(AppObject, OpenSaysOnceWhenNoPrivateTemporaryFolderCanBeMade) {
    PrivateXdg xdg;
    // With no runtime folder and TMPDIR naming a folder that does not exist, the start-up has
    // nowhere private for its scratch files.
    const EnvVar noRuntimeDir("XDG_RUNTIME_DIR", std::nullopt);
    const EnvVar tmp("TMPDIR", xdg.root().file("no-such-folder"));
    const auto messages = coretest::messagesOfOpen();

    EXPECT_EQ(messages, std::vector<std::string>{Strings::translate("SORRY__THERE_IS_NO_PRIVATE_TEMPORARY_FOLDER")});
    // The start-up does not make the folder that TMPDIR names.
    EXPECT_FALSE(fs::exists(xdg.root().file("no-such-folder")));
}

// Without its key the program would write the notes in the clear: it says so plainly and ends before
// it makes or changes any file of the user's.
TEST(AppObject, OpenWithoutADatabaseKeySaysSoAndTouchesNoUserFile) {
    PrivateXdg xdg;
    const std::string perUser = xdg.dataHome() + "/Conchiva PC";
    fs::create_directories(perUser);
    writeFile(perUser + "/currlang.dat", Strings::createObfuscatedXMLDoc("Espa\xC3\xB1ol"));
    // The key is set but empty, and the start-up treats that as having none.
    const EnvVar noKey("CONCHIVA_DB_KEY", "");
    std::vector<std::string> messages;
    Desktop::setMsgBoxHandler([&](const std::string& m) { messages.push_back(m); });

    App app;
    app.Event_Open();

    Desktop::setMsgBoxHandler(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    // The tests have no language file beside them: the built-in English answers.
    EXPECT_EQ(messages[0].rfind("Sorry, Conchiva PC cannot start", 0), 0u) << messages[0];
    // Only the stored currlang.dat is left in the user's folder: no database or other file was
    // made beside it.
    EXPECT_EQ(namesInFolder(perUser), std::vector<std::string>{"currlang.dat"});
    EXPECT_FALSE(fs::exists(xdg.runtimeDir() + "/Conchiva PC"));
}

TEST(AppObject, OpenKeepsTheStoredLanguage) {
    PrivateXdg xdg;
    fs::create_directories(xdg.dataHome() + "/Conchiva PC");
    const std::string spanish = Strings::createObfuscatedXMLDoc("Espa\xC3\xB1ol");
    writeFile(xdg.dataHome() + "/Conchiva PC/currlang.dat", spanish);
    coretest::StubWindowHooks hooks;
    App app;
    app.Event_Open();
    EXPECT_EQ(app.currLang, "Espa\xC3\xB1ol");
    // The stored file is left byte for byte, not rewritten.
    EXPECT_EQ(readFile(xdg.dataHome() + "/Conchiva PC/currlang.dat"), spanish);
}

TEST(AppObject, OpenHidesTheWindowsThenShowsTheSplashCentredWithItsTimerArmed) {
    PrivateXdg xdg;
    coretest::StubWindowHooks hooks;
    Desktop::setScreenSize(1440, 900);

    App app;
    app.Event_Open();

    // The content is read ahead before any window is made.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"read ahead", "update", "splash", "splash"}));
    EXPECT_FALSE(hooks.update->Visible());
    EXPECT_TRUE(hooks.splash->Visible());
    EXPECT_EQ(hooks.splash->Left(), 470);
    EXPECT_EQ(hooks.splash->Top(), 300);
    // The stub leaves the timer off with a 2000 period; Open switches it to a single shot and
    // enables it, keeping the period.
    EXPECT_EQ(hooks.timer.Mode(), Timer::ModeSingle);
    EXPECT_TRUE(hooks.timer.Enabled());
    EXPECT_EQ(hooks.timer.Period(), 2000);
    Desktop::setScreenSize(0, 0);
}

// A window that the start-up needs and nobody registered is a fault, not a step quietly skipped:
// without the read-ahead the start is slower, without the splash nothing ever shows.
TEST(AppObject, AForgottenHookIsAFault) {
    PrivateXdg xdg;
    struct Case {
        std::function<void(App::WindowHooks&)> forget;
        std::vector<std::string> faults;
    };
    // Each fault reads this text followed by the name of the hook left empty.
    const std::string missing = "nothing is registered for App::hooks().";
    const std::vector<Case> cases = {
        {[](App::WindowHooks& h) { h.readContentAhead = nullptr; }, {missing + "readContentAhead"}},
        {[](App::WindowHooks& h) { h.updateWindow = nullptr; }, {missing + "updateWindow"}},
        {[](App::WindowHooks& h) { h.splashTimer = nullptr; }, {missing + "splashTimer"}},
        // Hiding the splash and showing it both need it.
        {[](App::WindowHooks& h) { h.splashScreen = nullptr; }, {missing + "splashScreen", missing + "splashScreen"}},
        {[](App::WindowHooks& h) { h.defaultMenuBar = nullptr; }, {missing + "defaultMenuBar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults.front());
        coretest::StubWindowHooks hooks;
        // The hook is cleared only after StubWindowHooks has registered every hook, so just one is
        // missing at a time; the stub's destructor puts the saved hooks back at the end of each
        // pass.
        c.forget(App::hooks());
        std::vector<std::string> faults;
        // setHandler returns the handler it replaces, and that handler is put back as soon as Open
        // returns.
        const Fault::Handler tests = Fault::setHandler([&](const std::string& what) { faults.push_back(what); });
        NewAppInstance()->Event_Open();
        Fault::setHandler(tests);
        EXPECT_EQ(faults, c.faults);
    }
}

// The quit right after the start-up goes through the main window's Close, as every quit does: the
// scratch folder that the start-up made is gone again and the run is stored.
TEST(Program, FirstStartCreatesTheUserFolderAndAQuitRightAfterCleansUp) {
    const std::string program = std::string(CONCHIVA_BUNDLE_DIR) + "/bin/conchiva";
    ASSERT_TRUE(fs::exists(program));
    TempDir dir;
    const std::string data = dir.file("data"), config = dir.file("config"), runtime = dir.file("runtime");
    for (const auto& d : {data, config, runtime}) {
        fs::create_directory(d);
        // Each folder is made readable and writable only by its owner.
        fs::permissions(d, fs::perms::owner_all, fs::perm_options::replace);
    }
    // The bundle's own key: the tests' key opens no content, and a run without it stores nothing.
    const std::string command = "env -u CONCHIVA_DB_KEY XDG_DATA_HOME='" + data + "' XDG_CONFIG_HOME='" + config +
                                "' XDG_RUNTIME_DIR='" + runtime + "' " + kQuitAfterOpenVariable +
                                "=1 CONCHIVA_WEB_HOST=127.0.0.1:9 CONCHIVA_SECURE_HOST=127.0.0.1:9 "
                                "QT_QPA_PLATFORM=offscreen timeout 60 '" +
                                program + "' >/dev/null 2>&1";
    // Both hosts point at a local port, so the run reaches no outside server. timeout ends a run
    // that hangs after 60 seconds with a non-zero status, and output is discarded, so only the
    // exit status and the files left behind count.
    EXPECT_EQ(std::system(command.c_str()), 0);

    const std::string currLang = readFile(data + "/Conchiva PC/currlang.dat");
    EXPECT_EQ(Strings::languageOfCurrLangFile(currLang), "English");
    EXPECT_TRUE(fs::exists(data + "/Conchiva PC/stat.dat"));
    EXPECT_FALSE(fs::exists(runtime + "/Conchiva PC"));
}
