/*
 * Turns samples into median and 95th-percentile figures and prints the collected rows as one
 * aligned table.
 */
#include "WaitTable.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace bench {

// The vector is taken by value, so sorting leaves the caller's data untouched; empty input gives
// zeros. An even count takes the upper middle value (4 values → index 2). For p95, 100 values →
// index 95 and 10 values → index 9.
Stats statsOf(std::vector<double> v) {
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.p50 = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))];
    return s;
}

double median(std::vector<double> v) { return statsOf(std::move(v)).p50; }

std::vector<Row>& rows() {
    static std::vector<Row> r;
    return r;
}

void printTable() {
    std::printf("\n%-62s %-26s %10s %10s %7s  %s\n", "measure", "floor", "floor", "program", "ratio", "goal");
    for (const auto& r : rows()) {
        char f[32], p[32];
        std::snprintf(f, sizeof f, "%.2f %s", r.floor, r.unit.c_str());
        std::snprintf(p, sizeof p, "%.2f %s", r.program, r.unit.c_str());
        // A floor that is not positive prints a ratio of 0 instead of dividing by it.
        std::printf("%-62s %-26s %10s %10s %6.2fx  %s\n", r.measure.c_str(), r.floorName.c_str(), f, p,
                    r.floor > 0 ? r.program / r.floor : 0.0, r.goal.c_str());
    }
    std::fflush(stdout);
}

} // namespace bench
