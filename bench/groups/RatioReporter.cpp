/*
 * Extends the console report. ReportRuns files each usable run's time, in seconds, under its group
 * as either a floor or a measurement, and Finalize prints each group's measurements divided by its
 * first floor. Groups are kept in the order they were first seen.
 */
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
        // Runs that failed or made no iterations are left out of the ratios.
        if (run.error_occurred || run.iterations == 0)
            continue;
        // With --benchmark_repetitions the median stands for the name; otherwise the one run does.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Mean, standard deviation and any other aggregate except the median are skipped.
        if (run.run_type != Run::RT_Iteration && !median)
            continue;
        const std::string name = shortName(run.run_name.str());
        // The adjusted time is per iteration in the run's unit: 250 µs divided by the 1e6
        // multiplier gives 0.00025 s.
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        // "Search/FillList/breadth:2" belongs to the group "Search".
        const std::string group = name.substr(0, name.find('/'));
        if (std::find(m_groups.begin(), m_groups.end(), group) == m_groups.end())
            m_groups.push_back(group);
        auto& list = name.find("/floor:") != std::string::npos ? m_floors[group] : m_measured[group];
        // The first report of a name is kept, and a later median replaces it, so with repetitions
        // the median decides the figure.
        auto same = std::find_if(list.begin(), list.end(), [&](const Measured& m) { return m.name == name; });
        if (same == list.end())
            list.push_back({name, seconds});
        else if (median)
            same->seconds = seconds;
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    auto& out = GetOutputStream();
    for (const std::string& group : m_groups) {
        const auto& floors = m_floors[group];
        // A group without a positive floor gets no ratio lines.
        if (floors.empty() || floors.front().seconds <= 0)
            continue;
        const Measured& floor = floors.front();
        char line[256];
        std::snprintf(line, sizeof line, "\n%s: floor %s = %.3f ms\n", group.c_str(), floor.name.c_str(),
                      floor.seconds * 1e3);
        out << line;
        for (const auto& m : m_measured[group]) {
            std::snprintf(line, sizeof line, "  %-32s %10.3f ms  %7.1fx floor\n", m.name.c_str(), m.seconds * 1e3,
                          m.seconds / floor.seconds);
            out << line;
        }
    }
    out.flush();
}

// Splits the name on '/' and drops the library's option parts, so
// "Search/FillList/breadth:2/real_time" becomes "Search/FillList/breadth:2".
std::string RatioReporter::shortName(const std::string& name) {
    std::string out;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part != "real_time" && part.rfind("repeats:", 0) != 0 && part.rfind("min_time:", 0) != 0)
            out += (out.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return out;
}

} // namespace bench
