#include "platform/Thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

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
// How often the scheduler looks at its fibers while any exist.
constexpr int kTurnIntervalMs = 1;
// A main-thread yield point reached from inside events that earlier yield points processed stops
// processing events at this depth; it then only lets the fibers run.
constexpr int kMaxYieldDepth = 8;
} // namespace

struct Thread::Impl {
    ctx::fiber fiber; // the suspended fiber; empty while it runs and once it has ended
    ctx::fiber back;  // inside the fiber: the scheduler that resumed it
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
            timer->setInterval(kTurnIntervalMs);
            QObject::connect(timer, &QTimer::timeout, [] { ThreadScheduler::get().turn(); });
        }
        if (!timer->isActive())
            timer->start();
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
    m_impl->fiber = ctx::fiber(std::allocator_arg, ctx::protected_fixedsize_stack(kStackSize),
                               [this](ctx::fiber&& back) {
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

void YieldPoint() {
    auto& scheduler = ThreadScheduler::get();
    if (Thread* t = scheduler.current) {
        ThreadScheduler::suspend(t);
        return;
    }
    // On the main thread a yield point matters only while there are fibers: the loops that call it
    // for every row must stay cheap, and without fibers there is nobody to give way to.
    if (scheduler.threads.empty() || !QCoreApplication::instance())
        return;
    static int depth = 0;
    const uint64_t before = scheduler.turns;
    if (depth < kMaxYieldDepth) {
        ++depth;
        // User input waits for the event loop proper, so a click cannot slip into the middle of
        // the loop that yields.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        --depth;
    }
    if (scheduler.turns == before)
        scheduler.turn();
}

bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
    if (ready())
        return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto& scheduler = ThreadScheduler::get();
    if (Thread* t = scheduler.current) {
        return ThreadScheduler::wait(t, ready, timeoutMs > 0, deadline);
    }
    if (!QCoreApplication::instance())
        return false;
    // A nested loop; the scheduler's timer keeps the fibers running meanwhile.
    QEventLoop loop;
    QTimer poll;
    bool met = false;
    poll.setInterval(kTurnIntervalMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ready()) {
            met = true;
            loop.quit();
        } else if (timeoutMs > 0 && Clock::now() >= deadline) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return met;
}

int64_t Ticks() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count() * 60 / 1000;
}

double Microseconds() {
    return std::chrono::duration<double, std::micro>(Clock::now() - g_start).count();
}
