#include "platform/SingleInstance.h"

#include "platform/FolderDescriptor.h"
#include "platform/FolderItem.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr const char* kActivate = "activate\n";
constexpr const char* kShown = "shown\n";
constexpr int kAnswerMs = 5000;
// A copy makes its lock file and then locks it and writes its name: a file that names no process
// may be one made an instant ago. Left so for this long, it is no copy's that is still starting.
constexpr int kUnheldMs = 1000;

QString qPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The toolkit names files by text, and keeps room in a local socket's address for a NUL before the
// path as well as after it, so a socket's whole path, "<folder>/<name>.socket", has two bytes less
// than the address holds: a folder whose name is no UTF-8, or whose socket path would not fit, is
// reached through its descriptor's short name in /proc.
bool needsShortName(const std::string& folder, const std::string& socketName) {
    constexpr size_t kSocketPathRoom = sizeof(sockaddr_un::sun_path) - 2;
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

// What a lock file says of the copy that made it, in the toolkit's lines: process, program, host
// name, and (from newer toolkits) the machine's identity and the boot's.
struct LockNames {
    qint64 pid = 0; // 0 when the file names no process: empty, cut short, or no lock's
    QByteArray host, machineId;
};

LockNames readLock(int fd) {
    char bytes[4096];
    const ssize_t size = ::pread(fd, bytes, sizeof bytes, 0);
    const QList<QByteArray> lines = QByteArray(bytes, std::max<ssize_t>(size, 0)).split('\n');
    LockNames names;
    bool ok = false;
    names.pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || names.pid <= 0)
        return {};
    names.host = lines.value(2).trimmed();
    names.machineId = lines.value(3).trimmed();
    return names;
}

// Whether the lock is of a copy on this machine, as the toolkit judges it: by the machine's
// identity where the file gives it, else by the host name.
bool namesThisMachine(const LockNames& names) {
    const QByteArray ours = QSysInfo::machineUniqueId();
    if (!names.machineId.isEmpty() && !ours.isEmpty())
        return names.machineId == ours;
    return names.host.isEmpty() || names.host == QSysInfo::machineHostName().toUtf8();
}

qint64 ageMs(const timespec& then) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
}

// Whom the lock file open at `fd` names as its holder.
enum class Holder {
    OfThisMachine, // a process of this machine, which tells whether it runs
    Elsewhere,     // a copy on another machine, or under another host name
    Starting,      // no one, in a file made an instant ago: a copy about to lock it and write its name
    Nobody,        // no one, in a file left so for a while
};

Holder holderOf(int fd, qint64& pid) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Holder::Nobody;
    const LockNames names = readLock(fd);
    pid = names.pid;
    if (names.pid > 0)
        return namesThisMachine(names) ? Holder::OfThisMachine : Holder::Elsewhere;
    // A date ahead of the clock tells nothing of the file's age.
    const qint64 age = ageMs(st.st_mtim);
    return age >= 0 && age < kUnheldMs ? Holder::Starting : Holder::Nobody;
}

// Whether a running copy holds the lock file at `path`. Every holder keeps the file locked from
// before it writes its name until it lets go, which a folder shared between machines carries across:
// a file that someone keeps locked is held, whatever process it names. One that nobody keeps locked
// is held by a running process of this machine that it names (where the file system keeps no such
// lock), or by a copy that made it an instant ago. Where the file's lock cannot be tested, it counts
// as held.
bool holderRunning(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    qint64 pid = 0;
    bool running = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    if (!running) {
        switch (holderOf(fd, pid)) {
        case Holder::OfThisMachine:
            running = ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
            break;
        case Holder::Starting:
            running = true;
            break;
        case Holder::Elsewhere:
        case Holder::Nobody:
            break;
        }
    }
    ::close(fd);
    return running;
}

// What stands at the lock's name when it is no regular file ("not a regular file but a named pipe"),
// looked at without opening it or following a link: the toolkit would open a pipe there and wait
// for a writer for good. Empty for a file, and where nothing is.
std::string notALockFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return S_ISLNK(st.st_mode) ? "not a regular file but a symbolic link" : FolderItem(path).WhyNotARegularFile();
}

// Removes a lock file that no copy holds and that names no process of this machine (one that does
// is the toolkit's to judge, by its process), as the toolkit removes a killed copy's: one start at a
// time, and the file locked while it goes, so that no copy can take it meanwhile.
bool takeOverUnheld(const QString& lockPath) {
    QLockFile removing(lockPath + ".rmlock");
    if (!removing.tryLock(0))
        return false;
    const QByteArray path = QFile::encodeName(lockPath);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const auto unheld = [fd] {
        qint64 pid = 0;
        const Holder holder = holderOf(fd, pid);
        return holder == Holder::Elsewhere || holder == Holder::Nobody;
    };
    struct stat st {};
    const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && unheld() &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && unheld() && ::unlink(path.constData()) == 0;
    ::close(fd);
    return removed;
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
        // Nothing but a regular file is handed to the toolkit. Whatever else stands at the lock's
        // name, no copy can hold the lock while it does: a copy that answers was there before it.
        if (const std::string what = notALockFile(base + ".lock"); !what.empty()) {
            if (m_impl->askToActivate())
                return Outcome::Activated;
            m_impl->problem = shownBase + ".lock is " + what +
                              ": no copy can hold the single-instance lock while it stands there, and no running "
                              "copy answered; move it away and start again";
            m_impl->folder.close();
            return Outcome::NotALockFile;
        }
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
        // No copy answered. A lock that none holds is taken over: one cut off before it wrote its
        // name, or one of another host name in this folder (a container started again under a new
        // name). What is left is a lock that this folder does not let go, or no lock at all.
        if (holderRunning(QFile::encodeName(lock->fileName())))
            unheld.invalidate();
        else if (takeOverUnheld(lock->fileName()))
            continue;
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
