// The single-instance lock against lock files that other copies left or keep in the runtime folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/TestSupport.h"
#include "platform/SingleInstance.h"

namespace fs = std::filesystem;

namespace {
// A lock file that another process keeps locked, as a running copy does from the instant it made it.
class KeptLock {
public:
    explicit KeptLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~KeptLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    KeptLock(const KeptLock&) = delete;
    KeptLock& operator=(const KeptLock&) = delete;
    bool held() const { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int m_fd;
};

// A lock file of this host naming a process that does not run here, as a killed copy leaves it or as
// a running copy's file reads once rewritten.
std::string lockOfAProcessNotRunningHere() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return std::to_string(aProcessNotRunningHere()) + "\nconchiva\n" + host + "\n";
}
} // namespace

// A lock file is taken over only when no copy keeps it locked: a copy on another host in a shared
// folder, or one that has just made its file and not yet written its name, keeps its lock, and so
// does a copy whose file names a process that does not run here (the file rewritten).
TEST(SingleInstance, OnlyALockThatNoCopyKeepsIsTakenOver) {
    struct Case {
        const char* name;
        std::string content;
        int ageSeconds;
        bool keptLocked;
        SingleInstance::Outcome outcome;
        // Longer than a second for a lock that the start might take for one nobody holds and that
        // cannot be replaced: the start waits that long before it says so.
        int waitMs = 300;
    };
    const Case cases[] = {
        {"empty, left an hour ago", "", 3600, false, SingleInstance::Outcome::Obtained},
        {"of another host", kLockOfAnotherHost, 3600, false, SingleInstance::Outcome::Obtained},
        {"of another host, kept locked", kLockOfAnotherHost, 3600, true, SingleInstance::Outcome::NoAnswer},
        {"empty, kept locked", "", 3600, true, SingleInstance::Outcome::NoAnswer},
        {"empty, made this instant", "", 0, false, SingleInstance::Outcome::NoAnswer},
        {"of a process not running here", lockOfAProcessNotRunningHere(), 3600, false,
         SingleInstance::Outcome::Obtained},
        {"of a process not running here, kept locked", lockOfAProcessNotRunningHere(), 3600, true,
         SingleInstance::Outcome::NoAnswer, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateXdg xdg;
        const std::string path = xdg.runtimeDir() + "/Conchiva PC.lock";
        writeFile(path, c.content);
        // 0 keeps the date the file was made with, to the nanosecond (a date cut to the second would
        // already be up to a second old).
        if (c.ageSeconds != 0)
            dateBack(path, c.ageSeconds);
        KeptLock kept(path);
        ASSERT_TRUE(!c.keptLocked || kept.held());

        SingleInstance lock("Conchiva PC");
        EXPECT_EQ(lock.obtainOrActivate(c.waitMs), c.outcome) << lock.problem();
        EXPECT_EQ(lock.held(), c.outcome == SingleInstance::Outcome::Obtained);
        if (!lock.held()) {
            EXPECT_EQ(readFile(path), c.content) << "a lock that is not taken over stays as it was";
        }
        lock.release();
        EXPECT_FALSE(fs::exists(path + ".rmlock"));
    }
}

// A copy cut off between making its lock file and writing its name: a start an instant later waits
// for the file to have been left so a while, then takes it over.
TEST(SingleInstance, AnEmptyLockJustMadeIsTakenOverOnceItHasBeenLeftAWhile) {
    PrivateXdg xdg;
    writeFile(xdg.runtimeDir() + "/Conchiva PC.lock", "");
    SingleInstance lock("Conchiva PC");
    EXPECT_EQ(lock.obtainOrActivate(3000), SingleInstance::Outcome::Obtained) << lock.problem();
    EXPECT_TRUE(lock.problem().empty()) << lock.problem();
}
