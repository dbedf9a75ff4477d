// The real program as the desktop treats it: started twice, killed, sent the signals of a log-out or
// a terminal, started with its standard error closed or piped into a program that ended, and run by
// a user who did not build it. Each copy runs with private XDG folders and the statistics go to a
// closed loopback port unless a test says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/TestSupport.h"
#include "e2e/ProgramRun.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

namespace fs = std::filesystem;

namespace {

const std::string kBundle = CONCHIVA_BUNDLE_DIR;

// The runs in "stat.dat", read with the bundle's key; none when it cannot be read.
std::optional<std::vector<StoredRun>> runsIn(const std::string& perUser) {
    return storedRuns(perUser + "/stat.dat", bundleKey());
}

// This run's start is stored once the main window shows; runs of earlier starts may stand before it.
bool aRunIsOpen(const std::string& perUser) {
    auto runs = runsIn(perUser);
    return runs && std::count_if(runs->begin(), runs->end(), [](const StoredRun& r) { return r.stop.empty(); }) == 1;
}

bool aRunIsFinished(const std::string& perUser) {
    auto runs = runsIn(perUser);
    return runs && std::any_of(runs->begin(), runs->end(), [](const StoredRun& r) { return !r.stop.empty(); });
}

// Asks the copy listening in `runtimeDir` to come to the front, as a second start does; true when
// it answered that it did.
bool askToComeToTheFront(const std::string& runtimeDir) {
    const std::string path = runtimeDir + "/Conchiva PC.socket";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, "activate\n", 9) == 9) {
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        while (answer.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0 && ::read(fd, &c, 1) == 1)
            answer += c;
    }
    ::close(fd);
    return answer == "shown\n";
}

// A loopback server that takes connections and never answers: the statistics send waits for it.
class SilentServer {
public:
    SilentServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 16) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool listening() const { return m_port != 0; }
    std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

Program::Options withEnv(std::vector<std::string> env) {
    Program::Options options;
    options.env = std::move(env);
    return options;
}

class Session : public ::testing::Test {
protected:
    std::string perUser() const { return xdg.dataHome() + "/Conchiva PC"; }
    std::string scratch() const { return xdg.runtimeDir() + "/Conchiva PC"; }
    std::string log(const std::string& name) const { return xdg.root().file(name + ".log"); }

    PrivateXdg xdg;
};

} // namespace

// A second start brings the running copy to the front and ends; the first goes on, and its quit
// removes only what is its own.
TEST_F(Session, ASecondStartBringsTheFirstToTheFrontAndEnds) {
    Program first(log("first"), {});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitFor([&] { return aRunIsOpen(perUser()); })) << first.log();

    Program second(log("second"), {});
    const auto status = second.waitForExit();
    EXPECT_TRUE(exitedWith(status, 0)) << second.log();
    EXPECT_NE(second.log().find("its window was brought to the front"), std::string::npos) << second.log();
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(fs::is_directory(scratch()));
    EXPECT_TRUE(aRunIsOpen(perUser())) << "the second start stored no run of its own";

    first.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(first.waitForExit(), 0)) << first.log();
    EXPECT_FALSE(fs::exists(scratch()));
    EXPECT_TRUE(fs::is_empty(xdg.runtimeDir())) << "lock and socket go with the copy that held them";
}

// A copy that was killed leaves its lock and socket behind; the next start takes them over.
TEST_F(Session, AKilledCopysLockIsTakenOver) {
    {
        Program killed(log("killed"), {});
        ASSERT_TRUE(waitFor([&] { return aRunIsOpen(perUser()); })) << killed.log();
        killed.signal(SIGKILL);
        ASSERT_TRUE(killed.waitForExit());
    }
    ASSERT_TRUE(fs::exists(xdg.runtimeDir() + "/Conchiva PC.lock"));

    Program next(log("next"), withEnv({"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"}));
    EXPECT_TRUE(exitedWith(next.waitForExit(), 0)) << next.log();
    EXPECT_EQ(next.log().find("already running"), std::string::npos) << next.log();
    auto runs = runsIn(perUser());
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->size(), 1u) << "the killed run is dropped, the new one is stored";
    EXPECT_FALSE((*runs)[0].stop.empty());
}

namespace {
// Lock files as copies leave them behind, dated an hour back: one cut off between making the file and
// writing its name, and one of a copy on another host.
struct LeftLock {
    const char* name;
    std::string content;
};
const std::vector<LeftLock> kLeftLocks = {
    {"empty", ""},
    {"another host", kLockOfAnotherHost},
};

void leaveLock(const std::string& runtime, const std::string& content) {
    const std::string path = runtime + "/Conchiva PC.lock";
    writeFile(path, content);
    dateBack(path, 3600);
}
} // namespace

// A lock that no running copy holds is taken over as a killed copy's is: the start runs with the
// lock, a second start brings it to the front and ends, and the scratch folder stays the first's.
TEST_F(Session, ALockThatNoCopyHoldsIsTakenOver) {
    for (const LeftLock& left : kLeftLocks) {
        SCOPED_TRACE(left.name);
        PrivateXdg own;
        const std::string scratch = own.runtimeDir() + "/Conchiva PC";
        leaveLock(own.runtimeDir(), left.content);

        Program first(own.root().file("first.log"), {});
        ASSERT_TRUE(waitFor([&] { return fs::exists(scratch) || !first.running(); })) << first.log();
        ASSERT_TRUE(first.running()) << first.log();
        EXPECT_EQ(first.log().find("conchiva:"), std::string::npos) << first.log();

        // A second start that ran as a copy of its own would close its window and remove the scratch
        // folder with it.
        Program second(own.root().file("second.log"), withEnv({"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"}));
        EXPECT_TRUE(exitedWith(second.waitForExit(), 0)) << second.log();
        EXPECT_NE(second.log().find("its window was brought to the front"), std::string::npos) << second.log();
        EXPECT_TRUE(first.running());
        EXPECT_TRUE(fs::is_directory(scratch)) << "the first copy's scratch folder is its own";

        first.signal(SIGTERM);
        EXPECT_TRUE(exitedWith(first.waitForExit(), 0)) << first.log();
        EXPECT_TRUE(fs::is_empty(own.runtimeDir())) << "nothing of the old lock or its taking over is left";
    }
}

// Two starts at once finding such a lock: one takes it over and runs, the other brings it to the
// front and ends.
TEST_F(Session, TwoStartsRacingForALockThatNoCopyHoldsEndWithOneCopy) {
    for (const LeftLock& left : kLeftLocks) {
        SCOPED_TRACE(left.name);
        PrivateXdg own;
        leaveLock(own.runtimeDir(), left.content);
        const Program::Options options = withEnv({"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"});
        Program a(own.root().file("a.log"), options);
        Program b(own.root().file("b.log"), options);
        EXPECT_TRUE(exitedWith(a.waitForExit(), 0)) << a.log();
        EXPECT_TRUE(exitedWith(b.waitForExit(), 0)) << b.log();
        const bool aCameForward = b.log().find("its window was brought to the front") != std::string::npos;
        const bool bCameForward = a.log().find("its window was brought to the front") != std::string::npos;
        EXPECT_NE(aCameForward, bCameForward) << "a:\n" << a.log() << "b:\n" << b.log();
        auto runs = runsIn(own.dataHome() + "/Conchiva PC");
        ASSERT_TRUE(runs);
        EXPECT_EQ(runs->size(), 1u) << "one copy ran";
        EXPECT_TRUE(fs::is_empty(own.runtimeDir()));
    }
}

namespace {
// Something other than a lock file at the lock's name, as a broken clean-up or another program can
// leave it, and how the line names it.
struct NotALock {
    const char* kind;
    std::function<void(const std::string& path)> make;
};
const std::vector<NotALock> kNotALock = {
    {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    {"a folder", [](const std::string& path) { fs::create_directories(path + "/kept"); }},
    {"a socket",
     [](const std::string& path) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(path.size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, path.c_str());
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
     }},
    {"a symbolic link", [](const std::string& path) { fs::create_symlink("nowhere", path); }},
};
} // namespace

// Something other than a lock file at the lock's name never holds a start up and never lets a second
// copy run: with no copy running, the start says in one line what stands there and ends, before it
// makes any folder or window; with a copy running (whose lock file went and the item took its name),
// a second start brings that copy to the front and ends.
TEST_F(Session, SomethingOtherThanAFileAtTheLocksNameNeverHoldsUpAStartNorMakesASecondCopy) {
    for (const NotALock& item : kNotALock) {
        SCOPED_TRACE(item.kind);
        PrivateXdg own;
        const std::string lock = own.runtimeDir() + "/Conchiva PC.lock";
        const std::string perUser = own.dataHome() + "/Conchiva PC";
        ASSERT_NO_FATAL_FAILURE(item.make(lock));

        Program alone(own.root().file("alone.log"), withEnv({"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"}));
        EXPECT_TRUE(exitedWith(alone.waitForExit(30000), 0)) << "held up: " << alone.log();
        const std::string said = alone.log();
        EXPECT_NE(said.find("conchiva: " + lock + " is not a regular file but " + item.kind), std::string::npos)
            << said;
        const auto saidLines = lines(said);
        EXPECT_EQ(std::count_if(saidLines.begin(), saidLines.end(),
                                [](const std::string& line) { return line.rfind("conchiva:", 0) == 0; }),
                  1)
            << said;
        EXPECT_FALSE(fs::exists(perUser)) << "the start ended before the user's files";
        EXPECT_FALSE(fs::exists(own.runtimeDir() + "/Conchiva PC")) << "and before its scratch folder";
        EXPECT_TRUE(fs::exists(fs::symlink_status(lock))) << "the item stays";

        fs::remove_all(lock);
        Program first(own.root().file("first.log"), {});
        ASSERT_TRUE(waitFor([&] { return aRunIsOpen(perUser) || !first.running(); })) << first.log();
        ASSERT_TRUE(fs::remove(lock));
        ASSERT_NO_FATAL_FAILURE(item.make(lock));
        Program second(own.root().file("second.log"), withEnv({"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"}));
        EXPECT_TRUE(exitedWith(second.waitForExit(30000), 0)) << "held up: " << second.log();
        EXPECT_NE(second.log().find("its window was brought to the front"), std::string::npos) << second.log();
        EXPECT_TRUE(first.running());
        EXPECT_TRUE(aRunIsOpen(perUser)) << "the second start stored no run of its own";
        first.signal(SIGTERM);
        EXPECT_TRUE(exitedWith(first.waitForExit(), 0)) << first.log();
        fs::remove_all(lock);
    }
}

// A running copy keeps its lock file locked from the instant it made it: a start that finds the file
// locked leaves it to that copy, whatever process the file names and whether or not the copy answers.
// Rewritten in place to name a process not running here, with the copy's socket gone, the lock ends
// a second start as another host's held lock does, and the running copy goes on alone.
TEST_F(Session, ALockThatARunningCopyKeepsLockedIsHeldWhateverProcessItNames) {
    Program first(log("first"), {});
    ASSERT_TRUE(waitFor([&] { return aRunIsOpen(perUser()) || !first.running(); })) << first.log();
    const std::string lock = xdg.runtimeDir() + "/Conchiva PC.lock";
    const std::string named = readFile(lock);
    ASSERT_NE(named.find('\n'), std::string::npos) << named;
    writeFile(lock, std::to_string(aProcessNotRunningHere()) + named.substr(named.find('\n')));
    ASSERT_TRUE(fs::remove(xdg.runtimeDir() + "/Conchiva PC.socket"));

    Program second(log("second"), withEnv({"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"}));
    EXPECT_TRUE(exitedWith(second.waitForExit(), 0)) << second.log();
    EXPECT_NE(second.log().find("conchiva: another copy holds the lock and does not answer"), std::string::npos)
        << second.log();
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(aRunIsOpen(perUser())) << "the second start stored no run of its own";
    EXPECT_FALSE(aRunIsFinished(perUser()));
    first.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(first.waitForExit(), 0)) << first.log();
}

// Log-out, kill and Ctrl+C quit through the main window's Close: the run is stored and the scratch
// folder removed.
TEST_F(Session, EachQuitSignalGoesThroughTheClose) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Program program(log(std::string("signal-") + std::to_string(sig)), {});
        ASSERT_TRUE(waitFor([&] { return aRunIsOpen(perUser()); })) << program.log();
        ASSERT_TRUE(fs::is_directory(scratch()));
        program.signal(sig);
        EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();
        EXPECT_TRUE(aRunIsFinished(perUser()));
        EXPECT_FALSE(fs::exists(scratch()));
    }
}

// The Close waits for a statistics server that takes the connection and never answers; a second
// signal then ends the program at once, as the user asked twice.
TEST_F(Session, ASecondSignalDuringTheCloseEndsAtOnce) {
    SilentServer server;
    ASSERT_TRUE(server.listening());
    const std::string silent = server.hostAndPort();

    Program program(log("twice"), withEnv({"CONCHIVA_WEB_HOST=" + silent, "CONCHIVA_SECURE_HOST=" + silent}));
    ASSERT_TRUE(waitFor([&] { return aRunIsOpen(perUser()); })) << program.log();
    program.signal(SIGTERM);
    // The end of the run is stored before the send that now waits for the server.
    ASSERT_TRUE(waitFor([&] { return aRunIsFinished(perUser()); }));
    program.signal(SIGTERM);
    const auto status = program.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << program.log();
}

// Once its windows are gone a quitting copy only sends its statistics, unseen: a start meanwhile is
// the user's new session and gets a window of its own instead of a call to the hidden one.
TEST_F(Session, AStartWhileTheLastCopySendsItsStatisticsUnseenGetsItsOwnWindow) {
    SilentServer server;
    ASSERT_TRUE(server.listening());
    const std::string silent = server.hostAndPort();

    Program quitting(log("quitting"), withEnv({"CONCHIVA_WEB_HOST=" + silent, "CONCHIVA_SECURE_HOST=" + silent}));
    ASSERT_TRUE(waitFor([&] { return aRunIsOpen(perUser()); })) << quitting.log();
    quitting.signal(SIGTERM);
    ASSERT_TRUE(waitFor([&] { return aRunIsFinished(perUser()) && !fs::exists(scratch()); }));
    ASSERT_TRUE(quitting.running()) << "the send waits for the silent server";

    Program next(log("next"), withEnv({"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"}));
    EXPECT_TRUE(exitedWith(next.waitForExit(), 0)) << next.log();
    EXPECT_EQ(next.log().find("already running"), std::string::npos) << next.log();
    EXPECT_EQ(next.log().find("does not answer"), std::string::npos) << next.log();
    auto runs = runsIn(perUser());
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs->size(), 2u) << "both runs are stored, neither deleted by the other";
    quitting.signal(SIGKILL);
    quitting.waitForExit();
}

// Standard error closed, or a pipe whose reader is gone: writing there never ends the program, and
// nothing meant for it lands in the user's files.
TEST_F(Session, AClosedOrBrokenStandardErrorNeverEndsTheProgram) {
    for (auto mode : {Program::Stderr::Closed, Program::Stderr::BrokenPipe}) {
        SCOPED_TRACE(mode == Program::Stderr::Closed ? "closed" : "broken pipe");
        Program::Options options;
        options.env = {"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"};
        options.stderrMode = mode;
        Program program(log("stderr"), options);
        EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();
        EXPECT_TRUE(aRunIsFinished(perUser()));
        SQLDatabase notes;
        notes.DatabaseFile = std::make_shared<FolderItem>(perUser() + "/notes.db");
        notes.EncryptionKey = bundleKey();
        EXPECT_TRUE(notes.Connect() && notes.Select("SELECT value FROM notes", {}));
    }
}

// The user's files are private from their creation: while the first run goes on, not only after.
TEST_F(Session, UserFilesArePrivateFromTheFirstRun) {
    Program program(log("modes"), {});
    ASSERT_TRUE(waitFor([&] { return aRunIsOpen(perUser()); })) << program.log();
    EXPECT_EQ(fileMode(perUser(), 07777), 0700u);
    for (const char* name : {"notes.db", "stat.dat", "currlang.dat"})
        EXPECT_EQ(fileMode(perUser() + "/" + name, 07777), 0600u) << name;
    program.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();
}

// A run without its key (an unreadable settings file) once wrote the notes and the statistics as
// plain SQLite: the next start encrypts both in place and keeps their content.
TEST_F(Session, PlainNotesAndStatisticsAreEncryptedInPlace) {
    fs::create_directories(perUser());
    {
        SQLDatabase notes;
        notes.DatabaseFile = std::make_shared<FolderItem>(perUser() + "/notes.db");
        ASSERT_TRUE(notes.CreateDatabaseFile());
        ASSERT_TRUE(notes.Execute("CREATE TABLE notes (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, item_type text, "
                                  "item_id integer, value text)",
                                  {}));
        ASSERT_TRUE(
            notes.Execute("INSERT INTO notes (item_type, item_id, value) VALUES ('Points', 3, 'plain note')", {}));
        SQLDatabase stats;
        stats.DatabaseFile = std::make_shared<FolderItem>(perUser() + "/stat.dat");
        ASSERT_TRUE(stats.CreateDatabaseFile());
        ASSERT_TRUE(stats.Execute(
            "CREATE TABLE stats (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, start text, stop text)", {}));
        ASSERT_TRUE(stats.Execute("INSERT INTO stats (start, stop) VALUES ('100', '200')", {}));
    }
    ASSERT_TRUE(SQLDatabase::IsPlainFile(FolderItem(perUser() + "/notes.db")));

    Program program(log("plain"), withEnv({"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"}));
    EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();

    for (const char* name : {"notes.db", "stat.dat"})
        EXPECT_FALSE(SQLDatabase::IsPlainFile(FolderItem(perUser() + "/" + name))) << name;
    SQLDatabase notes;
    notes.DatabaseFile = std::make_shared<FolderItem>(perUser() + "/notes.db");
    notes.EncryptionKey = bundleKey();
    ASSERT_TRUE(notes.Connect());
    auto rs = notes.Select("SELECT value FROM notes WHERE item_type = 'Points' AND item_id = 3", {});
    ASSERT_TRUE(rs && !rs->IsEOF());
    EXPECT_EQ(rs->Field("value")->StringValue(), "plain note");
    auto runs = runsIn(perUser());
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs->front(), (StoredRun{"100", "200"}));
}

namespace {
// A copy of the bundle with the modes it was built with, in a folder anyone may enter.
std::string copyBundle(const TempDir& dir) {
    const std::string copy = dir.file("bundle");
    fs::copy(kBundle, copy, fs::copy_options::recursive);
    ::chmod(dir.path().c_str(), 0755);
    return copy;
}
} // namespace

// Without a readable key the program says so in a message and ends, and makes no user file. It
// keeps listening while the message is up: asked to come to the front it answers, and a signal
// closes the message and ends it.
TEST_F(Session, WithoutItsKeyItSaysSoAndMakesNoUserFile) {
    TempDir dir;
    const std::string bundle = copyBundle(dir);
    // A settings file that cannot be read as a file, whoever runs the program.
    fs::remove(bundle + "/Resources/conchiva.conf");
    fs::create_directory(bundle + "/Resources/conchiva.conf");
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> env;
    };
    for (const Case& c : {Case{"empty key", CONCHIVA_PROGRAM, {"CONCHIVA_DB_KEY="}},
                          Case{"unreadable settings", bundle + "/bin/conchiva", {}}}) {
        SCOPED_TRACE(c.name);
        Program::Options options;
        options.env = c.env;
        options.program = c.program;
        Program program(log("nokey"), options);
        ASSERT_TRUE(waitFor([&] { return askToComeToTheFront(xdg.runtimeDir()); })) << program.log();
        EXPECT_TRUE(program.running());
        program.signal(SIGTERM);
        EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();
        EXPECT_FALSE(fs::exists(perUser())) << "no user file without the key";
        EXPECT_FALSE(fs::exists(scratch()));
        // The cause in one line on standard error, for a report.
        EXPECT_NE(program.log().find("conchiva: no database key"), std::string::npos) << program.log();
    }
}

// A bundle built by root, run by another user: it reads its settings and content, and that user's
// notes are encrypted and private.
TEST_F(Session, ABundleBuiltByRootRunsForAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start the program as another user";
    TempDir dir;
    const std::string bundle = copyBundle(dir);
    const uid_t nobody = 65534;
    for (const auto& entry : fs::recursive_directory_iterator(xdg.root().path()))
        ::lchown(entry.path().c_str(), nobody, nobody);
    ::chown(xdg.root().path().c_str(), nobody, nobody);

    Program::Options options;
    options.env = {"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1", "HOME=" + xdg.root().path(),
                   "XDG_CACHE_HOME=" + xdg.root().file("cache")};
    options.program = bundle + "/bin/conchiva";
    options.asUser = nobody;
    Program program(log("other-user"), options);
    EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();

    for (const char* name : {"notes.db", "stat.dat", "currlang.dat"}) {
        struct stat st {};
        ASSERT_EQ(::stat((perUser() + "/" + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_uid, nobody) << name;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
    EXPECT_FALSE(SQLDatabase::IsPlainFile(FolderItem(perUser() + "/notes.db")));
    EXPECT_TRUE(aRunIsFinished(perUser()));
    EXPECT_EQ(program.log().find("SORRY__"), std::string::npos) << program.log();
}

// A quit at any moment of the start-up goes through the main window's Close, as a quit from the
// main window does: a signal while the splash screen shows (it shows for two seconds once the
// scratch folder is made) stores the run, removes the scratch folder and lets go of the lock.
TEST_F(Session, AQuitDuringTheSplashScreenGoesThroughTheClose) {
    for (int afterMs : {0, 300, 800, 1400}) {
        SCOPED_TRACE("TERM " + std::to_string(afterMs) + " ms after the scratch folder was made");
        PrivateXdg own;
        const std::string perUser = own.dataHome() + "/Conchiva PC";
        Program program(own.root().file("splash.log"), {});
        ASSERT_TRUE(waitFor([&] { return fs::exists(own.runtimeDir() + "/Conchiva PC"); }, 60000)) << program.log();
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        program.signal(SIGTERM);
        EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();
        EXPECT_TRUE(fs::is_empty(own.runtimeDir())) << "scratch folder, lock and socket go";
        auto runs = runsIn(perUser);
        ASSERT_TRUE(runs) << program.log();
        ASSERT_EQ(runs->size(), 1u);
        EXPECT_FALSE((*runs)[0].start.empty());
        EXPECT_FALSE((*runs)[0].stop.empty());
    }
}

namespace {
// Runs the program in a mount namespace of its own, as the same user, once `setUp` (shell commands
// run there, the runtime folder as $0) succeeded; none when this system makes no such namespace.
std::optional<std::vector<std::string>> inMountNamespace(const std::string& setUp) {
    if (std::system("unshare -U --map-current-user -m true >/dev/null 2>&1") != 0)
        return std::nullopt;
    return std::vector<std::string>{"/usr/bin/unshare", "-U", "--map-current-user",      "-m",
                                    "/bin/sh",          "-c", setUp + " && exec \"$1\"", "runtime"};
}
} // namespace

// A runtime folder where no lock can be made is no copy holding it: the program says so in one line
// naming the folder and the cause, shows its window and ends as it should. A socket it cannot
// listen on is said the same way.
TEST_F(Session, ARuntimeFolderWithoutRoomForTheLockIsSaidAndTheProgramGoesOn) {
    struct Case {
        const char* name;
        std::function<void(const std::string& runtime)> prepare;
        std::string mountSetUp; // in a mount namespace of its own; $0 is the runtime folder
        std::string said;
    };
    const std::vector<Case> cases = {
        {"read-only", nullptr, "mount -o bind,ro \"$0\" \"$0\"", "Read-only file system"},
        {"full", nullptr, "mount -t tmpfs -o size=4k,mode=0700 tmpfs \"$0\" && head -c 4096 /dev/zero > \"$0/filler\"",
         "No space left on device"},
        {"a folder at the socket's name",
         [](const std::string& runtime) { fs::create_directories(runtime + "/Conchiva PC.socket/kept"); }, "",
         "no single-instance listener at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateXdg own;
        const std::string runtime = own.runtimeDir();
        Program::Options options;
        options.env = {"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1", "CONCHIVA_MESSAGE_LOG=" + own.root().file("messages")};
        if (c.prepare)
            c.prepare(runtime);
        if (!c.mountSetUp.empty()) {
            auto wrapper = inMountNamespace(c.mountSetUp);
            if (!wrapper) {
                ADD_FAILURE() << "this system makes no user and mount namespace (unshare -U -m), where the "
                                 "test makes a read-only or full folder";
                continue;
            }
            // The namespace's folder argument comes first, then the program.
            options.wrapper = *wrapper;
            options.wrapper.back() = runtime;
        }
        Program program(own.root().file("program.log"), options);
        EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();
        const std::string said = program.log();
        EXPECT_NE(said.find("conchiva: no single-instance "), std::string::npos) << said;
        EXPECT_NE(said.find(runtime), std::string::npos) << "the folder is named: " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("does not answer"), std::string::npos) << said;
        EXPECT_TRUE(aRunIsFinished(own.dataHome() + "/Conchiva PC")) << "the main window showed and closed";
    }
}

// A runtime folder whose socket path lies around the longest one the system takes, or beyond it: the
// first copy is reached all the same, and a second start brings it to the front.
TEST_F(Session, ALongRuntimeFolderStillBringsTheFirstCopyToTheFront) {
    TempDir dir;
    // With "/Conchiva PC.socket" the socket paths are 105 to 109 bytes, and 114.
    for (size_t length : {86, 87, 88, 89, 90, 95}) {
        SCOPED_TRACE("runtime folder of " + std::to_string(length) + " bytes");
        const std::string runtime = dir.path() + "/" + std::string(length - dir.path().size() - 1, 'r');
        ASSERT_EQ(runtime.size(), length);
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        const Program::Options options = withEnv({"XDG_RUNTIME_DIR=" + runtime});

        Program first(log("first"), options);
        ASSERT_TRUE(waitFor([&] { return fs::exists(runtime + "/Conchiva PC") || !first.running(); })) << first.log();
        Program second(log("second"), options);
        EXPECT_TRUE(exitedWith(second.waitForExit(), 0)) << second.log();
        EXPECT_NE(second.log().find("its window was brought to the front"), std::string::npos) << second.log();
        EXPECT_TRUE(first.running());
        first.signal(SIGTERM);
        EXPECT_TRUE(exitedWith(first.waitForExit(), 0)) << first.log();
        EXPECT_EQ(first.log().find("conchiva:"), std::string::npos) << first.log();
        EXPECT_TRUE(fs::is_empty(runtime));
        fs::remove(runtime);
        fs::remove(log("first"));
        fs::remove(log("second"));
    }
}

// Started as root without the web engine's sandbox switch, as a container's user starts the program:
// the web view runs without its sandbox, which one line says, and the program shows its window.
TEST_F(Session, StartedAsRootWithoutTheSandboxSwitchItRunsAndSaysSo) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root; as another user the web view keeps its sandbox and nothing changes";
    Program::Options options = withEnv({"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"});
    options.unset = {"QTWEBENGINE_DISABLE_SANDBOX"};
    Program program(log("root"), options);
    EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();
    EXPECT_NE(program.log().find("conchiva: started as root: the web view runs without its sandbox"), std::string::npos)
        << program.log();
    EXPECT_TRUE(aRunIsFinished(perUser()));
}
