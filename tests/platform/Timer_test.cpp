/*
 * Tests the Timer's single and repeating modes, its switches, Reset, errors thrown from its
 * action, and an action that destroys its own timer. Instead of sleeping, each test runs the event
 * loop through Runtime::processEventsUntil until a condition holds. A Clock, which is a separate
 * repeating timer, counts periods, so a check that nothing happened waits a set number of ticks
 * before reading the counters.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Application.h"
#include "platform/Timer.h"

namespace {
// A multiple timer used as the test's clock: waiting for its counts instead of sleeping.
struct Clock {
    Timer timer;
    int ticks = 0;
    explicit Clock(int periodMs) {
        timer.setPeriod(periodMs);
        timer.setMode(Timer::ModeMultiple);
        // The action captures this, so the Clock must stay where it was built for its ticks to be
        // counted.
        timer.Action = [this] { ++ticks; };
        timer.setEnabled(true);
    }
    bool waitTicks(int n) {
        // The target is taken from the current count, so waitTicks(4) waits for four more periods
        // after the call, not for a total of four.
        const int until = ticks + n;
        return Runtime::processEventsUntil([&] { return ticks >= until; });
    }
};
} // namespace

TEST(Timer, SingleShotFiresOnceAndMultipleKeepsFiring) {
    Clock clock(5);
    int single = 0, multiple = 0;
    Timer one, many;
    one.setPeriod(5);
    one.setMode(Timer::ModeSingle);
    one.Action = [&] { ++single; };
    many.setPeriod(5);
    many.setMode(Timer::ModeMultiple);
    many.Action = [&] { ++multiple; };
    EXPECT_FALSE(one.Enabled());
    one.setEnabled(true);
    many.setEnabled(true);
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return multiple >= 4; }));
    // Four more clock periods pass after the repeating timer has fired four times, so a single
    // shot that repeated would show here.
    ASSERT_TRUE(clock.waitTicks(4));
    EXPECT_EQ(single, 1);

    // Arming a single shot again, by its mode or its switch.
    one.setMode(Timer::ModeSingle);
    // Setting the single mode again re-arms the spent shot.
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return single == 2; }));
    one.setEnabled(true);
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return single == 3; }));
    // Four more periods with no fourth shot show that each re-arming gives exactly one shot.
    ASSERT_TRUE(clock.waitTicks(4));
    EXPECT_EQ(single, 3);
}

TEST(Timer, ModeOffOrDisabledStopsAndEnablingRestarts) {
    Clock clock(5);
    int count = 0;
    Timer t;
    t.setPeriod(5);
    t.setMode(Timer::ModeMultiple);
    t.Action = [&] { ++count; };
    t.setEnabled(true);
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return count >= 2; }));
    t.setMode(Timer::ModeOff);
    // The count is taken after the switch, so any later increase would be a shot from a timer that
    // should be off.
    int stopped = count;
    ASSERT_TRUE(clock.waitTicks(4));
    EXPECT_EQ(count, stopped);

    t.setMode(Timer::ModeMultiple);
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return count >= stopped + 2; }));
    t.setEnabled(false);
    stopped = count;
    ASSERT_TRUE(clock.waitTicks(4));
    EXPECT_EQ(count, stopped);

    t.setEnabled(true);
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return count >= stopped + 2; }));
}

TEST(Timer, ResetPostponesTheShot) {
    Clock clock(5);
    int fired = 0;
    Timer t;
    // The 200 ms period is far longer than the 5 ms clock: ten rounds of five ticks take about 250
    // ms, so without Reset the shot would already have fired.
    t.setPeriod(200);
    t.setMode(Timer::ModeSingle);
    t.Action = [&] { ++fired; };
    t.setEnabled(true);
    // Keep resetting for longer than the period: it must not fire meanwhile.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(clock.waitTicks(5));
        t.Reset();
    }
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return fired == 1; }));
}

// An exception escaping an event handler is reported once and the program goes on.
TEST(Timer, AnExceptionInTheActionIsReportedAndNotFatal) {
    int count = 0;
    Timer t;
    t.setPeriod(5);
    t.setMode(Timer::ModeMultiple);
    t.Action = [&] {
        // Only the first call throws, so the later calls show whether the timer survived the
        // exception.
        if (++count == 1)
            throw std::runtime_error("broken action");
    };
    testing::internal::CaptureStderr();
    t.setEnabled(true);
    const bool ranOn = Runtime::processEventsUntil([&] { return count >= 3; });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ranOn);
    EXPECT_NE(err.find("broken action"), std::string::npos) << err;
    // The first and last matches being at the same place means the message was printed exactly
    // once.
    EXPECT_EQ(err.find("broken action"), err.rfind("broken action")) << err;
}

TEST(Timer, AnActionMayDestroyItsTimer) {
    auto t = std::make_unique<Timer>();
    bool fired = false;
    // No mode is set here, so the test relies on the default mode firing at least once.
    t->setPeriod(1);
    t->Action = [&] {
        fired = true;
        // This destroys the Timer while its own action is running.
        t.reset();
    };
    t->setEnabled(true);
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return fired; }));
    EXPECT_EQ(t, nullptr);
}
