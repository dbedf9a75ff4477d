// conchiva-bench: what a user waits for, on the built bundle's content, against the floor of the same
// work; each group ends with the ratios of its measurements to its floor.
//   cmake --build build --target conchiva-bench && build/bench/conchiva-bench
// Google Benchmark's flags apply (--benchmark_filter=Search/, --benchmark_repetitions=5: the ratios
// then use the medians). The run takes about 15 s, uses private XDG folders, an offscreen display
// unless QT_QPA_PLATFORM says otherwise, and the main window with its web view.
#include "bench/common/BenchSession.h"
#include "bench/common/EnlargedCopy.h"
#include "bench/common/LoopbackServers.h"
#include "bench/common/WaitTable.h"
#include "bench/groups/Groups.h"
#include "bench/groups/RatioReporter.h"
#include "bench/modes/Modes.h"
#include "bench/waits/Waits.h"

#include "core/App.h"
#include "core/Strings.h"
#include "mainwindow/Window1.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/HTMLViewer.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare-window")
        return runBareWindow(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--startup")
        return runStartup(argc, argv);
    // The offscreen display warns at every raise of the window. The toolkit reads its logging rules
    // before main, so the program starts itself again with them; QT_LOGGING_RULES set by hand wins.
    if (!std::getenv("QT_LOGGING_RULES")) {
        setenv("QT_LOGGING_RULES", "default.warning=false", 1);
        execv("/proc/self/exe", argv);
    }
    const std::string tempRoot = usePrivateFolders();
    if (tempRoot.empty()) {
        std::fprintf(stderr, "conchiva-bench: cannot make private folders\n");
        return 1;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The HTML viewer's engine refuses its sandbox as root and has no GPU here.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    givenEngineFlags() = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    setenv("CONCHIVA_WEB_HOST", kNowhereHost, 1);
    setenv("CONCHIVA_SECURE_HOST", kNowhereHost, 1);
    // Own options: --enlarge DIR [FACTOR] only writes the enlarged copy; --waits-only skips the
    // Google Benchmark groups and prints the table of what the user waits for; --online-waits prints
    // only the waits of the online services and the notes lock.
    std::string enlargeTo;
    int enlargeFactor = 10;
    bool waitsOnly = false;
    bool noWaits = false;
    bool onlineWaitsOnly = false;
    for (int i = 1; i < argc;) {
        const std::string a = argv[i];
        int used = 0;
        if (a == "--enlarge" && i + 1 < argc) {
            enlargeTo = argv[i + 1];
            used = 2;
            if (i + 2 < argc && std::atoi(argv[i + 2]) > 1) {
                enlargeFactor = std::atoi(argv[i + 2]);
                used = 3;
            }
        } else if (a == "--waits-only") {
            waitsOnly = true;
            used = 1;
        } else if (a == "--online-waits") {
            onlineWaitsOnly = true;
            used = 1;
        } else if (a == "--no-waits") {
            noWaits = true;
            used = 1;
        }
        if (used) {
            for (int j = i; j + used <= argc; ++j)
                argv[j] = argv[j + used];
            argc -= used;
        } else {
            ++i;
        }
    }
    // The default minimum time goes first, so that a flag given on the command line overrides it.
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, const_cast<char*>(kDefaultMinTime));
    args.push_back(nullptr);
    int argCount = argc + 1;
    benchmark::Initialize(&argCount, args.data());
    Runtime::init(argCount, args.data());

    int status = 0;
    {
        App& app = App::get();
        app.resourcesFolder = App::getResourcesFolder();
        if (!app.resourcesFolder || !app.resourcesFolder->Child("tu.dat")->Exists()) {
            std::fprintf(stderr, "conchiva-bench: no bundle resources beside %s\n", argv[0]);
            status = 1;
        } else {
            Settings::setConfigFile(app.resourcesFolder->Child("conchiva.conf")->AbsolutePath());
            if (!enlargeTo.empty()) {
                const bool ok = makeEnlargedCopy(app.resourcesFolder->AbsolutePath(), enlargeTo, enlargeFactor);
                std::fprintf(ok ? stdout : stderr, "%s %s (%dx)\n", ok ? "wrote" : "could not write", enlargeTo.c_str(),
                             enlargeFactor);
                benchmark::Shutdown();
                std::error_code ec;
                fs::remove_all(tempRoot, ec);
                Runtime::shutdown();
                return ok ? 0 : 1;
            }
            App::prepareScratchFolder();
            Strings::loadLangFilesFromDisk();
            app.currLang = Strings::kEnglish;
            Desktop::setMsgBoxHandler([](const std::string& m) { std::fprintf(stderr, "message: %s\n", m.c_str()); });
            Window1::registerWithSecondaryWindows();
            window().setup(false);
            // The first page load starts the web view's renderer; the measurements wait for it.
            Runtime::processEventsUntil([] { return window().webViewer->loadsFinished() > 0; }, 20000);
            drainEvents(300);
            if (!app.txtDB || !app.txtDB->IsConnected()) {
                std::fprintf(stderr, "conchiva-bench: the main window's set-up failed\n");
                status = 1;
            } else {
                if (onlineWaitsOnly) {
                    SilentServer silent;
                    measureOnlineWaits(silent);
                    printTable();
                } else if (!waitsOnly) {
                    registerAll();
                    RatioReporter reporter;
                    benchmark::RunSpecifiedBenchmarks(&reporter);
                }
                if (!noWaits && !onlineWaitsOnly)
                    measureUserWaits("/proc/self/exe", tempRoot);
            }
        }
        benchmark::Shutdown();
    }
    std::error_code ec;
    fs::remove_all(tempRoot, ec);
    Runtime::shutdown();
    return status;
}
