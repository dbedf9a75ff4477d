// The application object and the event loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

class FolderItem;
class MenuBar;

class Application {
public:
    Application();
    virtual ~Application();

    // Delivered once, after the application object is registered and before events are processed.
    virtual void Event_Open() {}
    // Delivered when the program begins to quit, before its windows close (not again from a Close
    // that quits): a window whose Close the quit must run can still be made here.
    virtual void quitting() {}

    std::shared_ptr<MenuBar> MenuBar_;
    int MajorVersion() const;
    int MinorVersion() const;
    int BugVersion() const;
    std::shared_ptr<FolderItem> ExecutableFile() const;

    // Closes every window (so that their Close events run), then ends the event loop.
    void Quit();
    // Whether a quit was asked for in this run; code that runs before the event loop (a message in
    // the Open event, say) stops there.
    static bool quitRequested();
    // The user has quit: every window disappears now and none shows again this run, so what the
    // program still does on its way out happens unseen.
    static void HideAllWindows();

    // The registered application object (none before registration).
    static Application* instance();
};

namespace Runtime {
// Creates the toolkit's application (argc/argv stay valid for the run); call once, first.
void init(int& argc, char** argv);
// Ends the toolkit's application (tests, at the end of the run).
void shutdown();
// Registers the application object, delivers its Open event, runs the event loop until Quit.
int run(std::unique_ptr<Application> app);
// Reads the system's font list on a worker, for the first window that shows text; once, at the start.
void readFontListAhead();
// Processes pending events (and ready fibers) until `done` is true or the time-out passes; for tests.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// One line on standard error, "conchiva: " and `cause`, for a failure the user is told about: what
// was found (a path, an SQL error, a check's result), so that a report can be traced. Never a key.
void reportFailure(const std::string& cause);
// SIGTERM, SIGINT and SIGHUP (log-out, kill, Ctrl+C in a terminal) quit the application as its Quit
// menu item does, from the event loop; a second one while that runs ends the process at once.
// For the program's entry, after init.
void quitOnTerminationSignals();
} // namespace Runtime
