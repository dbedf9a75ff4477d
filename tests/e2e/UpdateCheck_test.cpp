// The automatic update check as a start meets it: the main window's first activation arms a single
// shot of five seconds, whose request reaches the update service once in the run; a start whose
// set-up failed never shows the main window and asks nothing. The real program runs with private
// XDG folders, its update service a loopback server of the test and its statistics a refused port.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/LoopbackHttpServer.h"
#include "common/TestSupport.h"
#include "e2e/ProgramRun.h"
#include "platform/Application.h"

namespace fs = std::filesystem;

namespace {

const std::string kUpdatePath = "/WebServices/conchivaInterface.php";

// Ends the program as a log-out does, the test's loopback server answering meanwhile; true when it
// then exited with status 0.
bool terminate(Program& program) {
    program.signal(SIGTERM);
    Runtime::processEventsUntil([&] { return !program.running(); }, 60000);
    return exitedWith(program.waitForExit(0), 0);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The update service on loopback, answering "latest version" (which the hidden window keeps to
// itself); the program's hosts pointed at it for the test's life.
class AutomaticUpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        server.setReply(kUpdatePath, "N/A");
    }

    // Started as `program`, with the hosts and scheme of the test's services.
    Program::Options options(const std::string& program = CONCHIVA_PROGRAM) const {
        Program::Options options;
        options.program = program;
        options.env = {"CONCHIVA_WEB_HOST=" + server.hostAndPort(),
                       "CONCHIVA_SECURE_HOST=127.0.0.1:" + std::to_string(closedLoopbackPort()),
                       "CONCHIVA_UPDATE_SCHEME=http"};
        return options;
    }

    PrivateXdg xdg;
    LoopbackHttpServer server;
};

} // namespace

// One request, five seconds after the main window came up, and no other for the rest of the run.
TEST_F(AutomaticUpdateCheck, TheFirstActivationAsksOnceFiveSecondsLater) {
    const auto started = std::chrono::steady_clock::now();
    Program program(xdg.root().file("program.log"), options());
    ASSERT_TRUE(program.running());
    ASSERT_TRUE(
        Runtime::processEventsUntil([&] { return server.requestCount(kUpdatePath) > 0 || !program.running(); }, 60000))
        << program.log();
    ASSERT_EQ(server.requestCount(kUpdatePath), 1) << program.log();
    EXPECT_GE(secondsSince(started), 5.0) << "the timer's five seconds come after the window";
    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.query.rfind("request_type=checkForUpdatesConchiva&version=", 0), 0u) << request.query;

    // A single shot: no second request comes when the timer's period has passed again.
    EXPECT_FALSE(Runtime::processEventsUntil([&] { return server.requestCount(kUpdatePath) > 1; }, 6500));
    EXPECT_TRUE(terminate(program)) << program.log();
    EXPECT_EQ(server.requestCount(kUpdatePath), 1);
}

// A start whose set-up fails says so and never shows the main window: with its message up for
// longer than the timer's five seconds, nothing is asked of the update service.
TEST_F(AutomaticUpdateCheck, AStartWhoseSetUpFailedAsksNothing) {
    TempDir dir;
    const std::string bundle = dir.file("bundle");
    fs::copy(CONCHIVA_BUNDLE_DIR, bundle, fs::copy_options::recursive);
    writeFile(bundle + "/Resources/hinh-en.dat", std::string(64 * 1024, 'x'));

    Program program(xdg.root().file("program.log"), options(bundle + "/bin/conchiva"));
    ASSERT_TRUE(program.running());
    const std::string said = "conchiva: " + bundle + "/Resources/hinh-en.dat";
    ASSERT_TRUE(Runtime::processEventsUntil(
        [&] { return program.log().find(said) != std::string::npos || !program.running(); }, 60000))
        << program.log();
    ASSERT_TRUE(program.running()) << "the message waits for the user\n" << program.log();
    EXPECT_FALSE(Runtime::processEventsUntil([&] { return !server.requests().empty(); }, 7000));
    EXPECT_TRUE(terminate(program)) << program.log();
    EXPECT_TRUE(server.requests().empty());
}
