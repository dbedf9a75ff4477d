// Waits of the online services: each from where its answer is known (a refusal, a dropped
// handshake) to where the program goes on, and quitting with a statistics server that never answers.
#include "Waits.h"

#include "bench/common/BenchSession.h"
#include "bench/common/LoopbackServers.h"
#include "bench/common/WaitTable.h"

#include "mainwindow/Window1.h"
#include "online/UpdateCheck.h"
#include "online/VelmoraWS.h"
#include "platform/Thread.h"

#include <QEvent>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace bench {

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The probe before the last statistics send, against a plain connection attempt to the same place
// that waits until the site's refusal or drop is seen.
void measureProbe(const std::string& what, const std::string& host) {
    std::vector<double> floor, program;
    const auto colon = host.rfind(':');
    for (int i = 0; i < 3; ++i) {
        const double f0 = Microseconds();
        QTcpSocket plain;
        plain.connectToHost(QString::fromStdString(host.substr(0, colon)), quint16(std::stoi(host.substr(colon + 1))));
        QEventLoop loop;
        QObject::connect(&plain, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(&plain, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (plain.state() != QAbstractSocket::UnconnectedState)
            loop.exec();
        floor.push_back(msSince(f0));
        drainEvents(5);
        setenv("CONCHIVA_SECURE_HOST", host.c_str(), 1);
        const double t0 = Microseconds();
        benchmark::DoNotOptimize(VelmoraWS::checkConnection());
        program.push_back(msSince(t0));
        setenv("CONCHIVA_SECURE_HOST", kNowhereHost, 1);
        drainEvents(5);
    }
    rows().push_back({"connection probe, " + what + ": p50", "the plain connection's end p50", median(floor),
                      median(program), "ms", "ends with its answer"});
}

// Quitting with a statistics site that takes the connection and never answers (the probe waits its
// limit): when the main window is gone, against hiding one window, and when the Close event is over.
void measureQuit(const SilentServer& silent) {
    UpdateCheck& other = UpdateCheck::instance();
    other.Show();
    drainEvents(20);
    const double f0 = Microseconds();
    other.Hide();
    const double floor = msSince(f0);

    struct HideWatch : QObject {
        double at = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide && at == 0)
                at = Microseconds();
            return false;
        }
    } watch;
    Window1& w = window();
    w.widget()->installEventFilter(&watch);
    setenv("CONCHIVA_SECURE_HOST", silent.host().c_str(), 1);
    const double t0 = Microseconds();
    w.Close();
    const double end = msSince(t0);
    w.widget()->removeEventFilter(&watch);
    setenv("CONCHIVA_SECURE_HOST", kNowhereHost, 1);
    rows().push_back({"quit, statistics site silent: window gone", "one window hidden", floor,
                      watch.at > 0 ? (watch.at - t0) / 1000.0 : end, "ms", "at once"});
    rows().push_back({"quit, statistics site silent: Close over", "the probe's limit", 3000.0, end, "ms", "unseen"});
}

} // namespace

// Quitting's connection check against a statistics server that never answers: wall and CPU.
void measureQuitUnreachable(const SilentServer& silent) {
    setenv("CONCHIVA_SECURE_HOST", silent.host().c_str(), 1);
    const double t0 = Microseconds();
    const double c0 = cpuSeconds();
    const bool connected = VelmoraWS::checkConnection();
    const double wall = msSince(t0);
    const double cpu = (cpuSeconds() - c0) * 1000.0;
    setenv("CONCHIVA_SECURE_HOST", kNowhereHost, 1);
    benchmark::DoNotOptimize(connected);
    rows().push_back({"quit, statistics server silent: wall", "the probe's limit", 3000.0, wall, "ms", "same 3 s"});
    rows().push_back({"quit, statistics server silent: CPU", "the probe's limit", 3000.0, cpu, "ms", "~0 CPU"});
}

// Last of all: quitting closes the main window for good.
void measureOnlineWaits(const SilentServer& silent) {
    DroppingServer dropping;
    measureProbe("site refuses", kNowhereHost);
    measureProbe("handshake dropped", dropping.host());
    measureLockedNote();
    measureQuit(silent);
}

} // namespace bench
