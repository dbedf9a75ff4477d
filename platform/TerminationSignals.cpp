// The signals that ask the program to end go through its usual quit; the handler itself only wakes
// the event loop through a pipe, which is all a signal handler may safely do.
#include "platform/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_wakePipe[2] = {-1, -1};
std::atomic<int> g_signalsSeen{0};

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Async-signal-safe: a write to a pipe, or ending the process with the signal's own default.
extern "C" void onQuitSignal(int sig) {
    if (g_signalsSeen.fetch_add(1) > 0) {
        // The user asked again while the quit runs (a send that waits for the network, say).
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_wakePipe[1], &byte, 1);
    errno = saved;
}

void quitFromEventLoop() {
    unsigned char byte = 0;
    while (::read(g_wakePipe[0], &byte, 1) > 0) {
    }
    // Queued, so that a handler interrupted by the signal finishes before the windows close.
    QTimer::singleShot(0, [] {
        // A message box waits in a loop of its own for an answer nobody will give now: it is
        // dismissed first, and the code that showed it goes on to the quit.
        for (int i = 0; i < 8; ++i) {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                break;
            dialog->reject();
        }
        if (Application* app = Application::instance())
            app->Quit();
        else
            QCoreApplication::quit();
    });
}
} // namespace

namespace Runtime {
void quitOnTerminationSignals() {
    if (g_wakePipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { quitFromEventLoop(); });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kQuitSignals)
        ::sigaction(sig, &action, nullptr);
}
} // namespace Runtime
