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

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/LoopbackHttpServer.h"
#include "common/TestSupport.h"
#include "platform/Application.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kUpdatePath = "/WebServices/conchivaInterface.php";

// A copy of the program with the test's environment and its output in a log; killed if the test
// leaves it running.
class RunningProgram {
public:
    RunningProgram(const std::string& program, std::string log) : m_log(std::move(log)) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningProgram() {
        if (running()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool running() {
        int status = 0;
        if (m_pid > 0 && !m_status && ::waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_status = status;
        return m_pid > 0 && !m_status;
    }
    // Ends it as a log-out does; true when it then exited with status 0.
    bool terminate() {
        ::kill(m_pid, SIGTERM);
        Runtime::processEventsUntil([this] { return !running(); }, 60000);
        return m_status && WIFEXITED(*m_status) && WEXITSTATUS(*m_status) == 0;
    }
    std::string log() const { return readFile(m_log); }

private:
    std::string m_log;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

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
        web.emplace("CONCHIVA_WEB_HOST", server.hostAndPort());
        statistics.emplace("CONCHIVA_SECURE_HOST", "127.0.0.1:" + std::to_string(closedLoopbackPort()));
    }

    PrivateXdg xdg;
    LoopbackHttpServer server;
    std::optional<EnvVar> web, statistics;
    EnvVar scheme{"CONCHIVA_UPDATE_SCHEME", "http"};
    EnvVar platform{"QT_QPA_PLATFORM", "offscreen"};
};

} // namespace

// One request, five seconds after the main window came up, and no other for the rest of the run.
TEST_F(AutomaticUpdateCheck, TheFirstActivationAsksOnceFiveSecondsLater) {
    const auto started = std::chrono::steady_clock::now();
    RunningProgram program(CONCHIVA_PROGRAM, xdg.root().file("program.log"));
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
    EXPECT_TRUE(program.terminate()) << program.log();
    EXPECT_EQ(server.requestCount(kUpdatePath), 1);
}

// A start whose set-up fails says so and never shows the main window: with its message up for
// longer than the timer's five seconds, nothing is asked of the update service.
TEST_F(AutomaticUpdateCheck, AStartWhoseSetUpFailedAsksNothing) {
    TempDir dir;
    const std::string bundle = dir.file("bundle");
    fs::copy(CONCHIVA_BUNDLE_DIR, bundle, fs::copy_options::recursive);
    writeFile(bundle + "/Resources/hinh-en.dat", std::string(64 * 1024, 'x'));

    RunningProgram program(bundle + "/bin/conchiva", xdg.root().file("program.log"));
    ASSERT_TRUE(program.running());
    const std::string said = "conchiva: " + bundle + "/Resources/hinh-en.dat";
    ASSERT_TRUE(Runtime::processEventsUntil(
        [&] { return program.log().find(said) != std::string::npos || !program.running(); }, 60000))
        << program.log();
    ASSERT_TRUE(program.running()) << "the message waits for the user\n" << program.log();
    EXPECT_FALSE(Runtime::processEventsUntil([&] { return !server.requests().empty(); }, 7000));
    EXPECT_TRUE(program.terminate()) << program.log();
    EXPECT_TRUE(server.requests().empty());
}
