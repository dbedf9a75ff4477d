/*
 * Tests BackgroundTask, which runs a callable on another thread and hands back its result or
 * exception through get(), and Fault, which reports broken contracts. A task's result can be taken
 * only once: after get(), or for a task built with no work, valid() is false. Destroying or
 * replacing a task joins the worker it still runs. A control or window touched off the GUI thread
 * raises a failure on whichever thread touched it. With no handler set, Fault writes its message
 * to standard error.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/BackgroundTask.h"
#include "platform/Fault.h"
#include "platform/Label.h"
#include "platform/Thread.h"
#include "platform/Window.h"

namespace {

TEST(BackgroundTask, HandsBackWhatTheWorkerMadeOrThrew) {
    std::thread::id worker;
    // A move-only result shows that get() moves the value out, which is why the task is no longer
    // valid afterwards.
    BackgroundTask<std::unique_ptr<std::string>> made([&] {
        worker = std::this_thread::get_id();
        return std::make_unique<std::string>("rows");
    });
    ASSERT_TRUE(made.valid());
    auto result = made.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "rows");
    EXPECT_NE(worker, std::this_thread::get_id()) << "ran on a worker";
    EXPECT_FALSE(made.valid()) << "a result is handed over once";

    BackgroundTask<int> failed([]() -> int { throw std::runtime_error("disk gone"); });
    // The exception thrown on the worker comes out of get() on the calling thread.
    EXPECT_THROW(failed.get(), std::runtime_error);

    EXPECT_FALSE(BackgroundTask<void>().valid()) << "no work, nothing to take";
}

// The work that a task still runs ends before the task goes, or before another task takes its place.
TEST(BackgroundTask, AWorkerIsJoinedBeforeItsTaskGoes) {
    std::atomic<bool> go = false, ended = false;
    // The worker spins until go is set, so it is still running when its task is destroyed or
    // replaced; ended being true right after shows the worker was joined first.
    auto work = [&] {
        while (!go)
            std::this_thread::yield();
        ended = true;
        return 1;
    };
    {
        BackgroundTask<int> dropped(work);
        go = true;
    }
    EXPECT_TRUE(ended) << "destroyed without its result taken";

    go = false;
    ended = false;
    BackgroundTask<int> replaced(work);
    go = true;
    // Move assignment must join the old worker before it takes the new task's place.
    replaced = BackgroundTask<int>([] { return 2; });
    EXPECT_TRUE(ended) << "replaced by another task";
    EXPECT_EQ(replaced.get(), 2);
}

class LabelWindow : public Window {
public:
    std::shared_ptr<Label> label;

protected:
    void CreateControls() override { label = add<Label>("label", 10, 10, 80, 20); }
};

// A worker that reaches for a control or a window breaks the contract: the test that lets it fails,
// whatever thread found it; the GUI thread itself uses them freely.
TEST(BackgroundTask, AControlOrWindowUsedOnAWorkerFailsTheTest) {
    std::unique_ptr<LabelWindow> slot;
    LabelWindow& w = Window::create(slot);
    // The failure is raised on the worker, so only the all-threads form of the check sees it;
    // get() waits for the worker, so the failure is recorded before the check ends.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(BackgroundTask<int>([&] { return w.label->Width(); }).get(),
                                           "off the GUI thread");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(BackgroundTask<bool>([&] { return w.label->Visible(); }).get(),
                                           "off the GUI thread");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(BackgroundTask<std::string>([&] { return w.Title(); }).get(),
                                           "off the GUI thread");
    EXPECT_TRUE(onGuiThread());
    EXPECT_FALSE(BackgroundTask<bool>([] { return onGuiThread(); }).get());
    EXPECT_EQ(w.label->Width(), 80);
    w.setTitle("calm");
    EXPECT_EQ(w.Title(), "calm");
}

// Outside the tests a fault is one line on standard error, said once however often it happens.
TEST(Fault, TheProgramSaysAFaultOnceOnStandardError) {
    // Clearing the handler puts Fault on its non-test path; the saved handler is put back so later
    // tests turn faults into failures again.
    const Fault::Handler tests = Fault::setHandler(nullptr);
    testing::internal::CaptureStderr();
    Fault::report("a fault for this test");
    Fault::report("a fault for this test");
    const std::string said = testing::internal::GetCapturedStderr();
    Fault::setHandler(tests);
    EXPECT_EQ(said, "conchiva: program fault: a fault for this test\n");
}

TEST(Fault, AHookThatNobodyRegisteredIsAFault) {
    std::function<void()> hook;
    bool registered = true;
    // registered starts as true, so the check below proves that registered() returned false rather
    // than the variable keeping its first value.
    EXPECT_NONFATAL_FAILURE(registered = Fault::registered(hook, "the example hook"),
                            "nothing is registered for the example hook");
    EXPECT_FALSE(registered);
    hook = [] {};
    EXPECT_TRUE(Fault::registered(hook, "the example hook"));
}

} // namespace
