// What the online tests share: a loopback server that the program trusts, and the environment that
// points the program's hosts at it.
#pragma once

#include <functional>
#include <string>

#include "common/LoopbackHttpServer.h"
#include "common/TestCertificates.h"
#include "common/TestSupport.h"

// Starts `server` on TLS with the test server certificate; the program trusts the test CA through
// CONCHIVA_EXTRA_CA_FILE from then on, for the rest of the run.
bool startTrusted(LoopbackHttpServer& server);

// How far the process's resident memory rose above its size before `work` at its highest while
// `work` ran, in KB (the kernel's peak mark is reset first where it allows that).
long peakMemoryGrowthKb(const std::function<void()>& work);

inline const std::string kServicePath = "/WebServices/interface.php";
inline const std::string kUpdatePath = "/WebServices/conchivaInterface.php";
