// Starting the real program from a test, and what its runs leave: a copy of it with private output,
// the key it was built with, the lines of a message file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// Waits on a condition, looking again every `stepMs` milliseconds; the limit only keeps a broken
// program from hanging the test.
bool waitFor(const std::function<bool()>& ready, int limitMs = 60000, int stepMs = 20);

// The lines of `text`, without their line feeds.
std::vector<std::string> lines(const std::string& text);

// A run that a statistics file holds.
struct StoredRun {
    std::string start, stop; // stop empty while the run lasts
    bool operator==(const StoredRun&) const = default;
};
// The runs in a statistics file, read with `key`; none when it cannot be read.
std::optional<std::vector<StoredRun>> storedRuns(const std::string& file, const std::string& key);

// True when a wait status says the program exited by itself with `code`.
bool exitedWith(const std::optional<int>& status, int code);

// A real copy of the program, its standard output appended to a log; killed if the test leaves it
// running. Its statistics and web hosts are a closed loopback port unless the options name others.
class Program {
public:
    enum class Stderr { Log, Closed, BrokenPipe };
    struct Options {
        std::vector<std::string> env; // NAME=value, over the defaults and the test's own environment
        Stderr stderrMode = Stderr::Log;
        std::string program = CONCHIVA_PROGRAM;
        std::optional<uid_t> asUser;      // started through setpriv when given
        std::vector<std::string> unset;   // names left out of the environment
        std::vector<std::string> wrapper; // a command that runs the program, given as its last argument
    };

    Program(std::string log, const Options& options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return m_pid > 0; }
    bool running();
    void signal(int sig) const;
    // The exit status once the program has ended.
    std::optional<int> waitForExit(int limitMs = 120000);
    std::string log() const;

private:
    void poll();

    std::string m_log;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};
