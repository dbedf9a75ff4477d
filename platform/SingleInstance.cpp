#include "platform/SingleInstance.h"

#include "platform/FolderDescriptor.h"
#include "platform/FolderItem.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
constexpr const char* kActivate = "activate\n";
constexpr const char* kShown = "shown\n";
constexpr int kAnswerMs = 5000;
// A copy writes its lock's content as it makes the file: a lock that names no running copy for
// this long is something else standing at the lock's name.
constexpr int kUnheldMs = 1000;

QString qPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The toolkit names files by text, and a local socket's whole path, "<folder>/<name>.socket", has
// room for 107 bytes: a folder whose name is no UTF-8, or whose socket path would not fit, is
// reached through its descriptor's short name in /proc.
bool needsShortName(const std::string& folder, const std::string& socketName) {
    constexpr size_t kSocketPathRoom = 107;
    const QByteArray bytes = QByteArray::fromStdString(folder);
    return QFile::encodeName(QFile::decodeName(bytes)) != bytes ||
           folder.size() + 1 + socketName.size() > kSocketPathRoom;
}

// Why no lock file could be made in `folder`, in the system's words where it has them.
std::string whyNoLock(const std::string& folder, QLockFile::LockError error) {
    if (::access(folder.c_str(), W_OK) != 0)
        return std::strerror(errno);
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) == 0 && space.f_bavail == 0)
        return std::strerror(ENOSPC);
    return error == QLockFile::PermissionError ? "permission denied" : "the lock file could not be written";
}

// Whether the lock names a copy that runs now. A lock of another machine (a shared folder) counts
// as running: nothing here can tell.
bool holderRunning(const QLockFile& lock) {
    qint64 pid = 0;
    QString host, program;
    if (!lock.getLockInfo(&pid, &host, &program))
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}
} // namespace

struct SingleInstance::Impl {
    std::string name;
    FolderDescriptor folder; // the temporary folder, held while its /proc name is used
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;
    QString socketPath;
    std::string shownSocketPath; // the socket's path in the folder's own name, for messages
    std::string problem;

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
            problem = "no single-instance listener at " + shownSocketPath + ": " +
                      QFile::encodeName(server->errorString()).toStdString() +
                      "; a later start cannot bring this copy to the front";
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

const std::string& SingleInstance::problem() const { return m_impl->problem; }

void SingleInstance::release() {
    m_impl->server.reset();
    if (m_impl->lock)
        m_impl->lock->unlock();
    m_impl->lock.reset();
    m_impl->folder.close();
}

SingleInstance::Outcome SingleInstance::obtainOrActivate(int timeoutMs) {
    if (held())
        return Outcome::Obtained;
    m_impl->problem.clear();
    auto folder = SpecialFolder::Temporary();
    if (!folder)
        return Outcome::NoPlace;
    const std::string shownBase = folder->AbsolutePath() + "/" + m_impl->name;
    m_impl->folder.close();
    if (needsShortName(folder->AbsolutePath(), m_impl->name + ".socket"))
        m_impl->folder.open(folder->AbsolutePath());
    const std::string base =
        (m_impl->folder.isOpen() ? m_impl->folder.path() : folder->AbsolutePath()) + "/" + m_impl->name;
    m_impl->socketPath = qPath(base + ".socket");
    m_impl->shownSocketPath = shownBase + ".socket";
    auto lock = std::make_unique<QLockFile>(qPath(base + ".lock"));
    // Only a holder that is gone makes a lock stale, however long a copy has been running.
    lock->setStaleLockTime(0);
    const auto noLock = [&](const std::string& cause) {
        m_impl->problem = "no single-instance lock can be made in " + folder->AbsolutePath() + ": " + cause;
        m_impl->folder.close();
        return Outcome::NoLock;
    };

    QElapsedTimer clock, unheld;
    clock.start();
    for (;;) {
        if (lock->tryLock(0)) {
            m_impl->lock = std::move(lock);
            m_impl->listen(*this);
            return Outcome::Obtained;
        }
        // A read-only or full folder: no copy can hold a lock there, this one included.
        if (lock->error() != QLockFile::LockFailedError)
            return noLock(whyNoLock(folder->AbsolutePath(), lock->error()));
        if (m_impl->askToActivate())
            return Outcome::Activated;
        // A lock of a copy that ended, which this folder does not let go, or no lock at all.
        if (holderRunning(*lock))
            unheld.invalidate();
        else if (!unheld.isValid())
            unheld.start();
        else if (unheld.elapsed() >= kUnheldMs)
            return noLock(m_impl->name + ".lock is held by no running copy and cannot be replaced");
        // The holder may still be starting and not listen yet, or be ending and about to let go.
        if (clock.elapsed() >= timeoutMs)
            return Outcome::NoAnswer;
        QThread::msleep(50);
    }
}
