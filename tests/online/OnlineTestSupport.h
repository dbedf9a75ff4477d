// What the online tests share: a loopback server that the program trusts, and the environment that
// points the program's hosts at it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/LoopbackHttpServer.h"
#include "common/TestCertificates.h"
#include "common/TestSupport.h"

// Starts `server` on TLS with the test server certificate; the program trusts the test CA through
// CONCHIVA_EXTRA_CA_FILE from then on, for the rest of the run.
bool startTrusted(LoopbackHttpServer& server);

// How far the process's resident memory rose above its size before `work` at its highest while
// `work` ran, in KB (the kernel's peak mark is reset first where it allows that).
long peakMemoryGrowthKb(const std::function<void()>& work);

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
