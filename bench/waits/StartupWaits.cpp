// The whole process started to the main window's first paint (the splash screen's delay left out),
// against the bare toolkit + web view window started to its first paint; medians of eleven, as a
// start-up varies by tens of milliseconds from one run to the next on a busy machine.
#include "Waits.h"

#include "bench/common/BenchSession.h"
#include "bench/common/WaitTable.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

namespace {

// A started child's milliseconds to its first paint (0 on failure), and the moments it passed on the
// way, each named by the step it ends, in their order.
struct ChildStart {
    double total = 0;
    std::vector<std::pair<std::string, double>> steps;
};

// Starts this program again as `mode` and reads what it printed: its milliseconds, then its steps.
ChildStart timeChild(const std::string& program, const char* mode) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const std::string start = std::to_string(monotonicNs());
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        alarm(60);
        execl(program.c_str(), program.c_str(), mode, start.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[64];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildStart result;
    std::istringstream lines(out);
    std::string line;
    if (std::getline(lines, line))
        result.total = std::atof(line.c_str());
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            result.steps.push_back({line.substr(tab + 1), std::atof(line.c_str())});
    }
    return result;
}

// Each step's median moment over the runs, in the order of the first run that passed them all.
std::vector<std::pair<std::string, double>> medianSteps(const std::vector<ChildStart>& runs) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& run : runs) {
        if (run.total <= 0)
            continue;
        for (const auto& [step, ms] : run.steps) {
            (void)ms;
            std::vector<double> at;
            for (const auto& r : runs)
                for (const auto& [s, m] : r.steps)
                    if (s == step)
                        at.push_back(m);
            out.push_back({step, median(at)});
        }
        break;
    }
    return out;
}

struct StartupBreakdown {
    std::string scale;
    std::vector<std::pair<std::string, double>> floor, program;
};
std::vector<StartupBreakdown>& startupBreakdowns() {
    static std::vector<StartupBreakdown> b;
    return b;
}

} // namespace

void measureStartup(const std::string& self, const std::string& scale, const std::string& program) {
    std::vector<ChildStart> runs, floorRuns;
    std::vector<double> times, floor;
    for (int i = 0; i < 11; ++i) {
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", givenEngineFlags().c_str(), 1);
        floorRuns.push_back(timeChild(self, "--bare-window"));
        runs.push_back(timeChild(program, "--startup"));
        floor.push_back(floorRuns.back().total);
        times.push_back(runs.back().total);
    }
    rows().push_back({"start-up to the main window painted, " + scale + ": p50", "bare window painted p50",
                      median(floor), median(times), "ms", "<= 1.15x"});
    startupBreakdowns().push_back({scale, medianSteps(floorRuns), medianSteps(runs)});
}

// Where the start-up's milliseconds go: each step's median moment since the process was started, and
// the time from the step before, for the bare window and the program.
void printStartupBreakdowns() {
    for (const auto& b : startupBreakdowns()) {
        for (const auto* side : {&b.floor, &b.program}) {
            std::printf("\nstart-up, %s, %s: p50 of 11 runs %22s %10s\n", b.scale.c_str(),
                        side == &b.floor ? "bare window" : "program", "since start", "step");
            double before = 0;
            for (const auto& [step, ms] : *side) {
                std::printf("  %-58s %9.1f ms %7.1f ms\n", step.c_str(), ms, ms - before);
                before = ms;
            }
        }
    }
    std::fflush(stdout);
}

} // namespace bench
