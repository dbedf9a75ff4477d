/*
 * Starts the real program for end-to-end tests and reads what its runs leave. Program builds the
 * arguments (through setpriv and a wrapper when given), an environment where the first entry of
 * each name wins, and file actions that append standard output to the log and send standard error
 * to the log, nowhere, or a pipe with no reader, then calls posix_spawn. running, waitForExit and
 * the destructor share the pid and a wait status that poll stores once the child is reaped. The
 * free helpers poll a condition, split message files into lines and read stored runs.
 */
#include "ProgramRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/TestSupport.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

extern char** environ;

// The condition is checked before the clock, so a condition already true returns true even with a
// limit of zero; false comes only once the limit has passed.
bool waitFor(const std::function<bool()>& ready, int limitMs, int stepMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return true;
}

std::optional<std::vector<StoredRun>> storedRuns(const std::string& file, const std::string& key) {
    SQLDatabase db;
    db.DatabaseFile = std::make_shared<FolderItem>(file);
    db.EncryptionKey = key;
    if (!db.Connect())
        return std::nullopt;
    auto rs = db.Select("SELECT start, stop FROM stats ORDER BY id", {});
    if (!rs)
        return std::nullopt;
    std::vector<StoredRun> runs;
    for (; !rs->IsEOF(); rs->MoveNext())
        runs.push_back({rs->Field("start")->StringValue(), rs->Field("stop")->StringValue()});
    return runs;
}

// A final line feed adds no empty line: "a\nb\n" gives {"a", "b"}, "a\n\nb" gives {"a", "", "b"},
// and empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

Program::Program(std::string log, const Options& options) : m_log(std::move(log)) {
    // The first entry of a name counts: the options' own, then these, then the test's environment.
    std::vector<std::string> env = options.env;
    for (const char* e :
         {"CONCHIVA_WEB_HOST=127.0.0.1:9", "CONCHIVA_SECURE_HOST=127.0.0.1:9", "QT_QPA_PLATFORM=offscreen"})
        env.push_back(e);
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    std::vector<std::string> args;
    if (options.asUser) {
        const std::string id = std::to_string(*options.asUser);
        args = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    }
    args.insert(args.end(), options.wrapper.begin(), options.wrapper.end());
    args.push_back(options.program);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int pipeFds[2] = {-1, -1};
    switch (options.stderrMode) {
    case Stderr::Log:
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        break;
    case Stderr::Closed:
        posix_spawn_file_actions_addclose(&actions, 2);
        break;
    case Stderr::BrokenPipe:
        // If the pipe cannot be made, no action touches descriptor 2 and the program inherits the
        // test's standard error.
        if (::pipe(pipeFds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
            posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
            ::close(pipeFds[0]); // nobody will ever read what the program writes there
        }
        break;
    }
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Names in options.unset start as seen, so every entry with those names is left out; a later
    // entry of a name already taken is skipped, which is how options.env overrides the defaults
    // and the inherited environment.
    std::vector<std::string> seen = options.unset;
    for (auto& e : env) {
        const std::string name = e.substr(0, e.find('='));
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            continue;
        seen.push_back(name);
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    // On failure m_pid stays -1, so started() is false and poll and the destructor do nothing.
    if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Closed after the spawn so that only the child holds the write end.
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
}

Program::~Program() {
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool Program::running() {
    poll();
    return m_pid > 0 && !m_status;
}

void Program::signal(int sig) const { ::kill(m_pid, sig); }

std::optional<int> Program::waitForExit(int limitMs) {
    // The wait's result is ignored: after the limit the status is simply empty.
    waitFor([this] { return !running(); }, limitMs);
    return m_status;
}

std::string Program::log() const { return readFile(m_log); }

void Program::poll() {
    if (m_pid <= 0 || m_status)
        return;
    int status = 0;
    // WNOHANG returns 0 while the child runs; the status is kept so a reaped pid is never waited
    // on again.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
        m_status = status;
}
