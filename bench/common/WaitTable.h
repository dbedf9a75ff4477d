// The table of what the user waits for: each measure beside its floor, printed after the Google
// Benchmark groups as measure, floor, program, ratio, goal.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Stats {
    double p50 = 0, p95 = 0;
};
Stats statsOf(std::vector<double> v);
double median(std::vector<double> v);

struct Row {
    std::string measure, floorName;
    double floor = 0, program = 0; // ms (or MB)
    std::string unit = "ms";
    std::string goal;
};
std::vector<Row>& rows();

void printTable();

} // namespace bench
