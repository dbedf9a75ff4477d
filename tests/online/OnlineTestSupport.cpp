#include "OnlineTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QByteArray>

#include "common/TestSupport.h"

namespace {

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

TestCertificates makeCertificates() {
    // Lives until the binary ends; the CA file must stay readable for every request.
    static TempDir dir;
    TestCertificates c;
    c.caFile = dir.file("ca.pem");
    c.certFile = dir.file("server.pem");
    c.keyFile = dir.file("server.key");
    const std::string d = "'" + dir.path() + "'";
    writeFile(dir.file("ext.cnf"), "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                   "extendedKeyUsage=serverAuth\nkeyUsage=digitalSignature,keyEncipherment\n");
    c.ok = run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Conchiva Test CA'"
               " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
               " -keyout " + d + "/ca.key -out " + d + "/ca.pem") &&
           run("openssl req -newkey rsa:2048 -nodes -subj '/CN=127.0.0.1' -keyout " + d + "/server.key -out " + d +
               "/server.csr") &&
           run("openssl x509 -req -days 2 -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
               "/ca.key -CAcreateserial -extfile " + d + "/ext.cnf -out " + d + "/server.pem");
    if (c.ok)
        setenv("CONCHIVA_EXTRA_CA_FILE", c.caFile.c_str(), 1);
    return c;
}

} // namespace

const TestCertificates& testCertificates() {
    static const TestCertificates certificates = makeCertificates();
    return certificates;
}

bool startTrusted(LoopbackHttpServer& server) {
    const auto& certs = testCertificates();
    return server.startTls(certs.certFile, certs.keyFile);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name.c_str())) {
        m_had = true;
        m_old = old;
    }
    setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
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

int closedLoopbackPort() {
    LoopbackHttpServer server;
    if (!server.start())
        return 1;
    const int port = server.port();
    server.stop();
    return port;
}

std::vector<ShapedReply> endlessHeads() {
    auto endless = [](const char* name, const std::string& start, const std::string& repeated) {
        LoopbackHttpServer::Reply r;
        r.raw = start;
        r.fillerPattern = repeated;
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
    const std::string size = QByteArray::number(qsizetype(body.size()), 16).toStdString();
    return {
        raw("cut off inside its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + body),
        raw("cut off before its last chunk",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body + "\r\n"),
        // What a gzip stream of the body would start with, never finished.
        raw("compressed", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 12\r\n\r\n"
                          "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03" + body.substr(0, 2)),
    };
}
