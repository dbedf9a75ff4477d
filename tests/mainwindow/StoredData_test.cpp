// What the set-up does with damaged content databases and with links planted in the scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "platform/FolderItem.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace mainwindow_test;
namespace fs = std::filesystem;

namespace {
// An encrypted database with the program's key that holds only `statement`'s table.
void makeDatabaseWith(const std::string& path, const std::string& statement) {
    SQLDatabase db;
    db.DatabaseFile = std::make_shared<FolderItem>(path);
    db.EncryptionKey = Settings::DatabaseKey();
    ASSERT_TRUE(db.CreateDatabaseFile());
    ASSERT_TRUE(db.Execute(statement, {}));
}
} // namespace

// Each damaged file would still connect; the set-up checks its tables and pages and gives the
// message of that database, as for a missing one.
TEST_F(MainWindowTest, ADamagedContentDatabaseGivesItsMessage) {
    App& app = App::get();
    const auto saved = app.resourcesFolder;
    const std::string textMessage = Strings::translate("SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_TEXT_DATABASE");
    const std::string imagesMessage = Strings::translate("SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_IMAGES_DATABASE");
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const std::string&)> damage;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"0-byte tu.dat", "tu.dat", [](const std::string& p) { writeFile(p, ""); }, textMessage},
        {"table-less tu.dat", "tu.dat",
         [](const std::string& p) {
             fs::remove(p);
             makeDatabaseWith(p, "CREATE TABLE ChartInfo (id integer PRIMARY KEY, name text)");
         },
         textMessage},
        {"tu.dat damaged in page 40", "tu.dat", [](const std::string& p) { ASSERT_TRUE(damagePage(p, 40)); },
         textMessage},
        {"table-less hinh.dat", "hinh.dat",
         [](const std::string& p) {
             fs::remove(p);
             makeDatabaseWith(p, "CREATE TABLE background (id INTEGER PRIMARY KEY, file_name TEXT, image BLOB)");
         },
         imagesMessage},
        {"0-byte hinh-en.dat", "hinh-en.dat", [](const std::string& p) { writeFile(p, ""); }, imagesMessage},
        {"an intact copy", "tu.dat", [](const std::string&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir copy;
        for (const auto& e : fs::directory_iterator(saved->AbsolutePath()))
            fs::copy(e.path(), copy.file(e.path().filename().string()), fs::copy_options::recursive);
        c.damage(copy.file(c.file));
        SQLDatabase plain;
        plain.DatabaseFile = std::make_shared<FolderItem>(copy.file(c.file));
        plain.EncryptionKey = Settings::DatabaseKey();
        EXPECT_TRUE(plain.Connect()) << "the file still opens";
        plain.Close();

        messages().clear();
        app.resourcesFolder = std::make_shared<FolderItem>(copy.path());
        w->setup(true);
        app.resourcesFolder = saved;
        if (c.message.empty()) {
            EXPECT_TRUE(messages().empty());
            EXPECT_TRUE(app.txtDB->IsConnected());
        } else {
            EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        }
        EXPECT_TRUE(w->Visible());
        w->setup(true); // back on the bundle's databases
        ASSERT_TRUE(app.txtDB && app.txtDB->IsConnected());
    }
}

// The pictures of the scratch folder are written anew: a link planted at one of their names is never
// written through, and stays as it was.
TEST_F(MainWindowTest, SetUpNeverWritesThroughALinkInTheScratchFolder) {
    auto scratch = App::scratchFolder();
    ASSERT_TRUE(scratch && scratch->Directory());
    TempDir outside;
    const std::vector<std::string> names = {"pulsendaProSmall.jpg", "ElectricalFrequencyLegend.jpg",
                                            "LaserFrequencyLegend.jpg", "ChromaticFrequencyLegend.jpg"};
    for (const auto& name : names) {
        writeFile(outside.file(name), "someone's file");
        fs::remove(scratch->Child(name)->AbsolutePath());
        fs::create_symlink(outside.file(name), scratch->Child(name)->AbsolutePath());
    }

    w->setup(true);

    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string link = scratch->Child(name)->AbsolutePath();
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), outside.file(name));
        EXPECT_EQ(readFile(outside.file(name)), "someone's file");
        fs::remove(link);
    }
    w->setup(true); // the pictures again for the tests that follow
    for (const auto& name : names)
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch->Child(name)->AbsolutePath()))) << name;
}

// A notes file damaged since the last start: the set-up says so once, in the language of the set-up,
// with the count of notes kept, keeps the damaged file beside the new one, and the notes that could be
// read are the notes from then on.
TEST_F(MainWindowTest, ADamagedNotesDatabaseIsSaidOnceAndItsReadableNotesKept) {
    App& app = App::get();
    const auto file = app.notesDB->DatabaseFile;
    for (const char* language : {"English", "Espa\xC3\xB1ol"}) {
        SCOPED_TRACE(language);
        messages().clear();
        useLanguage(language);
        app.notesDB->SQLExecute("DELETE FROM notes");
        ASSERT_TRUE(app.notesDB->Execute("BEGIN TRANSACTION", {}));
        for (int64_t i = 1; i <= 200; ++i)
            ASSERT_TRUE(app.notesDB->Execute("INSERT INTO notes (item_type, item_id, value) VALUES ('Points', ?1, ?2)",
                                             {SQLValue(i), SQLValue(std::string(150, 'n'))}));
        ASSERT_TRUE(app.notesDB->Execute("COMMIT", {}));
        app.notesDB->Close();
        ASSERT_TRUE(damagePage(file->AbsolutePath(), 20));
        const std::string bytes = readFile(file->AbsolutePath());

        w->setup(true);
        w->setup(true);

        const std::string folder = file->Parent()->AbsolutePath();
        std::vector<std::string> kept;
        for (const auto& name : namesStartingWith(folder, "notes-damaged-"))
            kept.push_back((fs::path(folder) / name).string());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), bytes);
        auto rs = app.notesDB->Select("SELECT count(*) AS n FROM notes", {});
        ASSERT_TRUE(rs && !rs->IsEOF());
        const int64_t count = rs->Field("n")->IntegerValue();
        EXPECT_GE(count, 190);
        EXPECT_LT(count, 200);
        const std::string said = App::messageNaming(
            "YOUR_NOTES_DATABASE_WAS_DAMAGED__A_NEW_ONE_HOLDS_WHAT_COULD_BE_READ", FolderItem(kept[0]));
        EXPECT_NE(said.find("[COUNT]"), std::string::npos) << said;
        EXPECT_EQ(messages(), std::vector<std::string>{ReplaceAll(said, "[COUNT]", std::to_string(count))});
        fs::remove(kept[0]);
    }
}

// A scratch folder that takes no file: said once a run, and the window goes on with its list and
// pages. Folders at the pictures' names stand in for a full disk where permissions do not bind (root),
// a read-only folder where they do.
TEST_F(MainWindowTest, PicturesTheScratchFolderRefusesAreSaidOnceAndTheWindowGoesOn) {
    App& app = App::get();
    auto scratch = App::scratchFolder();
    ASSERT_TRUE(scratch && scratch->Directory());
    const std::vector<std::string> legends = {"ElectricalFrequencyLegend.jpg", "LaserFrequencyLegend.jpg",
                                              "ChromaticFrequencyLegend.jpg"};
    const bool root = ::geteuid() == 0;
    for (const auto& name : legends) {
        fs::remove(scratch->Child(name)->AbsolutePath());
        if (root)
            fs::create_directory(scratch->Child(name)->AbsolutePath());
    }
    if (!root)
        ::chmod(scratch->AbsolutePath().c_str(), 0500);

    for (const char* language : {"Espa\xC3\xB1ol", "English"}) {
        app.currLang = language;
        w->setup(true);
        EXPECT_TRUE(w->Visible());
        EXPECT_EQ(app.currLang, language);
        EXPECT_GT(w->namesListbox->ListCount(), 100);
    }

    ::chmod(scratch->AbsolutePath().c_str(), 0700);
    // Said in the language of the set-up that met the refusal first.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(scratch->AbsolutePath()), std::string::npos) << messages()[0];
    for (const auto& name : legends)
        fs::remove(scratch->Child(name)->AbsolutePath());
    app.currLang = Strings::kSpanish;
    w->setup(true); // the pictures again for the tests that follow
    app.currLang = Strings::kEnglish;
    w->setup(true);
    for (const auto& name : legends)
        EXPECT_TRUE(fs::is_regular_file(scratch->Child(name)->AbsolutePath())) << name;
    EXPECT_EQ(messages().size(), 1u);
}
