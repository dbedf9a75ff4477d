// Test entry for every test binary: the toolkit starts inside a GoogleTest environment, so that
// test discovery (which only lists the tests) never starts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "common/TestSupport.h"
#include "platform/Application.h"
#include "platform/Fault.h"

namespace {
int g_argc = 1;
char g_arg0[] = "conchiva-tests";
char* g_argv[] = {g_arg0, nullptr};

class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A fault of the program (a control used off the GUI thread, a hook nobody registered) fails
        // the test that made it, from whichever thread it was found on.
        Fault::setHandler([](const std::string& what) { ADD_FAILURE() << "program fault: " << what; });
        Runtime::init(g_argc, g_argv);
    }
    void TearDown() override { Runtime::shutdown(); }
};
} // namespace

int main(int argc, char** argv) {
    // The HTML viewer's engine refuses its sandbox as root and has no GPU here.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    // What the binary leaves in the temporary folder (a fixture kept for the whole run, the toolkit's
    // runtime folder, whatever a child process ended before removing) lands in a folder of its own,
    // removed when the run ends, whether its tests passed or not.
    // Others may pass through it (not list it): a test may start the program as another user.
    TempDir run;
    if (!run.path().empty()) {
        chmod(run.path().c_str(), 0711);
        setenv("TMPDIR", run.path().c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);
    return RUN_ALL_TESTS();
}
