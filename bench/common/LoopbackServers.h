// Local sites for the online waits: one that takes connections and never answers, one that drops
// them at once.
#pragma once

#include <QTcpServer>

#include <string>

namespace bench {

// A silent local server: it accepts connections and never says a word, like a stalled service.
struct SilentServer {
    QTcpServer server;
    SilentServer();
    std::string host() const;
};

// A site that takes each connection and drops it at once: a handshake that fails straight away.
struct DroppingServer {
    QTcpServer server;
    DroppingServer();
    std::string host() const;
};

// Where usage statistics and update checks go when nothing is measured: a closed loopback port
// refuses at once.
inline const char* const kNowhereHost = "127.0.0.1:9";

} // namespace bench
