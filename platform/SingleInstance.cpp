#include "platform/SingleInstance.h"

#include "platform/FolderItem.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr const char* kActivate = "activate\n";
constexpr const char* kShown = "shown\n";
constexpr int kAnswerMs = 5000;

QString qPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The toolkit names files by text, and a local socket's path has room for about 100 bytes: a folder
// whose name is no UTF-8, or that lies deep, is reached through its descriptor's short name in /proc,
// which stays valid while the descriptor is open. -1 when the folder's own path serves.
int folderDescriptorFor(const std::string& folder) {
    constexpr size_t kSocketPathRoom = 100;
    const QByteArray bytes = QByteArray::fromStdString(folder);
    if (QFile::encodeName(QFile::decodeName(bytes)) == bytes && folder.size() < kSocketPathRoom)
        return -1;
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}
} // namespace

struct SingleInstance::Impl {
    ~Impl() { closeFolder(); }
    void closeFolder() {
        if (folder >= 0)
            ::close(folder);
        folder = -1;
    }

    std::string name;
    int folder = -1; // the temporary folder's descriptor while its /proc name is used
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;
    QString socketPath;

    void answer(QLocalSocket* peer, SingleInstance& owner) {
        if (!peer->canReadLine())
            return;
        const QByteArray line = peer->readLine(64);
        if (line == kActivate) {
            if (owner.onActivate)
                owner.onActivate();
            peer->write(kShown);
            peer->flush();
        }
        peer->disconnectFromServer();
    }

    void listen(SingleInstance& owner) {
        server = std::make_unique<QLocalServer>();
        server->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket file left by a copy that was killed; the lock says no copy uses it now.
        QLocalServer::removeServer(socketPath);
        if (!server->listen(socketPath)) {
            server.reset();
            return;
        }
        QObject::connect(server.get(), &QLocalServer::newConnection, [this, &owner] {
            while (QLocalSocket* peer = server->nextPendingConnection()) {
                QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, &owner, peer] { answer(peer, owner); });
                answer(peer, owner);
            }
        });
    }

    bool askToActivate() {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(200))
            return false;
        socket.write(kActivate);
        if (!socket.waitForBytesWritten(kAnswerMs))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!socket.canReadLine() && clock.elapsed() < kAnswerMs)
            if (!socket.waitForReadyRead(int(kAnswerMs - clock.elapsed())))
                break;
        return socket.canReadLine() && socket.readLine(64) == kShown;
    }
};

SingleInstance::SingleInstance(std::string name) : m_impl(std::make_unique<Impl>()) { m_impl->name = std::move(name); }

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::held() const { return m_impl->lock && m_impl->lock->isLocked(); }

void SingleInstance::release() {
    m_impl->server.reset();
    if (m_impl->lock)
        m_impl->lock->unlock();
    m_impl->lock.reset();
    m_impl->closeFolder();
}

SingleInstance::Outcome SingleInstance::obtainOrActivate(int timeoutMs) {
    if (held())
        return Outcome::Obtained;
    auto folder = SpecialFolder::Temporary();
    if (!folder)
        return Outcome::NoPlace;
    m_impl->closeFolder();
    m_impl->folder = folderDescriptorFor(folder->AbsolutePath());
    const std::string base =
        (m_impl->folder >= 0 ? "/proc/self/fd/" + std::to_string(m_impl->folder) : folder->AbsolutePath()) + "/" +
        m_impl->name;
    m_impl->socketPath = qPath(base + ".socket");
    auto lock = std::make_unique<QLockFile>(qPath(base + ".lock"));
    // Only a holder that is gone makes a lock stale, however long a copy has been running.
    lock->setStaleLockTime(0);

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (lock->tryLock(0)) {
            m_impl->lock = std::move(lock);
            m_impl->listen(*this);
            return Outcome::Obtained;
        }
        if (m_impl->askToActivate())
            return Outcome::Activated;
        // The holder may still be starting and not listen yet, or be ending and about to let go.
        if (clock.elapsed() >= timeoutMs)
            return Outcome::NoAnswer;
        QThread::msleep(50);
    }
}
