// Test entry for every test binary: the toolkit starts inside a GoogleTest environment, so that
// test discovery (which only lists the tests) never starts it.
#include <gtest/gtest.h>

#include "platform/Application.h"

namespace {
int g_argc = 1;
char g_arg0[] = "conchiva-tests";
char* g_argv[] = {g_arg0, nullptr};

class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Runtime::init(g_argc, g_argv); }
    void TearDown() override { Runtime::shutdown(); }
};
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);
    return RUN_ALL_TESTS();
}
