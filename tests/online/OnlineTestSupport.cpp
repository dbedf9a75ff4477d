#include "OnlineTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/TestSupport.h"

bool startTrusted(LoopbackHttpServer& server) {
    const auto& certs = testCertificates();
    if (!certs.ok)
        return false;
    setenv("CONCHIVA_EXTRA_CA_FILE", certs.caFile.c_str(), 1);
    return server.startTls(certs.certFile, certs.keyFile);
}

namespace {
// A "Vm...:  1234 kB" line of /proc/self/status.
long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return 0;
}
} // namespace

long peakMemoryGrowthKb(const std::function<void()>& work) {
    std::ofstream("/proc/self/clear_refs") << "5"; // resets VmHWM to the present size
    const long before = statusKb("VmRSS");
    work();
    return statusKb("VmHWM") - before;
}
