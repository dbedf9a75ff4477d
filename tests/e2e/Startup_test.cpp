// The real program on the bundled content: the splash leads to the main window, which then closes
// itself (CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1) through its usual Close event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "common/TestSupport.h"

namespace {
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}
} // namespace

TEST(ProgramStartup, SplashLeadsToTheMainWindowAndClosingItCleansUp) {
    PrivateXdg xdg;
    const std::string log = xdg.root().file("program.log");
    // The statistics are sent to a closed loopback port, which refuses at once.
    const std::string command = "CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1 CONCHIVA_WEB_HOST=127.0.0.1:9 "
                                "CONCHIVA_SECURE_HOST=127.0.0.1:9 timeout 120 '" CONCHIVA_PROGRAM "' > '" +
                                log + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << readFile(log);
    EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(log);

    const std::string perUser = xdg.dataHome() + "/Conchiva PC";
    // The main window's set-up made the notes database; its Open event started the statistics.
    EXPECT_TRUE(exists(perUser + "/notes.db"));
    EXPECT_TRUE(exists(perUser + "/stat.dat"));
    EXPECT_TRUE(exists(perUser + "/currlang.dat"));
    // The main window's Close event removed the scratch folder.
    EXPECT_FALSE(exists(xdg.runtimeDir() + "/Conchiva PC"));
}
