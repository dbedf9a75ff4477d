// What the online tests share: a test CA with a server certificate for 127.0.0.1, and the
// environment that points the program's hosts at a loopback server.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/LoopbackHttpServer.h"

// Made once per test binary with the openssl tool; the CA is trusted through
// CONCHIVA_EXTRA_CA_FILE for the rest of the run. False when the tool is missing.
struct TestCertificates {
    bool ok = false;
    std::string caFile;
    std::string certFile; // server certificate for IP 127.0.0.1, signed by the CA
    std::string keyFile;
};
const TestCertificates& testCertificates();
inline const char* const kNeedsOpenssl = "the openssl tool is needed to make the test certificates";

// Starts `server` on TLS with the test server certificate, which the program trusts.
bool startTrusted(LoopbackHttpServer& server);

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// How far the process's resident memory rose above its size before `work` at its highest while
// `work` ran, in KB (the kernel's peak mark is reset first where it allows that).
long peakMemoryGrowthKb(const std::function<void()>& work);

// A port on 127.0.0.1 where nothing listens (taken from a server that then stopped).
int closedLoopbackPort();

// Replies whose head never ends, each in another part: the status line, one header line, one header
// after another, a chunk-size line. The server would send 1 GB of it, only as fast as it is read.
struct ShapedReply {
    const char* name;
    LoopbackHttpServer::Reply reply;
};
std::vector<ShapedReply> endlessHeads();
// Replies that are not whole: cut off inside their length or before their last chunk, or compressed
// though no compression was asked for; each carries `body` as far as it goes.
std::vector<ShapedReply> brokenReplies(const std::string& body);
// A bound on what the server may have sent before the client gave up, far below the gigabyte it
// offered: the socket buffers of both sides and the filler it keeps ready.
inline constexpr size_t kSentBeforeGivingUp = size_t(64) << 20;

inline const std::string kServicePath = "/WebServices/interface.php";
inline const std::string kUpdatePath = "/WebServices/conchivaInterface.php";
