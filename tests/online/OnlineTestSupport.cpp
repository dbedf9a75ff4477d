/*
 * Provides shared helpers for the online tests: starting a loopback server on TLS with the test
 * certificates, measuring peak memory growth from /proc, and building raw reply shapes whose head
 * never ends or whose body is cut off or falsely compressed. `startTrusted` sets the CA variable
 * for the rest of the process before the server starts. The reply builders fill
 * `LoopbackHttpServer::Reply` fields: `raw`, plus `fillerPattern` and `fillerBytes` for endless
 * heads.
 */
#include "OnlineTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QByteArray>

#include "common/TestSupport.h"

// Returns false without touching the environment when the certificates could not be made;
// otherwise the CA stays set for every later test in the process.
bool startTrusted(LoopbackHttpServer& server) {
    const auto& certs = testCertificates();
    if (!certs.ok)
        return false;
    // The last argument 1 overwrites any earlier value of the variable.
    setenv("CONCHIVA_EXTRA_CA_FILE", certs.caFile.c_str(), 1);
    return server.startTls(certs.certFile, certs.keyFile);
}

namespace {
// A "Vm...:  1234 kB" line of /proc/self/status.
long statusKb(const std::string& field) {
    // Reads the status file line by line. A line such as "VmRSS:    1234 kB" yields 1234, because
    // strtol skips the blanks after the colon and stops at " kB".
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    // A missing field or an unreadable file gives 0, so the growth measurement then reads as a
    // difference of zeros or of one real value.
    return 0;
}
} // namespace

long peakMemoryGrowthKb(const std::function<void()>& work) {
    // Writing 5 to clear_refs lowers the kernel's peak mark to the present size. Where the write
    // has no effect, VmHWM keeps any earlier peak, and the result also counts growth from before
    // `work`.
    std::ofstream("/proc/self/clear_refs") << "5"; // resets VmHWM to the present size
    const long before = statusKb("VmRSS");
    work();
    // Peak during the work minus the resident size just before it; e.g. 100000 KB before and a
    // peak of 130000 KB give 30000.
    return statusKb("VmHWM") - before;
}

std::vector<ShapedReply> endlessHeads() {
    auto endless = [](const char* name, const std::string& start, const std::string& repeated) {
        LoopbackHttpServer::Reply r;
        r.raw = start;
        r.fillerPattern = repeated;
        // 1 << 30 bytes, the gigabyte the header comment speaks of.
        r.fillerBytes = size_t(1) << 30;
        return ShapedReply{name, r};
    };
    return {
        endless("status line", "HTTP/1.1 200 ", "x"),
        endless("one header", "HTTP/1.1 200 OK\r\nX-Long: ", "x"),
        endless("many headers", "HTTP/1.1 200 OK\r\n", "X-A: b\r\n"),
        endless("chunk-size line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "0"),
    };
}

std::vector<ShapedReply> brokenReplies(const std::string& body) {
    auto raw = [](const char* name, const std::string& wire) {
        LoopbackHttpServer::Reply r;
        r.raw = wire;
        return ShapedReply{name, r};
    };
    // The body length in hex, as a chunk-size line needs it; a body of "N/A" gives "3".
    const std::string size = QByteArray::number(qsizetype(body.size()), 16).toStdString();
    // With "N/A", the first reply promises 100 bytes and sends 3, and the second sends one 3-byte
    // chunk but never the terminating zero-size chunk.
    return {
        raw("cut off inside its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + body),
        raw("cut off before its last chunk",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body + "\r\n"),
        // What a gzip stream of the body would start with, never finished.
        raw("compressed", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 12\r\n\r\n"
                          "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03" +
                              body.substr(0, 2)),
    };
}
