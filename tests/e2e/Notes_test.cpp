// The real program and the user's notes file: started with another key, with a notes file another key
// made, killed right after it repaired a damaged notes file, with a page of zeros in a note, and with
// something other than a file at the notes file's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "common/TestSupport.h"
#include "core/Strings.h"
#include "e2e/ProgramRun.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

namespace fs = std::filesystem;

namespace {
std::shared_ptr<SQLDatabase> notesFile(const std::string& path, const std::string& key) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(path);
    db->EncryptionKey = key;
    return db;
}

// A notes file of 300 notes under `key`, spread over many pages.
void makeNotes(const std::string& path, const std::string& key) {
    auto db = notesFile(path, key);
    ASSERT_TRUE(db->CreateDatabaseFile());
    ASSERT_TRUE(db->Execute("CREATE TABLE notes (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, item_type text, "
                            "item_id integer, value text)",
                            {}));
    ASSERT_TRUE(db->Execute("BEGIN TRANSACTION", {}));
    for (int64_t i = 1; i <= 300; ++i)
        ASSERT_TRUE(db->Execute("INSERT INTO notes (item_type, item_id, value) VALUES ('Points', ?1, ?2)",
                                {SQLValue(i), SQLValue("note " + std::to_string(i) + std::string(150, 'n'))}));
    ASSERT_TRUE(db->Execute("COMMIT", {}));
}

int64_t notesIn(const std::string& path, const std::string& key) {
    auto db = notesFile(path, key);
    if (!db->Connect())
        return -1;
    auto rs = db->Select("SELECT count(*) AS n FROM notes", {});
    return rs && !rs->IsEOF() ? rs->Field("n")->IntegerValue() : -1;
}

class ProgramNotes : public ::testing::Test {
protected:
    std::string perUser() const { return xdg.dataHome() + "/Conchiva PC"; }
    std::string messagesFile() const { return xdg.root().file("messages.txt"); }
    std::string logFile() const { return xdg.root().file("program.log"); }

    // Starts the program, which writes its messages to a file and closes its main window half a
    // second after showing it (or ends after a message that ends its use); `env` goes before it.
    void run(const std::string& env = "") {
        const std::string command = "env " + env + " CONCHIVA_MESSAGE_LOG='" + messagesFile() +
                                    "' CONCHIVA_QUIT_AFTER_MAIN_WINDOW=1 CONCHIVA_WEB_HOST=127.0.0.1:9 "
                                    "CONCHIVA_SECURE_HOST=127.0.0.1:9 timeout 120 '" CONCHIVA_PROGRAM "' >> '" +
                                    logFile() + "' 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << readFile(logFile());
        ASSERT_EQ(WEXITSTATUS(status), 0) << readFile(logFile());
    }

    // Leaves nothing of earlier runs but an empty per-user folder, with `language` stored unless it
    // is empty; the path of the notes file.
    std::string startOver(const std::string& language) {
        fs::remove_all(perUser());
        fs::remove(messagesFile());
        fs::remove(logFile());
        fs::create_directories(perUser());
        if (!language.empty())
            writeFile(perUser() + "/currlang.dat", Strings::createObfuscatedXMLDoc(language));
        return perUser() + "/notes.db";
    }

    PrivateXdg xdg;
};
} // namespace

// Another key is never taken for damage: started with another key (an override, or a notes file made
// by a bundle with another key), the notes file stays exactly as it is and nothing is made beside
// it; the right key then finds every note. A notes file of another key is named in the message, which
// says how to start again without it.
TEST_F(ProgramNotes, AnotherKeyNeverMovesTheNotesAside) {
    const std::string key = bundleKey();
    ASSERT_FALSE(key.empty());
    struct Case {
        const char* what;
        std::string fileKey;     // the notes file is made with this key
        std::string programKey;  // the program runs with this one
        std::string message;     // said, in part
        std::string causeInLine; // the line on standard error, in part
        std::string language;    // the stored language, when not the first start's English
        std::string startAgain;  // how the message says to start again, in part
    };
    const std::vector<Case> cases = {
        {"the program started with another key", key, "otherkey", "error connecting to the images database", "hinh.dat",
         "", ""},
        {"a notes file another key made", "otherkey", key, "could not be opened with this program's key",
         "notes.db: the program's key does not open it", "", "move that file into another folder"},
        {"a notes file another key made, in Spanish", "otherkey", key, "no se pudieron abrir con la clave",
         "notes.db: the program's key does not open it", "Espa\xC3\xB1ol", "mueva ese archivo a otra carpeta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string notes = startOver(c.language);
        ASSERT_NO_FATAL_FAILURE(makeNotes(notes, c.fileKey));
        const std::string before = readFile(notes);

        ASSERT_NO_FATAL_FAILURE(run("CONCHIVA_DB_KEY='" + c.programKey + "'"));
        const auto said = lines(readFile(messagesFile()));
        ASSERT_EQ(said.size(), 1u) << readFile(messagesFile());
        EXPECT_NE(said[0].find(c.message), std::string::npos) << said[0];
        const std::string log = readFile(logFile());
        EXPECT_NE(log.find(c.causeInLine), std::string::npos) << log;
        EXPECT_EQ(log.find(c.programKey), std::string::npos) << "the key never shows";
        EXPECT_TRUE(readFile(notes) == before) << "the notes file changed";
        for (const auto& name : namesInFolder(perUser()))
            EXPECT_EQ(name.rfind("notes", 0) == 0, name == "notes.db") << name;
        EXPECT_EQ(notesIn(notes, c.fileKey), 300);

        // The message names the file, and moving it away as it says lets the program start again with
        // a new, empty notes file; the moved file stays as it was.
        if (!c.startAgain.empty()) {
            EXPECT_NE(said[0].find(notes), std::string::npos) << said[0];
            EXPECT_NE(said[0].find(c.startAgain), std::string::npos) << said[0];
            const std::string movedAway = xdg.root().file("notes-for-support.db");
            fs::rename(notes, movedAway);
            fs::remove(messagesFile());
            ASSERT_NO_FATAL_FAILURE(run());
            EXPECT_EQ(readFile(messagesFile()), "");
            EXPECT_EQ(notesIn(notes, key), 0);
            EXPECT_TRUE(readFile(movedAway) == before) << "the moved file changed";
            fs::remove(movedAway);
        }
        // Started again as the user would after setting things right: nothing to say, every note there.
        if (c.fileKey == key) {
            fs::remove(messagesFile());
            ASSERT_NO_FATAL_FAILURE(run());
            EXPECT_EQ(readFile(messagesFile()), "");
            EXPECT_EQ(notesIn(notes, key), 300);
        }
    }
}

// Something other than a file at the notes file's name is never opened or replaced: the message names
// the file with its full path, says what stands there (a link that leads nowhere as one) and how to
// start again, in the stored language, and the line on standard error says it too. Moved away as the
// message says, the item stays as it was and the program starts again with a new, empty notes file.
TEST_F(ProgramNotes, SomethingOtherThanAFileAtTheNotesNameIsNamedInTheMessage) {
    const auto folder = [](const std::string& path) { fs::create_directories(path + "/kept"); };
    const auto linkToNothing = [](const std::string& path) { fs::create_symlink("notes-on-a-lost-disk.db", path); };
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::string language; // the stored language, when not the first start's English
        std::string standing; // what the message says stands there, and its way to start again
        std::string startAgain;
        std::string causeInLine; // after the file's path in the line on standard error
    };
    const std::string kEnglishAgain = "move that item into another folder (or remove it) and start Conchiva PC again";
    const std::string kSpanishAgain = "mueva ese elemento a otra carpeta (o elim\xC3\xADnelo) y vuelva a iniciar";
    const std::vector<Case> cases = {
        {"a folder", folder, "", "there is a folder, not a file", kEnglishAgain, ": not a regular file but a folder"},
        {"a link that leads nowhere", linkToNothing, "", "there is a symbolic link that leads nowhere, not a file",
         kEnglishAgain, ": a symbolic link that leads nowhere"},
        {"a folder, in Spanish", folder, "Espa\xC3\xB1ol", "hay una carpeta, no un archivo", kSpanishAgain,
         ": not a regular file but a folder"},
        {"a link that leads nowhere, in Spanish", linkToNothing, "Espa\xC3\xB1ol",
         "hay un enlace simb\xC3\xB3lico que no lleva a ninguna parte, no un archivo", kSpanishAgain,
         ": a symbolic link that leads nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string notes = startOver(c.language);
        c.make(notes);
        const auto kind = fs::symlink_status(notes).type();

        ASSERT_NO_FATAL_FAILURE(run());
        const auto said = lines(readFile(messagesFile()));
        ASSERT_EQ(said.size(), 1u) << readFile(messagesFile());
        EXPECT_NE(said[0].find(notes), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(c.standing), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(c.startAgain), std::string::npos) << said[0];
        const std::string log = readFile(logFile());
        EXPECT_NE(log.find("conchiva: " + notes + c.causeInLine), std::string::npos) << log;
        EXPECT_EQ(fs::symlink_status(notes).type(), kind) << "the item stays as it was";

        const std::string movedAway = xdg.root().file("moved-away");
        fs::rename(notes, movedAway);
        fs::remove(messagesFile());
        ASSERT_NO_FATAL_FAILURE(run());
        EXPECT_EQ(readFile(messagesFile()), "");
        EXPECT_EQ(notesIn(notes, bundleKey()), 0);
        EXPECT_EQ(fs::symlink_status(movedAway).type(), kind);
        fs::remove_all(movedAway);
    }
}

// A start killed right after it repaired a damaged notes file has not told the user yet: the next
// start says it, once, naming the damaged file, and the start after that says nothing.
TEST_F(ProgramNotes, ARepairCutShortIsSaidAtTheNextStartOnce) {
    const std::string key = bundleKey();
    fs::create_directories(perUser());
    const std::string notes = perUser() + "/notes.db";
    ASSERT_NO_FATAL_FAILURE(makeNotes(notes, key));
    ASSERT_TRUE(damagePage(notes, 20));
    const std::string bytes = readFile(notes);

    auto kept = [&] {
        const auto names = namesStartingWith(perUser(), "notes-damaged-");
        return names.empty() ? std::string() : names.front();
    };
    Program::Options options;
    options.env = {"CONCHIVA_MESSAGE_LOG=" + messagesFile()};
    Program program(logFile(), options);
    ASSERT_TRUE(program.started());
    waitFor([&] { return !kept().empty(); }, 60000, 1);
    program.signal(SIGKILL);
    program.waitForExit();
    const std::string keptName = kept();
    ASSERT_FALSE(keptName.empty()) << readFile(logFile());
    EXPECT_EQ(readFile(messagesFile()), "") << "killed before the main window showed";

    ASSERT_NO_FATAL_FAILURE(run());
    const auto said = lines(readFile(messagesFile()));
    ASSERT_EQ(said.size(), 1u) << readFile(messagesFile());
    EXPECT_NE(said[0].find("Your notes database was damaged"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find(keptName), std::string::npos) << said[0];
    EXPECT_TRUE(readFile(perUser() + "/" + keptName) == bytes) << "the damaged file was changed";
    const int64_t recovered = notesIn(notes, key);
    EXPECT_NE(said[0].find("(notes kept: " + std::to_string(recovered) + ")"), std::string::npos) << said[0];
    EXPECT_GE(recovered, 290);
    EXPECT_LT(recovered, 300);

    ASSERT_NO_FATAL_FAILURE(run());
    EXPECT_EQ(lines(readFile(messagesFile())).size(), 1u) << readFile(messagesFile());
    EXPECT_EQ(notesIn(notes, key), recovered);
}

// A page of zeros at the end of a long note (a block lost to a power cut), which the engine reads as
// the note's start followed by zeros without a word, is found at the start: the notes are repaired
// there and then, the message counts the whole notes only, each note comes back as it was stored
// and the note with the lost page not at all (it stays in the damaged file, kept as it was). The next
// start says nothing.
TEST_F(ProgramNotes, AZeroedPageAtTheEndOfANoteIsRepairedAtTheStart) {
    const std::string key = bundleKey();
    fs::create_directories(perUser());
    const std::string notes = perUser() + "/notes.db";
    ASSERT_NO_FATAL_FAILURE(makeNotes(notes, key));
    // Note 20 made long by an edit: its overflow goes at the end of the file.
    const std::string longNote(2030, 'L');
    {
        auto db = notesFile(notes, key);
        ASSERT_TRUE(db->Connect());
        ASSERT_TRUE(db->Execute("UPDATE notes SET value = ?1 WHERE id = 20", {SQLValue(longNote)}));
    }
    auto notesById = [&](const std::string& path) {
        std::map<int64_t, std::string> found;
        auto db = notesFile(path, key);
        auto rs = db->Connect() ? db->Select("SELECT id, value FROM notes ORDER BY id", {}) : nullptr;
        for (; rs && !rs->IsEOF(); rs->MoveNext())
            found[rs->Field("id")->IntegerValue()] = rs->Field("value")->StringValue();
        return found;
    };
    const auto stored = notesById(notes);
    ASSERT_EQ(stored.size(), 300u);
    std::string bytes = readFile(notes);
    std::fill(bytes.end() - std::ptrdiff_t(kDatabasePageSize), bytes.end(), '\0');
    writeFile(notes, bytes);
    ASSERT_EQ(notesById(notes)[20], longNote.substr(0, 2030 - 972) + std::string(972, '\0'))
        << "the last page is not the end of note 20";

    ASSERT_NO_FATAL_FAILURE(run());
    const auto said = lines(readFile(messagesFile()));
    ASSERT_EQ(said.size(), 1u) << readFile(messagesFile());
    EXPECT_NE(said[0].find("Your notes database was damaged"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("(notes kept: 299)"), std::string::npos) << said[0];
    auto expected = stored;
    expected.erase(20);
    EXPECT_TRUE(notesById(notes) == expected) << "a note came back changed, or note 20 came back";
    const auto damaged = namesStartingWith(perUser(), "notes-damaged-");
    const std::string kept = damaged.empty() ? std::string() : damaged.back();
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(said[0].find(kept), std::string::npos) << said[0];
    EXPECT_TRUE(readFile(perUser() + "/" + kept) == bytes) << "the damaged file was changed";

    fs::remove(messagesFile());
    ASSERT_NO_FATAL_FAILURE(run());
    EXPECT_EQ(readFile(messagesFile()), "");
    EXPECT_TRUE(notesById(notes) == expected);
}
