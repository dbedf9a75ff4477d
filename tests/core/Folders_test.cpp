/*
 * Tests how the core places and prepares its folders: the scratch folder inside the private
 * temporary folder, recursive delete and copy of folder items, the move of the per-user folder
 * from the config home to the data home with its notes merge, the tightening of file modes at
 * start, and the session lock. Each test works under its own PrivateXdg, so the XDG folders it
 * touches are its own. The helpers list folder trees, build and read notes databases with the
 * program's key, and record deletions so the tests can compare exact results. A DeleteLog watches
 * deletions only while it lives, so it must be made before the call it records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StubWindowHooks.h"
#include "common/TestSupport.h"
#include "core/App.h"
#include "core/NotesStore.h"
#include "core/MyMutex.h"
#include "core/Strings.h"
#include "core/Utilities.h"
#include "platform/Text.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// Wraps a path in the shared FolderItem that the Utilities and App calls take.
FolderItemPtr item(const std::string& path) { return std::make_shared<FolderItem>(path); }

// Names of the files below `root`, relative, sorted, folders marked with a trailing slash.
std::vector<std::string> tree(const std::string& root) {
    // A root that does not exist gives an empty list, so a test can expect {} for a folder that
    // was never made.
    std::vector<std::string> names;
    if (!fs::exists(root))
        return names;
    // With the default options the iterator does not descend into a linked folder, so only the
    // tree's own items are listed.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).string();
        names.push_back(e.is_directory() ? rel + "/" : rel);
    }
    // Sorting makes the result independent of the order in which the file system lists entries.
    std::sort(names.begin(), names.end());
    return names;
}

// One row of the notes table; the defaulted == compares all three fields, so whole vectors of
// notes compare row by row.
struct Note {
    std::string type;
    int64_t id;
    std::string value;
    bool operator==(const Note&) const = default;
};

// A notes database as the program makes it, holding `notes`.
void makeNotes(const std::string& path, const std::vector<Note>& notes) {
    // Made with Settings::DatabaseKey(), the key the program itself uses, so the migration can
    // open the file.
    SQLDatabase db;
    db.DatabaseFile = std::make_shared<FolderItem>(path);
    db.EncryptionKey = Settings::DatabaseKey();
    // ASSERT in a void helper returns from the helper only; the calling test goes on and fails on
    // its own checks.
    ASSERT_TRUE(db.CreateDatabaseFile());
    // prepare creates the notes table, which the inserts below need.
    ASSERT_TRUE(NotesStore::prepare(db));
    for (const auto& n : notes)
        ASSERT_TRUE(db.Execute("INSERT INTO notes (item_type, item_id, value) VALUES (?1, ?2, ?3)",
                               {SQLValue(n.type), SQLValue(n.id), SQLValue(n.value)}));
}

std::vector<Note> notesIn(const std::string& path) {
    SQLDatabase db;
    db.DatabaseFile = std::make_shared<FolderItem>(path);
    db.EncryptionKey = Settings::DatabaseKey();
    std::vector<Note> out;
    // A file that does not connect gives no notes, so the failure shows as a mismatch in the
    // caller rather than a crash.
    if (!db.Connect())
        return out;
    // Ordered by the id column, so the comparison sees the rows in a fixed order; the merge test
    // expects the new file's rows before the merged ones.
    auto rs = db.Select("SELECT item_type, item_id, value FROM notes ORDER BY id", {});
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        out.push_back({rs->Field("item_type")->StringValue(), rs->Field("item_id")->IntegerValue(),
                       rs->Field("value")->StringValue()});
    return out;
}

// Records, in order, every path that Utilities reports deleting while the log exists.
struct DeleteLog {
    std::vector<std::string> paths;
    DeleteLog() {
        Utilities::setDeleteObserver([this](const std::string& p) { paths.push_back(p); });
    }
    // Clearing the observer keeps later deletions from calling into a destroyed log through the
    // captured this.
    ~DeleteLog() { Utilities::setDeleteObserver({}); }
};
} // namespace

// Whatever stands at the scratch name before the call, a plain file, an earlier run's folder, a
// link to another folder or a dangling link, the result is a real folder there. Only an earlier
// folder's contents survive, and the linked folder's file is untouched.
TEST(ScratchFolder, TakesItsPlaceInThePrivateTemporaryFolder) {
    struct Case {
        const char* what;
        std::function<void(const std::string& scratch, const std::string& outside)> before;
        std::vector<std::string> expectedContents;
    };
    const std::vector<Case> cases = {
        {"nothing there", [](const std::string&, const std::string&) {}, {}},
        {"a plain file", [](const std::string& s, const std::string&) { writeFile(s, "old"); }, {}},
        {"a folder of an earlier run",
         [](const std::string& s, const std::string&) {
             fs::create_directory(s);
             writeFile(s + "/Legend.jpg", "x");
         },
         {"Legend.jpg"}},
        {"a link to someone's folder",
         [](const std::string& s, const std::string& outside) { fs::create_directory_symlink(outside, s); },
         {}},
        {"a dangling link",
         [](const std::string& s, const std::string& outside) { fs::create_symlink(outside + "/gone", s); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh private XDG tree per case, so no case sees what an earlier one left.
        PrivateXdg xdg;
        TempDir outside;
        writeFile(outside.file("keep.txt"), "keep");
        const std::string scratch = xdg.runtimeDir() + "/Conchiva PC";
        // Sets up the case's item at the scratch path before the folder is prepared.
        c.before(scratch, outside.path());

        App::prepareScratchFolder();

        // symlink_status inspects the path itself, so a link to a folder does not pass as a
        // folder.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(scratch)));
        EXPECT_EQ(tree(scratch), c.expectedContents);
        EXPECT_EQ(readFile(outside.file("keep.txt")), "keep");
        // Pages resolve their pictures inside the folder, not beside it.
        EXPECT_EQ(App::pageBaseURL(), "file://" + xdg.runtimeDir() + "/Conchiva%20PC/");
    }
}

// With XDG_RUNTIME_DIR unset and TMPDIR naming a folder that does not exist, there is no scratch
// folder and no page base URL.
TEST(ScratchFolder, NoneWithoutAPrivateTemporaryFolder) {
    PrivateXdg xdg;
    EnvVar noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    EnvVar noTmp("TMPDIR", xdg.root().file("no-such-folder"));
    EXPECT_EQ(App::scratchFolder(), nullptr);
    EXPECT_EQ(App::pageBaseURL(), "") << "pages go without their pictures, never to a shared folder";
}

// Items are taken from the last to the first and each folder goes after its contents: with a, b, c
// and d/x under root, the order is d/x, d, c, b, a, then root.
TEST(RecursiveDelete, DeletesEachFolderAfterItsContentsFromTheLastItem) {
    TempDir dir;
    const std::string root = dir.file("root");
    fs::create_directories(root + "/d");
    for (const char* name : {"a", "b", "c", "d/x"})
        writeFile(root + "/" + name, name);

    DeleteLog log;
    Utilities::recursiveDelete(item(root));

    const std::vector<std::string> expected = {root + "/d/x", root + "/d", root + "/c", root + "/b", root + "/a", root};
    EXPECT_EQ(log.paths, expected);
    EXPECT_FALSE(fs::exists(root));
}

// The link inside root is removed as a link; the folder it leads to and its file stay.
TEST(RecursiveDelete, RemovesALinkButNotWhatItPointsTo) {
    TempDir dir, outside;
    writeFile(outside.file("notes.db"), "precious");
    fs::create_directory(dir.file("root"));
    fs::create_directory_symlink(outside.path(), dir.file("root/link"));

    Utilities::recursiveDelete(item(dir.file("root")));

    // symlink_status, so a remaining link would still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("root"))));
    EXPECT_EQ(readFile(outside.file("notes.db")), "precious");
}

// Neither a null item nor a path that does not exist reports any deletion.
TEST(RecursiveDelete, NoItemOrAMissingOneDoesNothing) {
    TempDir dir;
    DeleteLog log;
    Utilities::recursiveDelete(nullptr);
    Utilities::recursiveDelete(item(dir.file("missing")));
    EXPECT_TRUE(log.paths.empty());
}

// Each source is copied into the destination under its own name, a file as a file and a folder
// with its whole tree; the sources stay.
TEST(RecursiveCopy, CopiesAFileOrAWholeFolderUnderItsName) {
    TempDir src, dest;
    writeFile(src.file("one.txt"), "1");
    fs::create_directories(src.file("tree/sub"));
    writeFile(src.file("tree/a"), "a");
    writeFile(src.file("tree/sub/b"), "b");

    EXPECT_TRUE(Utilities::recursiveCopy(item(src.file("one.txt")), item(dest.path())));
    EXPECT_TRUE(Utilities::recursiveCopy(item(src.file("tree")), item(dest.path())));

    EXPECT_EQ(tree(dest.path()), (std::vector<std::string>{"one.txt", "tree/", "tree/a", "tree/sub/", "tree/sub/b"}));
    EXPECT_EQ(readFile(dest.file("tree/sub/b")), "b");
    EXPECT_EQ(readFile(src.file("one.txt")), "1");
}

// The old folder lives in the config home and the new one in the data home; each test gets its own
// XDG tree from the fixture.
class Migration : public ::testing::Test {
protected:
    PrivateXdg xdg;
    std::string oldFolder() const { return xdg.configHome() + "/Conchiva PC"; }
    std::string newFolder() const { return xdg.dataHome() + "/Conchiva PC"; }
};

// Every item, nested folders included, ends up in the new folder and the emptied old tree is
// removed.
TEST_F(Migration, MovesNestedFoldersAndRemovesTheOldTree) {
    fs::create_directories(oldFolder() + "/backup/inner");
    writeFile(oldFolder() + "/currlang.dat", "lang");
    writeFile(oldFolder() + "/notes.db", "notes");
    writeFile(oldFolder() + "/backup/one", "1");
    writeFile(oldFolder() + "/backup/inner/two", "2");

    App::get().migratePrefsForMAS();

    EXPECT_EQ(tree(newFolder()), (std::vector<std::string>{"backup/", "backup/inner/", "backup/inner/two", "backup/one",
                                                           "currlang.dat", "notes.db"}));
    EXPECT_EQ(readFile(newFolder() + "/notes.db"), "notes");
    EXPECT_EQ(readFile(newFolder() + "/backup/inner/two"), "2");
    EXPECT_FALSE(fs::exists(oldFolder()));
}

// A file or a dangling link at the new folder's name is the user's: it is moved aside under a dated
// name beside it, never deleted, and the start-up says where it went.
TEST_F(Migration, AnItemInTheNewFolderPlaceIsMovedAsideAndTheUserTold) {
    // One pass with a plain file and one with a dangling link at the new folder's name, each in a
    // fresh XDG tree.
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "dangling link" : "file");
        PrivateXdg fresh;
        const std::string data = fresh.dataHome();
        const std::string oldOne = fresh.configHome() + "/Conchiva PC", newOne = data + "/Conchiva PC";
        fs::create_directories(oldOne);
        writeFile(oldOne + "/notes.db", "notes");
        if (link)
            fs::create_symlink(fresh.root().file("gone"), newOne);
        else
            writeFile(newOne, "the user's file");
        // Runs the start-up and keeps the messages it gives, checked against the one expected
        // message below.
        const auto messages = coretest::messagesOfOpen();

        // The moved-aside item made room for a real folder, which holds the migrated notes.
        ASSERT_TRUE(fs::is_directory(fs::symlink_status(newOne)));
        EXPECT_EQ(readFile(newOne + "/notes.db"), "notes");
        EXPECT_FALSE(fs::exists(oldOne));
        std::vector<std::string> aside;
        // Anything in the data home other than the new folder is the item that was moved aside;
        // there must be exactly one.
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename() != "Conchiva PC")
                aside.push_back(e.path().filename().string());
        ASSERT_EQ(aside.size(), 1u);
        // rfind at position 0 tests that the name starts with the prefix; the rest of the name is
        // not checked.
        EXPECT_EQ(aside[0].rfind("Conchiva PC-moved-aside-", 0), 0u) << aside[0];
        // A link is moved as a link, still pointing where it did, not followed.
        if (link)
            EXPECT_EQ(fs::read_symlink(data + "/" + aside[0]), fresh.root().file("gone"));
        else
            EXPECT_EQ(readFile(data + "/" + aside[0]), "the user's file");
        // The expected message is the translated text with [NAME] replaced by the aside name and
        // [FOLDER] by the data home.
        const std::string told =
            ReplaceAll(ReplaceAll(Strings::translate("AN_ITEM_STOOD_WHERE_YOUR_NOTES_ARE_KEPT"), "[NAME]", aside[0]),
                       "[FOLDER]", data);
        EXPECT_EQ(messages, std::vector<std::string>{told});
    }
}

// A link in the old place is followed as one in the new place is: its folder's items move, and the
// emptied folder goes with the link. A link that leads to the new folder itself changes nothing.
TEST_F(Migration, ALinkToAFolderInTheOldPlaceIsThatFolder) {
    TempDir elsewhere;
    const std::string kept = elsewhere.file("kept");
    fs::create_directories(kept);
    writeFile(kept + "/notes.db", "notes kept elsewhere");
    // The old folder's place holds a link to a folder elsewhere.
    fs::create_directory_symlink(kept, oldFolder());

    App::get().migratePrefsForMAS();

    EXPECT_EQ(readFile(newFolder() + "/notes.db"), "notes kept elsewhere");
    // The link itself is gone, not just its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(oldFolder())));
    // The folder the link led to, emptied by the move, is removed too.
    EXPECT_FALSE(fs::exists(kept));

    // Now the old place links to the new folder itself; a second migration must leave both the
    // folder and the link as they are.
    fs::create_directory_symlink(newFolder(), oldFolder());
    App::get().migratePrefsForMAS();
    EXPECT_EQ(tree(newFolder()), std::vector<std::string>{"notes.db"});
    EXPECT_EQ(readFile(newFolder() + "/notes.db"), "notes kept elsewhere");
    EXPECT_TRUE(fs::is_symlink(oldFolder()));
}

// notes.db and sub/clash already exist in the new folder, so they are not overwritten and stay in
// the old one; stat.dat and sub/free move, which leaves the old tree holding only the clashing
// items.
TEST_F(Migration, AnItemThatCannotBeCopiedStaysInTheOldFolder) {
    fs::create_directories(oldFolder() + "/sub");
    writeFile(oldFolder() + "/notes.db", "old notes");
    writeFile(oldFolder() + "/stat.dat", "stats");
    writeFile(oldFolder() + "/sub/clash", "old clash");
    writeFile(oldFolder() + "/sub/free", "free");
    fs::create_directories(newFolder() + "/sub");
    writeFile(newFolder() + "/notes.db", "new notes");
    writeFile(newFolder() + "/sub/clash", "new clash");

    App::get().migratePrefsForMAS();

    EXPECT_EQ(tree(oldFolder()), (std::vector<std::string>{"notes.db", "sub/", "sub/clash"}));
    EXPECT_EQ(readFile(oldFolder() + "/notes.db"), "old notes");
    EXPECT_EQ(readFile(oldFolder() + "/sub/clash"), "old clash");
    EXPECT_EQ(readFile(newFolder() + "/notes.db"), "new notes");
    EXPECT_EQ(readFile(newFolder() + "/stat.dat"), "stats");
    EXPECT_EQ(readFile(newFolder() + "/sub/free"), "free");
}

// The new folder is a link to a folder elsewhere: the link stays, and the old items move into the
// folder it leads to.
TEST_F(Migration, ALinkToAFolderInTheNewPlaceIsThatFolder) {
    TempDir elsewhere;
    writeFile(elsewhere.file("notes.db"), "notes kept elsewhere");
    fs::create_directory_symlink(elsewhere.path(), newFolder());
    fs::create_directories(oldFolder());
    writeFile(oldFolder() + "/currlang.dat", "lang");

    App::get().migratePrefsForMAS();

    EXPECT_TRUE(fs::is_symlink(newFolder()));
    EXPECT_EQ(fs::read_symlink(newFolder()), elsewhere.path());
    EXPECT_EQ(readFile(elsewhere.file("notes.db")), "notes kept elsewhere");
    EXPECT_EQ(readFile(elsewhere.file("currlang.dat")), "lang");
    EXPECT_FALSE(fs::exists(oldFolder()));
}

// Both folders hold notes: the old file stays, and its notes show in the new one for the entries that
// have none there. An entry with a row of its own keeps it, an emptied note included.
TEST_F(Migration, OldNotesAreMergedWhereAnEntryHasNoneAndBothFilesStay) {
    fs::create_directories(oldFolder());
    fs::create_directories(newFolder());
    // Keys are type and id together: Points 7 and Protocols 7 are different entries.
    const std::vector<Note> oldNotes = {{"Charts", 1, "old chart note"},
                                        {"Points", 7, "old point note"},
                                        {"Points", 8, "cleared since"},
                                        {"Protocols", 7, "same id, other type"},
                                        {"Points", 9, ""}};
    // Points 8 has an emptied note in the new file, which still counts as that entry's row.
    const std::vector<Note> newNotes = {{"Points", 7, "new point note"}, {"Points", 8, ""}};
    makeNotes(oldFolder() + "/notes.db", oldNotes);
    makeNotes(newFolder() + "/notes.db", newNotes);
    // As an older version left them: readable by everyone.
    ::chmod(oldFolder().c_str(), 0755);
    ::chmod((oldFolder() + "/notes.db").c_str(), 0644);

    App::get().migratePrefsForMAS();

    // Charts 1 and Protocols 7 have no row in the new file and are appended after its rows; Points
    // 7 and 8 keep the new file's rows; Points 9 is not brought over since its old note is empty.
    const std::vector<Note> merged = {newNotes[0], newNotes[1], oldNotes[0], oldNotes[3]};
    EXPECT_EQ(notesIn(newFolder() + "/notes.db"), merged);
    // The old file itself is left with all its rows.
    EXPECT_EQ(notesIn(oldFolder() + "/notes.db"), oldNotes);
    // The old notes that stay are as private as the new ones.
    EXPECT_EQ(fileMode(oldFolder()), 0700u);
    // The migration also narrows the old folder to 0700 and its notes file to 0600.
    EXPECT_EQ(fileMode(oldFolder() + "/notes.db"), 0600u);

    // The next start finds the old file again and adds nothing.
    App::get().migratePrefsForMAS();
    // The old file is still there on the next start, yet the same rows are not added twice.
    EXPECT_EQ(notesIn(newFolder() + "/notes.db"), merged);

    // An old file that is no notes database changes nothing.
    writeFile(oldFolder() + "/notes.db", "not a database");
    // An old notes.db that is not a database is skipped, and left as it is.
    App::get().migratePrefsForMAS();
    EXPECT_EQ(notesIn(newFolder() + "/notes.db"), merged);
    EXPECT_EQ(readFile(oldFolder() + "/notes.db"), "not a database");
}

// Without an old folder the migration does not create the new one.
TEST_F(Migration, WithoutAnOldFolderNothingIsCreated) {
    App::get().migratePrefsForMAS();
    EXPECT_FALSE(fs::exists(newFolder()));
}

// Migrating a folder onto itself leaves its contents as they were.
TEST_F(Migration, OneFolderInBothPlacesIsLeftAlone) {
    fs::create_directories(newFolder());
    writeFile(newFolder() + "/notes.db", "notes");
    App::migrateFolder(item(newFolder()), item(newFolder()));
    EXPECT_EQ(readFile(newFolder() + "/notes.db"), "notes");
}

// Written by earlier versions 0755 and 0644; every start makes the program's own files private again.
TEST(PerUserFolder, AStartTightensTheFolderAndItsFiles) {
    // A full start (Event_Open) narrows the per-user folder to 0700 and only the listed program
    // files to 0600; other files and a link's target keep 0644.
    PrivateXdg xdg;
    const std::string folder = xdg.dataHome() + "/Conchiva PC";
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    for (const char* name : {"notes.db", "stat.dat", "currlang.dat", "stat.dat-journal", "letter.txt"}) {
        writeFile(folder + "/" + name, "");
        ::chmod((folder + "/" + name).c_str(), 0644);
    }
    TempDir outside;
    writeFile(outside.file("shared.txt"), "x");
    ::chmod(outside.file("shared.txt").c_str(), 0644);
    fs::create_symlink(outside.file("shared.txt"), folder + "/link");

    coretest::StubWindowHooks hooks;
    App app;
    app.Event_Open();

    EXPECT_EQ(fileMode(folder), 0700u);
    for (const char* name : {"notes.db", "stat.dat", "currlang.dat", "stat.dat-journal"})
        EXPECT_EQ(fileMode(folder + "/" + name), 0600u) << name;
    EXPECT_EQ(fileMode(folder + "/letter.txt"), 0644u) << "only the program's own files are tightened";
    EXPECT_EQ(fileMode(outside.file("shared.txt")), 0644u) << "a link in the folder is not followed";
}

// A missing per-user folder is created 0700. Where it is a link to another folder, that folder and
// its photo keep their modes, only notes.db is narrowed, and the link stays a link.
TEST(PerUserFolder, IsMadePrivateAndOnlyTheProgramsFilesAreTightenedWhereALinkLeads) {
    {
        PrivateXdg xdg;
        App::preparePerUserFolder();
        EXPECT_EQ(fileMode(xdg.dataHome() + "/Conchiva PC"), 0700u);
    }
    PrivateXdg xdg;
    TempDir elsewhere;
    ::chmod(elsewhere.path().c_str(), 0755);
    writeFile(elsewhere.file("notes.db"), "");
    ::chmod(elsewhere.file("notes.db").c_str(), 0644);
    writeFile(elsewhere.file("photo.jpg"), "");
    ::chmod(elsewhere.file("photo.jpg").c_str(), 0644);
    fs::create_directory_symlink(elsewhere.path(), xdg.dataHome() + "/Conchiva PC");
    App::preparePerUserFolder();
    // The folder a link leads to is the user's, and so are the other files in it.
    EXPECT_EQ(fileMode(elsewhere.path()), 0755u);
    EXPECT_EQ(fileMode(elsewhere.file("photo.jpg")), 0644u);
    EXPECT_EQ(fileMode(elsewhere.file("notes.db")), 0600u);
    EXPECT_TRUE(fs::is_symlink(xdg.dataHome() + "/Conchiva PC"));
}

// The first copy holds the lock until it lets go; the lock lives in the private temporary folder.
TEST(MyMutexTest, HoldsTheSessionLockUntilReleased) {
    // Handle is 0 while the lock is not held and 1 while it is; the lock file exists in the
    // runtime folder only while held, so a released lock can be obtained again.
    PrivateXdg xdg;
    MyMutex mutex("Conchiva PC");
    EXPECT_EQ(mutex.Handle(), 0);
    ASSERT_TRUE(mutex.Obtain());
    EXPECT_EQ(mutex.Handle(), 1);
    EXPECT_TRUE(fs::exists(xdg.runtimeDir() + "/Conchiva PC.lock"));
    mutex.Release();
    EXPECT_EQ(mutex.Handle(), 0);
    EXPECT_FALSE(fs::exists(xdg.runtimeDir() + "/Conchiva PC.lock"));
    EXPECT_TRUE(mutex.Obtain());
}
