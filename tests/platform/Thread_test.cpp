#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Application.h"
#include "platform/CriticalSection.h"
#include "platform/Thread.h"
#include "platform/Timer.h"

namespace {
std::shared_ptr<Thread> startThread(std::function<void()> body) {
    auto t = std::make_shared<Thread>();
    t->Body = std::move(body);
    t->Run();
    return t;
}

std::string joined(const std::vector<std::string>& log) {
    std::string s;
    for (const auto& e : log)
        s += e + " ";
    return s;
}
} // namespace

// The fiber and the main thread switch only at yield points: the main thread's loop runs at least
// once between the two halves of the fiber, and the fiber never starts inside Run().
TEST(Thread, SwitchesOnlyAtYieldPoints) {
    std::vector<std::string> log;
    auto t = startThread([&] {
        log.push_back("F1");
        YieldPoint();
        log.push_back("F2");
    });
    EXPECT_TRUE(log.empty()) << "Run only schedules";
    // The main thread's yield points let the fibers run every few milliseconds, not at each call.
    const double t0 = Microseconds();
    while (!t->Finished() && Microseconds() - t0 < 5e6) {
        log.push_back("M");
        YieldPoint();
    }
    ASSERT_TRUE(t->Finished());
    // Allowed: M* F1 M+ F2.
    size_t f1 = 0, f2 = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i] == "F1")
            f1 = i;
        if (log[i] == "F2")
            f2 = i;
    }
    ASSERT_GT(f2, f1 + 1) << joined(log);
    EXPECT_EQ(log.front(), "M") << joined(log);
    for (size_t i = 0; i < log.size(); ++i) {
        if (i != f1 && i != f2) {
            EXPECT_EQ(log[i], "M") << joined(log);
        }
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "F1") + std::count(log.begin(), log.end(), "F2"), 2);
}

TEST(Thread, TwoFibersTakeTurnsAndCurrentNamesTheRunningOne) {
    std::string log;
    Thread* seenA = nullptr;
    auto a = std::make_shared<Thread>();
    a->Body = [&] {
        seenA = Thread::current();
        for (int i = 0; i < 3; ++i) {
            log += "a";
            YieldPoint();
        }
    };
    auto b = startThread([&] {
        for (int i = 0; i < 3; ++i) {
            log += "b";
            YieldPoint();
        }
    });
    a->Run();
    EXPECT_EQ(Thread::current(), nullptr);
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return a->Finished() && b->Finished(); }));
    EXPECT_EQ(log, "bababa");
    EXPECT_EQ(seenA, a.get());
}

TEST(Thread, WaitUntilInAFiberSuspendsUntilTheConditionOrTheTimeOut) {
    bool flag = false;
    bool met = false, timedOut = true;
    std::vector<std::string> log;
    auto waiter = startThread([&] {
        met = WaitUntil([&] { return flag; }, 5000);
        log.push_back("woke");
        timedOut = !WaitUntil([] { return false; }, 30);
        log.push_back("timed out");
    });
    Timer setter;
    setter.setPeriod(20);
    setter.Action = [&] {
        log.push_back("set");
        flag = true;
    };
    setter.setEnabled(true);
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return waiter->Finished(); }));
    EXPECT_TRUE(met);
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(log, (std::vector<std::string>{"set", "woke", "timed out"}));
}

// A blocking call on the main thread runs a nested loop in which the fibers go on.
TEST(Thread, WaitUntilOnTheMainThreadLetsFibersRun) {
    int steps = 0;
    auto t = startThread([&] {
        while (steps < 5) {
            ++steps;
            YieldPoint();
        }
    });
    EXPECT_TRUE(WaitUntil([&] { return steps == 5; }, 5000));
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return t->Finished(); }));
    EXPECT_FALSE(WaitUntil([] { return false; }, 20));
}

// A main-thread loop that yields runs the fibers now and then and no event handler at all: a timer
// that falls due inside the loop fires only once the loop has given control back.
TEST(Thread, TheMainThreadsYieldPointRunsFibersEveryFewMillisecondsAndNoEvents) {
    int turns = 0;
    bool stop = false;
    auto t = startThread([&] {
        while (!stop) {
            ++turns;
            YieldPoint();
        }
    });
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return turns > 0; }));
    int fired = 0;
    Timer timer;
    timer.setMode(Timer::ModeMultiple);
    timer.setPeriod(1);
    timer.Action = [&] { ++fired; };
    timer.setEnabled(true);
    const int before = turns;
    const double t0 = Microseconds();
    while (Microseconds() - t0 < 100000)
        YieldPoint();
    const int ran = turns - before;
    EXPECT_EQ(fired, 0);
    EXPECT_GE(ran, 3);
    EXPECT_LE(ran, 30) << "at most one turn per few milliseconds";
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return fired > 0; }));
    stop = true;
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return t->Finished(); }));
}

// Shared code that yields per row also runs on worker threads (the start-up reads its list on one):
// there a yield point returns at once, whether a fiber is running on the main thread or waiting.
TEST(Thread, AYieldPointOnAWorkerThreadLeavesTheFibersAlone) {
    int turns = 0;
    int workerCalls = 0;
    bool stop = false;
    auto workerYields = [&] {
        std::thread worker([&] {
            for (int i = 0; i < 10000; ++i, ++workerCalls)
                YieldPoint();
        });
        worker.join();
    };
    auto t = startThread([&] {
        // While this fiber runs, a worker yields: the fiber is not suspended from the other thread.
        workerYields();
        while (!stop) {
            ++turns;
            YieldPoint();
        }
    });
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return turns > 0; }));
    EXPECT_EQ(workerCalls, 10000);
    // While the fiber waits for its turn, a worker's yields do not run it.
    const int before = turns;
    workerYields();
    EXPECT_EQ(turns, before);
    stop = true;
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return t->Finished(); }));
}

TEST(Thread, KeepsASharedObjectAliveWhileItRunsAndSupportsPlainObjects) {
    struct Probe : Thread {
        bool* destroyed;
        int* ran;
        Probe(bool* d, int* r) : destroyed(d), ran(r) {}
        ~Probe() override { *destroyed = true; }
        void Event_Run() override {
            YieldPoint();
            ++*ran;
        }
    };
    bool destroyed = false;
    int ran = 0;
    std::make_shared<Probe>(&destroyed, &ran)->Run();
    EXPECT_FALSE(destroyed);
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return destroyed; }));
    EXPECT_EQ(ran, 1);

    bool plainDestroyed = false;
    {
        Probe plain(&plainDestroyed, &ran);
        plain.Run();
        EXPECT_TRUE(plain.IsRunning());
        ASSERT_TRUE(Runtime::processEventsUntil([&] { return plain.Finished(); }));
        EXPECT_EQ(ran, 2);
        // A finished thread runs again when asked.
        plain.Run();
        ASSERT_TRUE(Runtime::processEventsUntil([&] { return plain.Finished(); }));
        EXPECT_EQ(ran, 3);
    }
    EXPECT_TRUE(plainDestroyed);
}

TEST(Thread, DestroyingASuspendedThreadUnwindsItsStack) {
    struct Guard {
        bool* flag;
        ~Guard() { *flag = true; }
    };
    bool unwound = false;
    bool started = false;
    {
        Thread t;
        t.Body = [&] {
            Guard g{&unwound};
            started = true;
            WaitUntil([] { return false; });
        };
        t.Run();
        ASSERT_TRUE(Runtime::processEventsUntil([&] { return started; }));
    }
    EXPECT_TRUE(unwound);
}

TEST(Thread, AnExceptionInAThreadIsReportedOnceAndEndsOnlyThatThread) {
    testing::internal::CaptureStderr();
    auto t = startThread([] { throw std::runtime_error("probe failed"); });
    auto other = startThread([] { YieldPoint(); });
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return t->Finished() && other->Finished(); }));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("probe failed"), std::string::npos) << err;
    EXPECT_EQ(err.find("probe failed"), err.rfind("probe failed")) << err;
}

TEST(Thread, TicksCountSixtyASecond) {
    const double t0 = Microseconds();
    const int64_t k0 = Ticks();
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return Microseconds() - t0 >= 100000; }));
    const int64_t dk = Ticks() - k0;
    EXPECT_GE(dk, 5);
    EXPECT_LE(dk, 60);
}

TEST(CriticalSection, TryEnterFailsWhileAnotherHoldsItAndEnterWaitsForLeave) {
    CriticalSection cs;
    bool release = false;
    std::vector<std::string> log;
    auto holder = startThread([&] {
        cs.Enter();
        cs.Enter(); // the holder may enter again
        log.push_back("A in");
        WaitUntil([&] { return release; });
        cs.Leave();
        log.push_back("A half");
        YieldPoint();
        cs.Leave();
        log.push_back("A out");
    });
    auto waiter = startThread([&] {
        YieldPoint();
        log.push_back("B tries");
        cs.Enter();
        log.push_back("B in");
        cs.Leave();
    });
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return log.size() >= 2; }));
    EXPECT_TRUE(cs.IsHeld());
    EXPECT_FALSE(cs.TryEnter()) << "the main thread is not the holder";
    cs.Leave(); // not the holder: changes nothing
    EXPECT_TRUE(cs.IsHeld());
    release = true;
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return holder->Finished() && waiter->Finished(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"A in", "B tries", "A half", "A out", "B in"}));
    EXPECT_FALSE(cs.IsHeld());
    EXPECT_TRUE(cs.TryEnter());
    cs.Leave();
}

// The connection check's pattern: the main thread waits on a section that a fiber holds.
TEST(CriticalSection, TheMainThreadWaitsForAFiberToLeave) {
    CriticalSection cs;
    bool done = false;
    bool held = false;
    auto probe = startThread([&] {
        cs.Enter();
        while (!held)
            YieldPoint();
        for (int i = 0; i < 5; ++i)
            YieldPoint();
        done = true;
        cs.Leave();
    });
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return cs.IsHeld(); }));
    held = true;
    const double t0 = Microseconds();
    while (!cs.TryEnter() && Microseconds() - t0 < 5e6)
        YieldPoint();
    EXPECT_TRUE(done);
    cs.Leave();

    bool seen = false;
    auto again = startThread([&] {
        cs.Enter();
        while (!seen)
            YieldPoint();
        YieldPoint();
        cs.Leave();
    });
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return cs.IsHeld(); }));
    seen = true;
    cs.Enter(); // waits in a nested loop while the fiber runs to its Leave
    EXPECT_TRUE(again->Finished());
    cs.Leave();
}
