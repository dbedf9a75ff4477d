// The console report, followed by each group's measurements as multiples of its floor.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Measured {
        std::string name;
        double seconds = 0;
    };
    // The name without the options that the library appends ("/real_time", "/repeats:3").
    static std::string shortName(const std::string& name);
    // The groups in the order their first run was reported.
    std::vector<std::string> m_groups;
    std::map<std::string, std::vector<Measured>> m_floors;
    std::map<std::string, std::vector<Measured>> m_measured;
};

} // namespace bench
