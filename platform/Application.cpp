#include "platform/Application.h"

#include "platform/GraphicsImpl.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

#include <boost/context/detail/exception.hpp>

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

#include "platform/BackgroundTask.h"
#include "platform/RuntimeInternal.h"
#include "platform/Thread.h"

namespace {
Application* g_app = nullptr;
bool g_quitRequested = false;
bool g_quitting = false;

// The toolkit's application with one guard: an exception thrown by any event handler is reported
// and the event counts as unhandled, so the program goes on instead of aborting without a word.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const boost::context::detail::forced_unwind&) {
            throw; // a fiber being unwound must reach its own entry
        } catch (const std::exception& e) {
            RuntimeInternal::reportException("an event handler", e.what());
        } catch (...) {
            RuntimeInternal::reportException("an event handler", nullptr);
        }
        return false;
    }
};

std::unique_ptr<QApplication> g_qtApp;

// Every selection decodes and frees pictures of several MB, on the GUI thread and on short-lived
// decoding threads, and the allocator keeps what was freed for the next one: after every entry was
// shown, some 28 MB of freed heap stayed with the process. Giving it back on every free slowed each
// selection, so it goes back once, when the program has been quiet for a moment: no input and no
// page load for kQuietMs.
constexpr int kQuietMs = 1500;

class IdleHeapRelease : public QObject {
public:
    IdleHeapRelease() {
        m_timer.setSingleShot(true);
        m_timer.setInterval(kQuietMs);
        QObject::connect(&m_timer, &QTimer::timeout, [] { malloc_trim(0); });
        qApp->installEventFilter(this);
        m_timer.start();
    }
    void restart() { m_timer.start(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            m_timer.start();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QTimer m_timer;
};

std::unique_ptr<IdleHeapRelease> g_idleHeapRelease;

BackgroundTask<void> g_fontList; // see readFontListAhead
} // namespace

void RuntimeInternal::noteActivity() {
    if (g_idleHeapRelease)
        g_idleHeapRelease->restart();
}

void RuntimeInternal::reportException(const char* where, const char* what) {
    Runtime::reportFailure(std::string("unhandled exception in ") + where + ": " +
                           (what ? what : "(not a standard exception)"));
}

Application::Application() = default;
Application::~Application() {
    if (g_app == this)
        g_app = nullptr;
}

int Application::MajorVersion() const { return CONCHIVA_VERSION_MAJOR; }
int Application::MinorVersion() const { return CONCHIVA_VERSION_MINOR; }
int Application::BugVersion() const { return CONCHIVA_VERSION_PATCH; }

// Quitting closes every window first, so that their Close events (the main window's clean-up) run
// whichever way the program ends; a Close handler that itself quits does not start a second round.
void Application::Quit() {
    g_quitRequested = true;
    if (!g_quitting) {
        g_quitting = true;
        quitting();
        RuntimeInternal::closeAllWindows();
        g_quitting = false;
    }
    QCoreApplication::quit();
}

void Application::HideAllWindows() { RuntimeInternal::hideAllWindows(); }

Application* Application::instance() { return g_app; }

bool Application::quitRequested() { return g_quitRequested; }

namespace {
// A program started with standard input, output or error closed would hand that number to the next
// file it opens (a lock, a database), and every message written to "stderr" would land in it.
void keepStandardStreamsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

extern "C" void ignorePipeSignal(int) {}

// The web engine refuses its renderer's sandbox to root, and the renderer then dies with the
// program (as a container's user starts it). As root the renderer runs without the sandbox: it shows
// only the bundle's own pages and runs no scripts. Said once; a choice given in the environment stands.
void runTheRendererUnsandboxedForRoot() {
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Runtime::reportFailure("started as root: the web view runs without its sandbox");
}

// The web view shows small local pages one at a time, yet the engine sizes its renderer's caches
// (decoded pictures, tiles, resources) for a desktop browser: after every entry was shown they held
// some 70 MB. Its low-end budgets cut that to about 20 MB and show the same pages. Flags given
// in the environment are kept; the switch is added before the engine starts.
void useSmallWebEngineBudgets() {
    constexpr const char* kLowEnd = "--enable-low-end-device-mode";
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains(kLowEnd))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + kLowEnd);
}
} // namespace

// The desktop font is the same on every machine, sized in pixels like every text the program sizes
// itself, so layouts measured in points at 72 per inch fit: 13 pixels, or the desktop's own size when
// the user chose a larger one, so that larger text reaches the program.
QFont RuntimeInternal::programFont(const QFont& desktop) {
    QFont font(GraphicsText::familyFor("System"));
    // The size is read from the font as the desktop gave it, at the screen's resolution, without
    // matching it against the system's fonts: that reads the whole font list, at start-up's cost.
    int desktopPixels = desktop.pixelSize();
    if (desktopPixels <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        desktopPixels = int(std::lround(desktop.pointSizeF() * dpi / 72.0));
    }
    font.setPixelSize(std::max(13, desktopPixels));
    return font;
}

namespace Runtime {
void init(int& argc, char** argv) {
    Ticks(); // the clock of Ticks and Microseconds starts here at the latest
    keepStandardStreamsOpen();
    // A write to a closed pipe (a terminal gone, stderr piped into a program that ended) fails with
    // an error instead of ending the program. A handler that does nothing, rather than ignoring the
    // signal, so that the programs it starts (the browser, the web view's helpers) get the default.
    struct sigaction onPipe {};
    onPipe.sa_handler = ignorePipeSignal;
    sigemptyset(&onPipe.sa_mask);
    onPipe.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &onPipe, nullptr);
    if (!QApplication::instance()) {
        // The web engine's threads and the short-lived picture decoders would each get an
        // allocator arena of their own, each keeping what was freed in it; two are enough here.
        mallopt(M_ARENA_MAX, 2);
        runTheRendererUnsandboxedForRoot();
        useSmallWebEngineBudgets();
        // The web engine describes its set-up (GL, flags: some 25 lines) on every start; none of it
        // is the program's. Rules given in QT_LOGGING_RULES still win.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        // The HTML viewer's engine shares its GL contexts; the toolkit wants that said first.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        g_qtApp = std::make_unique<GuardedApplication>(argc, argv);
        // The program ends only by quitting (the main window's Close event does it), never because
        // its last visible window went away, as the splash screen does before the main window shows.
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setFont(RuntimeInternal::programFont(QApplication::font()));
        g_idleHeapRelease = std::make_unique<IdleHeapRelease>();
    }
}

void shutdown() {
    if (g_fontList.valid())
        g_fontList.get();
    RuntimeInternal::stopThreads();
    g_idleHeapRelease.reset();
    RuntimeInternal::releaseWebPages();
    GraphicsText::forgetShapes();
    g_qtApp.reset();
}

int run(std::unique_ptr<Application> app) {
    g_app = app.get();
    g_quitRequested = false;
    RuntimeInternal::allowWindows();
    // The Open event comes before any other event of the run.
    try {
        app->Event_Open();
    } catch (const std::exception& e) {
        RuntimeInternal::reportException("the application's Open event", e.what());
    } catch (...) {
        RuntimeInternal::reportException("the application's Open event", nullptr);
    }
    int code = g_quitRequested ? 0 : QApplication::exec();
    app.reset();
    return code;
}

// The toolkit reads the system's font list on the first text a window measures, some 15 ms that the
// first window would wait for. The list is shared by every thread (behind the toolkit's own lock),
// so it is read on a worker while the start-up opens the lock, the folders and the language. Only
// at the start: the first window that measures text waits for it, long before the web engine starts.
void readFontListAhead() {
    if (g_fontList.valid() || !QApplication::instance())
        return;
    g_fontList = BackgroundTask<void>([family = QApplication::font().family()] { QFontDatabase::styles(family); });
}

bool processEventsUntil(const std::function<bool()>& done, int timeoutMs) { return WaitUntil(done, timeoutMs); }

void reportFailure(const std::string& cause) {
    // One write of the whole line, so that lines of other threads never split it.
    const std::string line = "conchiva: " + cause + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
} // namespace Runtime
