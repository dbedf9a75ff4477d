#include "platform/Thread.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

#include "platform/Fault.h"
#include "platform/RuntimeInternal.h"

namespace ctx = boost::context;

#if defined(BOOST_USE_UCONTEXT)
// The sanitizer build uses Boost.Context's ucontext variant, whose record of the running context
// the distribution's compiled library does not carry: the main thread's record, made on first use.
namespace boost::context::detail {
fiber_activation_record*& fiber_activation_record::current() noexcept {
    thread_local fiber_activation_record* record = new fiber_activation_record();
    return record;
}
} // namespace boost::context::detail
#endif
using Clock = std::chrono::steady_clock;

namespace {
const Clock::time_point g_start = Clock::now();

// Generous: fibers run HTTP requests, XML parsing and database work on their own stacks.
constexpr std::size_t kStackSize = 1024 * 1024;
// How soon a fiber that yielded runs again.
constexpr int kTurnIntervalMs = 1;
// How often the conditions of waiting fibers and of the main thread's waits are checked when nobody
// calls WakeWaiters(): they mostly depend on the network, whose events wake them at once.
constexpr int kWaitCheckMs = 10;
// A main-thread yield point lets the fibers run at most this often: loops call it for every row and
// every pixel column, and a turn costs more than the work between two calls.
constexpr auto kMainYieldInterval = std::chrono::milliseconds(4);
// The wait cursor stays up this long after a network wait, so a loop of short waits does not flicker.
constexpr int kBusyCursorLingerMs = 150;
} // namespace

struct Thread::Impl {
    ctx::fiber fiber;            // the suspended fiber; empty while it runs and once it has ended
    ctx::fiber back;             // inside the fiber: the scheduler that resumed it
    std::function<bool()> ready; // set while the fiber waits
    bool hasDeadline = false;
    Clock::time_point deadline;
    bool timedOut = false;
    std::shared_ptr<Thread> keepAlive; // while it runs, unless the object is not shared
};

// Resumes ready fibers from the event loop, one after the other, each at most once per turn. Only
// the main thread ever resumes a fiber: a turn asked for from inside a fiber does nothing.
struct ThreadScheduler {
    std::vector<Thread*> threads; // running, in the order they were started
    QTimer* timer = nullptr;
    Thread* current = nullptr;
    uint64_t turns = 0;
    bool inTurn = false;

    static ThreadScheduler& get() {
        static ThreadScheduler scheduler;
        return scheduler;
    }

    bool has(Thread* t) const { return std::find(threads.begin(), threads.end(), t) != threads.end(); }

    void add(Thread* t) {
        threads.push_back(t);
        updateTimer();
    }

    void remove(Thread* t) {
        threads.erase(std::remove(threads.begin(), threads.end(), t), threads.end());
        updateTimer();
    }

    // The timer fires once per turn: soon while a fiber is ready to go on, else when the nearest
    // deadline passes or the conditions are due for their check.
    void updateTimer() {
        if (threads.empty()) {
            if (timer)
                timer->stop();
            return;
        }
        if (!QCoreApplication::instance())
            return;
        if (!timer) {
            timer = new QTimer;
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, [] { ThreadScheduler::get().turn(); });
        }
        int interval = kWaitCheckMs;
        const auto now = Clock::now();
        for (Thread* t : threads) {
            const auto& impl = *t->m_impl;
            if (!impl.ready) {
                interval = kTurnIntervalMs;
                break;
            }
            if (impl.hasDeadline) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(impl.deadline - now).count();
                interval = int(std::clamp<int64_t>(left, 0, interval));
            }
        }
        if (!timer->isActive() || timer->remainingTime() > interval)
            timer->start(interval);
    }

    // A turn at the next pass of the event loop.
    void wake() {
        if (timer && !threads.empty())
            timer->start(0);
    }

    static bool isReady(Thread::Impl& impl) {
        if (!impl.ready)
            return true;
        if (impl.ready()) {
            impl.ready = nullptr;
            impl.timedOut = false;
            return true;
        }
        if (impl.hasDeadline && Clock::now() >= impl.deadline) {
            impl.ready = nullptr;
            impl.timedOut = true;
            return true;
        }
        return false;
    }

    void turn() {
        if (current || inTurn)
            return;
        inTurn = true;
        ++turns;
        const auto snapshot = threads;
        for (Thread* t : snapshot) {
            if (!has(t) || !isReady(*t->m_impl))
                continue; // ended or destroyed meanwhile, or still waiting
            resume(t);
        }
        inTurn = false;
        updateTimer();
    }

    void resume(Thread* t) {
        current = t;
        t->m_impl->fiber = std::move(t->m_impl->fiber).resume();
        current = nullptr;
        if (!t->m_impl->fiber)
            finish(t);
    }

    void finish(Thread* t) {
        t->m_state = Thread::State::Done;
        remove(t);
        // Dropping the last reference may destroy the thread object: nothing touches it afterwards.
        auto keep = std::move(t->m_impl->keepAlive);
    }

    // Inside a fiber: back to the scheduler, until it resumes this fiber again.
    static void suspend(Thread* t) {
        auto& impl = *t->m_impl;
        impl.back = std::move(impl.back).resume();
    }

    // Inside a fiber: suspends it until `ready` holds at a turn, or the deadline passed (false).
    static bool wait(Thread* t, const std::function<bool()>& ready, bool hasDeadline, Clock::time_point deadline) {
        auto& impl = *t->m_impl;
        impl.ready = ready;
        impl.hasDeadline = hasDeadline;
        impl.deadline = deadline;
        impl.timedOut = false;
        suspend(t);
        return !impl.timedOut;
    }

    void stop() {
        // Unwinding a fiber runs its destructors; a thread kept alive only by itself goes too.
        const auto snapshot = threads;
        for (Thread* t : snapshot) {
            if (!has(t))
                continue;
            t->m_impl->fiber = {};
            finish(t);
        }
        delete timer;
        timer = nullptr;
    }
};

void RuntimeInternal::stopThreads() { ThreadScheduler::get().stop(); }

Thread::Thread() : m_impl(std::make_unique<Impl>()) {}

// A thread object that goes while its fiber is suspended unwinds the fiber's stack; the object of
// a fire-and-forget thread should therefore be made with std::make_shared, which keeps it alive
// until its body returns. A thread held as a plain member must outlive its run.
Thread::~Thread() {
    auto& scheduler = ThreadScheduler::get();
    if (scheduler.has(this))
        scheduler.remove(this);
    m_impl->fiber = {};
}

void Thread::Event_Run() {
    if (Body)
        Body();
}

void Thread::Run() {
    if (IsRunning())
        return;
    m_state = State::Starting;
    m_impl->ready = nullptr;
    m_impl->keepAlive = weak_from_this().lock();
    m_impl->fiber =
        ctx::fiber(std::allocator_arg, ctx::protected_fixedsize_stack(kStackSize), [this](ctx::fiber&& back) {
            m_impl->back = std::move(back);
            m_state = State::Running;
            try {
                Event_Run();
            } catch (const ctx::detail::forced_unwind&) {
                throw;
            } catch (const std::exception& e) {
                RuntimeInternal::reportException("a thread", e.what());
            } catch (...) {
                RuntimeInternal::reportException("a thread", nullptr);
            }
            return std::move(m_impl->back);
        });
    ThreadScheduler::get().add(this);
}

Thread* Thread::current() { return ThreadScheduler::get().current; }

bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void expectGuiThread(const char* where) {
    if (!onGuiThread())
        Fault::report(std::string(where) + " called off the GUI thread");
}

void YieldPoint() {
    // Fibers live on the GUI thread only: a worker thread running shared code has nobody to give
    // way to, and must not touch the scheduler.
    if (!onGuiThread())
        return;
    auto& scheduler = ThreadScheduler::get();
    if (Thread* t = scheduler.current) {
        ThreadScheduler::suspend(t);
        return;
    }
    // Without fibers there is nobody to give way to; with them, a clock check keeps the loops that
    // call this per row cheap.
    if (scheduler.threads.empty())
        return;
    static Clock::time_point lastTurn;
    const auto now = Clock::now();
    if (now - lastTurn < kMainYieldInterval)
        return;
    lastTurn = now;
    // Only the fibers run: an event handled here could change what the calling loop works on.
    scheduler.turn();
}

namespace {
// The main thread's nested waits, innermost last, so that WakeWaiters() can have them checked.
std::vector<QTimer*> g_mainWaitChecks;

int g_busyDepth = 0;
bool g_busyCursorShown = false;

void beginBusy() {
    ++g_busyDepth;
    if (!g_busyCursorShown && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        g_busyCursorShown = true;
    }
}

void endBusy() {
    if (--g_busyDepth > 0 || !g_busyCursorShown)
        return;
    QTimer::singleShot(kBusyCursorLingerMs, [] {
        if (g_busyDepth == 0 && g_busyCursorShown) {
            QGuiApplication::restoreOverrideCursor();
            g_busyCursorShown = false;
        }
    });
}

bool waitOnMainThread(const std::function<bool()>& ready, int timeoutMs, bool network) {
    if (!QCoreApplication::instance())
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QEventLoop loop;
    QTimer check;
    QTimer timeout;
    bool met = false;
    bool checking = false; // a condition that itself waits must not be checked again from inside
    auto test = [&] {
        if (checking || met)
            return;
        checking = true;
        check.start(kWaitCheckMs);
        if (ready()) {
            met = true;
            loop.quit();
        } else if (timeoutMs > 0 && Clock::now() >= deadline) {
            loop.quit();
        }
        checking = false;
    };
    QObject::connect(&check, &QTimer::timeout, test);
    QObject::connect(&timeout, &QTimer::timeout, test);
    check.start(kWaitCheckMs);
    if (timeoutMs > 0) {
        timeout.setSingleShot(true);
        timeout.setTimerType(Qt::PreciseTimer);
        timeout.start(timeoutMs);
    }
    g_mainWaitChecks.push_back(&check);
    if (network)
        beginBusy();
    // A wait for the network keeps the user's clicks and keys queued: the call that waits goes on
    // from where it stopped, not under a window the user changed meanwhile.
    loop.exec(network ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    if (network)
        endBusy();
    g_mainWaitChecks.erase(std::find(g_mainWaitChecks.begin(), g_mainWaitChecks.end(), &check));
    return met;
}

bool waitFor(const std::function<bool()>& ready, int timeoutMs, bool network) {
    if (ready())
        return true;
    if (Thread* t = ThreadScheduler::get().current) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        return ThreadScheduler::wait(t, ready, timeoutMs > 0, deadline);
    }
    return waitOnMainThread(ready, timeoutMs, network);
}
} // namespace

bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) { return waitFor(ready, timeoutMs, false); }

bool WaitForNetwork(const std::function<bool()>& ready, int timeoutMs) { return waitFor(ready, timeoutMs, true); }

void WakeWaiters() {
    ThreadScheduler::get().wake();
    for (QTimer* check : g_mainWaitChecks)
        check->start(0);
}

int64_t Ticks() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count() * 60 / 1000;
}

double Microseconds() { return std::chrono::duration<double, std::micro>(Clock::now() - g_start).count(); }
