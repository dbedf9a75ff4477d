// The real program on the bundled content: the splash leads to the main window, which then closes
// itself (CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1) through its usual Close event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "common/TestSupport.h"
#include "e2e/ProgramRun.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

namespace {
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Starts the program, which closes its main window half a second after showing it; the statistics
// are sent to a closed loopback port, which refuses at once.
void runUntilTheMainWindowCloses(const std::string& log) {
    const std::string command = "CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1 CONCHIVA_WEB_HOST=127.0.0.1:9 "
                                "CONCHIVA_SECURE_HOST=127.0.0.1:9 timeout 120 '" CONCHIVA_PROGRAM "' > '" +
                                log + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << readFile(log);
    EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(log);
}
} // namespace

TEST(ProgramStartup, SplashLeadsToTheMainWindowAndClosingItCleansUp) {
    PrivateXdg xdg;
    const std::string log = xdg.root().file("program.log");
    ASSERT_NO_FATAL_FAILURE(runUntilTheMainWindowCloses(log));

    const std::string perUser = xdg.dataHome() + "/Conchiva PC";
    // The main window's set-up made the notes database; its Open event started the statistics.
    EXPECT_TRUE(exists(perUser + "/notes.db"));
    EXPECT_TRUE(exists(perUser + "/stat.dat"));
    EXPECT_TRUE(exists(perUser + "/currlang.dat"));
    // The main window's Close event removed the scratch folder.
    EXPECT_FALSE(exists(xdg.runtimeDir() + "/Conchiva PC"));
    // A start that went well says nothing of its own, and the web engine does not describe its set-up.
    const std::string said = readFile(log);
    EXPECT_EQ(said.find("conchiva:"), std::string::npos) << said;
    EXPECT_EQ(said.find("qt.webenginecontext"), std::string::npos) << said;
}

// A first start that a full disk or a kill cut short left a 0-byte notes file, and an older version
// left the per-user folder and its files readable by others: the next start repairs the notes file,
// which then holds notes, and makes the folder and its files private.
TEST(ProgramStartup, RepairsANotesFileWithoutItsTableAndMakesTheUserFilesPrivate) {
    PrivateXdg xdg;
    const std::string perUser = xdg.dataHome() + "/Conchiva PC";
    ASSERT_EQ(::mkdir(perUser.c_str(), 0755), 0);
    ::chmod(perUser.c_str(), 0755);
    writeFile(perUser + "/notes.db", "");
    writeFile(perUser + "/currlang.dat", "");
    for (const char* name : {"notes.db", "currlang.dat"})
        ::chmod((perUser + "/" + name).c_str(), 0644);

    const std::string log = xdg.root().file("program.log");
    ASSERT_NO_FATAL_FAILURE(runUntilTheMainWindowCloses(log));

    auto mode = [](const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode(perUser), 0700u);
    for (const char* name : {"notes.db", "currlang.dat"})
        EXPECT_EQ(mode(perUser + "/" + name), 0600u) << name;

    SQLDatabase notes;
    notes.DatabaseFile = std::make_shared<FolderItem>(perUser + "/notes.db");
    notes.EncryptionKey = bundleKey();
    ASSERT_TRUE(notes.Connect());
    EXPECT_TRUE(notes.Execute("INSERT INTO notes (item_type, item_id, value) VALUES ('Points', 3, 'a note')", {}));
    auto rs = notes.Select("SELECT value FROM notes WHERE item_type = 'Points' AND item_id = 3", {});
    ASSERT_TRUE(rs && !rs->IsEOF());
    EXPECT_EQ(rs->Field("value")->StringValue(), "a note");
}
