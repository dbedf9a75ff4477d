#include "LoopbackServers.h"

#include <QTcpSocket>

namespace bench {

SilentServer::SilentServer() {
    server.listen(QHostAddress::LocalHost, 0);
    // Each connection taken is the server's child: it stays open, never read, until the server goes.
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
        while (server.nextPendingConnection()) {
        }
    });
}

std::string SilentServer::host() const { return "127.0.0.1:" + std::to_string(server.serverPort()); }

DroppingServer::DroppingServer() {
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
        while (auto* s = server.nextPendingConnection()) {
            s->abort();
            s->deleteLater();
        }
    });
}

std::string DroppingServer::host() const { return "127.0.0.1:" + std::to_string(server.serverPort()); }

} // namespace bench
