// The real program in folders at the edges: names that are not UTF-8, paths near the system's limit.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "common/TestSupport.h"
#include "e2e/ProgramRun.h"
#include "core/Strings.h"

namespace fs = std::filesystem;

namespace {
struct Folders {
    std::string data, config, runtime;
};

Folders makeFolders(const std::string& under) {
    Folders f{under + "/data", under + "/config", under + "/runtime"};
    for (const auto& d : {f.data, f.config, f.runtime}) {
        fs::create_directories(d);
        ::chmod(d.c_str(), 0700);
    }
    return f;
}

struct ProgramRun {
    int exitCode = -1;
    std::vector<std::string> messages;
};

// Starts `program` with these folders; it closes its main window half a second after showing it,
// and writes its messages to a file instead of showing them.
ProgramRun runProgram(const std::string& program, const Folders& f, const TempDir& logs) {
    const std::string messages = logs.file("messages.txt");
    const std::string command = "env XDG_DATA_HOME='" + f.data + "' XDG_CONFIG_HOME='" + f.config +
                                "' XDG_RUNTIME_DIR='" + f.runtime + "' CONCHIVA_MESSAGE_LOG='" + messages +
                                "' CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1 CONCHIVA_WEB_HOST=127.0.0.1:9 "
                                "CONCHIVA_SECURE_HOST=127.0.0.1:9 timeout 120 '" +
                                program + "' > '" + logs.file("program.log") + "' 2>&1";
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.messages = lines(readFile(messages));
    return run;
}

// A folder path of exactly `length` bytes under `base`, made of names of up to 200 bytes.
std::string pathOfLength(const std::string& base, size_t length) {
    std::string path = base;
    while (path.size() < length) {
        const size_t name = std::min<size_t>(200, length - path.size() - 1);
        path += "/" + std::string(std::max<size_t>(name, 1), 'd');
    }
    return path;
}
} // namespace

// Installed in a folder whose name is not UTF-8, with the user's folders under such a name too:
// the settings, texts and databases are found, and the stored Spanish stays the language.
TEST(ProgramFolders, NamesThatAreNotUtf8WorkLikeAnyOther) {
    TempDir root, logs;
    const std::string install = root.file("inst\xe9t\xe9");
    fs::create_directory(install);
    fs::copy(CONCHIVA_BUNDLE_DIR, install, fs::copy_options::recursive);
    const Folders f = makeFolders(root.file("home\xe9t\xe9"));
    const std::string perUser = f.data + "/Conchiva PC";
    fs::create_directory(perUser);
    const std::string spanish = Strings::createObfuscatedXMLDoc("Espa\xC3\xB1ol");
    writeFile(perUser + "/currlang.dat", spanish);

    const ProgramRun run = runProgram(install + "/bin/conchiva", f, logs);

    EXPECT_EQ(run.exitCode, 0) << readFile(logs.file("program.log"));
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    EXPECT_EQ(readFile(perUser + "/currlang.dat"), spanish);
    EXPECT_TRUE(fs::is_regular_file(perUser + "/notes.db"));
    EXPECT_TRUE(fs::is_regular_file(perUser + "/stat.dat"));
    EXPECT_FALSE(fs::exists(f.runtime + "/Conchiva PC"));
}

// Paths up to the system's limit work, the databases' journals included; past it the program says
// which folder lies too deep, and ends.
TEST(ProgramFolders, DeepFoldersWorkUpToTheSystemsLimit) {
    struct Case {
        const char* name;
        size_t dataLength;
        bool tooDeep;
    };
    const std::vector<Case> cases = {
        {"600 bytes", 600, false},
        {"4,000 bytes", 4000, false},
        {"4,080 bytes", 4080, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root, logs;
        Folders f = makeFolders(root.path());
        f.data = pathOfLength(root.path(), c.dataLength);
        fs::create_directories(f.data);
        if (!c.tooDeep) {
            // The scratch pictures go deep too.
            f.runtime = pathOfLength(root.file("runtime"), c.dataLength);
            fs::create_directories(f.runtime);
            ::chmod(f.runtime.c_str(), 0700);
        }
        const std::string perUser = f.data + "/Conchiva PC";

        const ProgramRun run = runProgram(CONCHIVA_BUNDLE_DIR "/bin/conchiva", f, logs);

        EXPECT_EQ(run.exitCode, 0) << readFile(logs.file("program.log"));
        if (c.tooDeep) {
            ASSERT_EQ(run.messages.size(), 1u);
            EXPECT_NE(run.messages[0].find(perUser), std::string::npos) << run.messages[0];
            EXPECT_EQ(run.messages[0].find("SORRY__"), std::string::npos) << run.messages[0];
        } else {
            EXPECT_TRUE(run.messages.empty()) << run.messages.front();
            EXPECT_TRUE(fs::is_regular_file(perUser + "/notes.db"));
            EXPECT_TRUE(fs::is_regular_file(perUser + "/stat.dat"));
        }
        EXPECT_FALSE(fs::exists(f.runtime + "/Conchiva PC"));
    }
}
