// Cooperative threads: fibers on the main thread. A thread runs only while the main thread is in the
// event loop (or in a blocking call that runs a nested loop), and switches only at YieldPoint() and
// inside blocking platform calls, so a fiber and the main thread never race each other. Worker
// threads (BackgroundTask) do run in parallel: they keep to that helper's contract, and the controls
// and windows check that they are called on the GUI thread (expectGuiThread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class Thread : public std::enable_shared_from_this<Thread> {
public:
    Thread();
    virtual ~Thread();

    // Starts the thread; it first runs at the next turn of the event loop. A thread object made with
    // std::make_shared keeps itself alive while it runs (start it and drop it); any other thread
    // object must outlive its run, since destroying it unwinds a suspended body. A finished thread
    // may be run again.
    void Run();
    bool IsRunning() const { return m_state == State::Running || m_state == State::Starting; }
    bool Finished() const { return m_state == State::Done; }

    // The thread's body: override, or set Body.
    virtual void Event_Run();
    std::function<void()> Body;

    // The fiber running now, or none on the main thread.
    static Thread* current();

    struct Impl;

private:
    enum class State { Idle, Starting, Running, Done };
    State m_state = State::Idle;
    std::unique_ptr<Impl> m_impl;
    friend struct ThreadScheduler;
};

// The yield point of the framework's loops: in a fiber, returns to the event loop and comes back at
// a later turn. On the main thread it lets ready fibers run, at most once every few milliseconds and
// without processing any event: no click, key or timer handler can run inside the loop that yields.
// On any other thread it does nothing.
void YieldPoint();
// Suspends the calling fiber until `ready` is true or the time-out (ms, 0 = none) passed (false);
// on the main thread runs a nested event loop until then, in which the fibers go on. `ready` is
// checked when WakeWaiters() is called and every few milliseconds besides.
bool WaitUntil(const std::function<bool()>& ready, int timeoutMs = 0);
// WaitUntil for an answer from outside (the network, another program's lock on a database): on the
// main thread the nested loop takes no user input (it stays queued until the wait is over) and the
// windows show the wait cursor.
bool WaitForNetwork(const std::function<bool()>& ready, int timeoutMs);
// Something a waiter may wait for has happened: its condition is checked at once, not at the next
// check.
void WakeWaiters();

// Whether the caller runs on the GUI thread (true before the toolkit starts).
bool onGuiThread();
// Reports a fault (see Fault) when called off the GUI thread; `where` names the call.
void expectGuiThread(const char* where);

// Ticks since the program started, 60 per second.
int64_t Ticks();
// Microseconds since the program started.
double Microseconds();
