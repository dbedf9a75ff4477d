// The real program with the user's files not as it left them: a start with another key, a statistics
// file that another key made, something other than a file at a file's name, a per-user folder that
// cannot be made. Each copy runs with private XDG folders; messages go to a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/TestSupport.h"
#include "e2e/ProgramRun.h"
#include "platform/FolderItem.h"
#include "platform/SQLDatabase.h"

namespace fs = std::filesystem;

namespace {

const std::string kOtherKey = "0therK3y";
constexpr const char* kStatsTable =
    "CREATE TABLE stats (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, start text, stop text)";

// The finished runs in a statistics file, read with `key`; -1 when it cannot be read.
int finishedRuns(const std::string& file, const std::string& key) {
    const auto runs = storedRuns(file, key);
    return runs ? int(std::count_if(runs->begin(), runs->end(), [](const StoredRun& r) { return !r.stop.empty(); }))
                : -1;
}

// A database holding one finished run, made with `key` (none: a plain SQLite file).
void makeDatabaseWithOneRun(const std::string& file, const std::string& key) {
    SQLDatabase db;
    db.DatabaseFile = std::make_shared<FolderItem>(file);
    db.EncryptionKey = key;
    ASSERT_TRUE(db.CreateDatabaseFile());
    ASSERT_TRUE(db.Execute(kStatsTable, {}));
    ASSERT_TRUE(db.Execute("INSERT INTO stats (start, stop) VALUES ('100', '200')", {}));
}

class UserFiles : public ::testing::Test {
protected:
    std::string perUser() const { return xdg.dataHome() + "/Conchiva PC"; }
    std::string messages() const { return xdg.root().file("messages"); }
    Program::Options options(std::vector<std::string> env) const {
        Program::Options o;
        o.env = std::move(env);
        o.env.push_back("CONCHIVA_MESSAGE_LOG=" + messages());
        return o;
    }
    std::string log(const std::string& name) const { return xdg.root().file(name + ".log"); }

    PrivateXdg xdg;
};

} // namespace

// A start with another key ends at the content it cannot open, and makes no keyed file under that key:
// no statistics, no notes, and plain files left by an old run stay plain for the right key to take.
TEST_F(UserFiles, AStartWithAnotherKeyMakesNoFileUnderIt) {
    struct Case {
        const char* name;
        bool plainFiles;
    };
    for (const Case& c : {Case{"no user files yet", false}, Case{"plain files of an old run", true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(perUser());
        fs::remove(messages());
        if (c.plainFiles) {
            fs::create_directories(perUser());
            makeDatabaseWithOneRun(perUser() + "/stat.dat", "");
            makeDatabaseWithOneRun(perUser() + "/notes.db", "");
        }
        Program program(log("other-key"), options({"CONCHIVA_DB_KEY=" + kOtherKey}));
        EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();
        EXPECT_NE(program.log().find("hinh.dat: file is encrypted or is not a database"), std::string::npos)
            << program.log();
        EXPECT_EQ(lines(readFile(messages())).size(), 1u) << readFile(messages());
        for (const char* name : {"stat.dat", "notes.db"}) {
            const std::string file = perUser() + "/" + name;
            if (c.plainFiles) {
                EXPECT_TRUE(SQLDatabase::IsPlainFile(FolderItem(file))) << name;
            } else {
                EXPECT_FALSE(fs::exists(file)) << name;
            }
        }
    }
}

// A statistics file that the key does not open is kept beside under a dated name, with a line that
// names both, and a new one takes its place: the runs are stored again from this start on.
TEST_F(UserFiles, AStatisticsFileOfAnotherKeyIsSetAsideAndRunsAreStoredAgain) {
    fs::create_directories(perUser());
    makeDatabaseWithOneRun(perUser() + "/stat.dat", kOtherKey);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Program program(log("run" + std::to_string(run)), options({"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1"}));
        EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();
        const auto kept = namesStartingWith(perUser(), "stat-unreadable-");
        ASSERT_EQ(kept.size(), 1u) << "set aside once, never deleted";
        EXPECT_EQ(finishedRuns(perUser() + "/" + kept[0], kOtherKey), 1) << "kept as it was";
        EXPECT_EQ(finishedRuns(perUser() + "/stat.dat", bundleKey()), run);
        const std::string said = program.log();
        const bool lineSaid =
            said.find("conchiva: " + perUser() + "/stat.dat: the program's key does not open it") != std::string::npos;
        EXPECT_EQ(lineSaid, run == 1) << said;
        if (run == 1) {
            EXPECT_NE(said.find(kept[0]), std::string::npos) << said;
        }
        EXPECT_FALSE(fs::exists(messages())) << "nothing is shown to the user";
    }
}

// A named pipe at a user file's name is never opened for reading, which would wait for a writer for
// good: the program says which file and why in one line and goes on where it can (the statistics go
// unstored, the language is English) or ends with its message (the notes). The pipe stays a pipe, and
// nothing is written into it. A quit signal during such a start is honoured.
TEST_F(UserFiles, APipeAtAUserFilesNameIsRefusedWithItsCause) {
    struct Case {
        const char* file;
        bool mainWindowShows;
    };
    for (const Case& c : {Case{"notes.db", false}, Case{"stat.dat", true}, Case{"currlang.dat", true}}) {
        SCOPED_TRACE(c.file);
        PrivateXdg own;
        const std::string folder = own.dataHome() + "/Conchiva PC";
        const std::string pipe = folder + "/" + c.file;
        const std::string messages = own.root().file("messages");
        fs::create_directories(folder);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // Held open for reading, so that anything the program wrote into the pipe would wait there.
        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);

        Program::Options quitAfterWindow;
        quitAfterWindow.env = {"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1", "CONCHIVA_MESSAGE_LOG=" + messages};
        Program program(own.root().file("pipe.log"), quitAfterWindow);
        EXPECT_TRUE(exitedWith(program.waitForExit(30000), 0)) << "held up by the pipe: " << program.log();
        EXPECT_NE(program.log().find("conchiva: " + pipe + ": not a regular file but a named pipe"), std::string::npos)
            << program.log();
        EXPECT_EQ(fs::exists(messages), !c.mainWindowShows) << readFile(messages);
        if (c.mainWindowShows) {
            EXPECT_TRUE(fs::exists(folder + "/notes.db"));
        }

        Program signalled(own.root().file("signalled.log"), {});
        ASSERT_TRUE(waitFor([&] { return fs::exists(own.runtimeDir() + "/Conchiva PC"); })) << signalled.log();
        signalled.signal(SIGTERM);
        EXPECT_TRUE(exitedWith(signalled.waitForExit(30000), 0)) << "the quit signal waited: " << signalled.log();

        struct stat st {};
        EXPECT_TRUE(::lstat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "still the pipe";
        char byte = 0;
        EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing was written into the pipe";
        ::close(reader);
    }
}

// A per-user folder that cannot be made is said with the system's cause before the notes' message
// ends the start; an item of the user's at its name stays as it was.
TEST_F(UserFiles, APerUserFolderThatCannotBeMadeIsSaidWithItsCause) {
    if (std::system("unshare -U --map-current-user -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "this system makes no user and mount namespace (unshare -U -m) for a read-only folder";
    struct Case {
        const char* name;
        bool readOnlyParent; // else a file of the user's at the folder's name
        const char* cause;
    };
    for (const Case& c : {Case{"a file at its name", false, "something other than a folder stands at its name"},
                          Case{"a read-only parent", true, "Read-only file system"}}) {
        SCOPED_TRACE(c.name);
        PrivateXdg own;
        const std::string folder = own.dataHome() + "/Conchiva PC";
        const std::string messages = own.root().file("messages");
        fs::create_directories(own.dataHome());
        Program::Options o;
        o.env = {"CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1", "CONCHIVA_MESSAGE_LOG=" + messages};
        if (c.readOnlyParent) {
            o.wrapper = {"/usr/bin/unshare",
                         "-U",
                         "--map-current-user",
                         "-m",
                         "/bin/sh",
                         "-c",
                         "mount -o bind,ro \"$0\" \"$0\" && exec \"$1\"",
                         own.dataHome()};
        } else {
            writeFile(folder, "the user's own");
        }
        Program program(own.root().file("folder.log"), o);
        EXPECT_TRUE(exitedWith(program.waitForExit(), 0)) << program.log();
        EXPECT_NE(program.log().find("conchiva: " + folder + ": the folder of your notes cannot be made: " + c.cause),
                  std::string::npos)
            << program.log();
        EXPECT_EQ(lines(readFile(messages)).size(), 1u) << "the notes' message: " << readFile(messages);
        if (!c.readOnlyParent) {
            EXPECT_EQ(readFile(folder), "the user's own");
        }
    }
}
