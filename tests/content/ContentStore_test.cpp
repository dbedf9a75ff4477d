// The content store on the bundled content, with no window and no web view.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "content/ContentStore.h"
#include "content/ListItem.h"
#include "core/App.h"
#include "core/Strings.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace {
namespace fs = std::filesystem;

std::string bundleFile(const std::string& name) { return App::getResourcesFolder()->Child(name)->AbsolutePath(); }
// The English content databases of the bundle, copied into a folder that stands for the resources.
void copyEnglishContent(const TempDir& resources) {
    for (const char* name : {"hinh.dat", "hinh-en.dat", "tu.dat"})
        fs::copy_file(bundleFile(name), resources.file(name));
}
const char* const kLegends[] = {"ElectricalFrequencyLegend", "LaserFrequencyLegend", "ChromaticFrequencyLegend"};

// Private user folders and a scratch folder; the resources folder is the bundle's (the binary's,
// as in the program) unless a test gives its own.
class ContentStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(App::prepareScratchFolder()); }

    static std::vector<std::string> headers(const OpenedContent& c) {
        std::vector<std::string> names;
        for (const auto& item : c.items)
            if (item->ItemType == "Header")
                names.push_back(item->Name);
        return names;
    }
    static bool scratchHolds(const std::string& file) { return App::scratchFolder()->Child(file)->Exists(); }

    PrivateXdg xdg;
    App app;
};

TEST_F(ContentStoreTest, OpensTheBundledContentAndReadsTheList) {
    OpenedContent c = ContentStore::contentFor(Strings::kEnglish);
    EXPECT_EQ(c.txtDB->DatabaseFile->Name(), "tu.dat");
    EXPECT_EQ(c.imgDBLocalized->DatabaseFile->Name(), "hinh-en.dat");
    EXPECT_FALSE(c.txtDB->IsConnected()) << "made closed";
    c.scratch = ContentStore::scratchPicturesToWrite(true);
    ContentStore::openContent(c, true);

    ASSERT_EQ(c.error, nullptr) << c.error;
    for (const auto& db : {c.imgDB, c.imgDBLocalized, c.txtDB, c.notesDB})
        EXPECT_TRUE(db->IsConnected()) << db->DatabaseFile->Name();
    EXPECT_TRUE(c.notesDB->DatabaseFile->Exists()) << "the first run makes the notes file";
    EXPECT_EQ(headers(c), (std::vector<std::string>{"Information", "Charts", "Protocols", "Points"}));
    EXPECT_GT(c.items.size(), 100u);
    ASSERT_TRUE(c.legend.valid());
    EXPECT_TRUE(c.legend.get()) << "the legend was decoded";
    EXPECT_TRUE(scratchHolds("pulsendaProSmall.jpg"));
    for (const char* legend : kLegends)
        EXPECT_TRUE(scratchHolds(std::string(legend) + ".jpg")) << legend;

    // In Spanish the localized pictures and texts are the Spanish ones, and the files say so.
    OpenedContent es = ContentStore::contentFor(Strings::kSpanish);
    EXPECT_EQ(es.txtDB->DatabaseFile->Name(), "tu-es.dat");
    EXPECT_EQ(es.imgDBLocalized->DatabaseFile->Name(), "hinh-es.dat");
    EXPECT_NE(es.files, c.files);
    ContentStore::openContent(es, false);
    ASSERT_EQ(es.error, nullptr) << es.error;
    EXPECT_FALSE(es.legend.valid()) << "not asked for";
    EXPECT_EQ(headers(es).size(), 4u);
}

// The set-up takes what was read ahead only when it was read for the files it needs; either way the
// read-ahead is over once asked for.
TEST_F(ContentStoreTest, ReadAheadIsTakenOnlyForTheFilesItWasReadFor) {
    struct Case {
        std::string readFor, wanted;
        bool taken;
    };
    for (const Case& t : std::vector<Case>{{Strings::kEnglish, Strings::kEnglish, true},
                                           {Strings::kEnglish, Strings::kSpanish, false},
                                           {Strings::kSpanish, Strings::kSpanish, true}}) {
        SCOPED_TRACE(t.readFor + " read ahead, " + t.wanted + " wanted");
        for (const char* legend : kLegends)
            App::scratchFolder()->Child(std::string(legend) + ".jpg")->Delete();
        ContentStore store;
        store.readAhead(t.readFor);
        const OpenedContent wanted = ContentStore::contentFor(t.wanted);
        auto early = store.takeReadAhead(wanted.files);
        ASSERT_EQ(early.has_value(), t.taken);
        EXPECT_FALSE(store.takeReadAhead(wanted.files)) << "taken or dropped once";
        for (const char* legend : kLegends)
            EXPECT_TRUE(scratchHolds(std::string(legend) + ".jpg")) << "written while reading ahead: " << legend;
        if (!t.taken)
            continue;
        ASSERT_EQ(early->error, nullptr);
        EXPECT_EQ(early->files, wanted.files);
        EXPECT_TRUE(early->txtDB->IsConnected());
        EXPECT_EQ(headers(*early).size(), 4u);
        EXPECT_TRUE(early->legend.valid());
        // Its legends count as written for that language: the set-up has nothing left to write,
        // while a change of language writes them again.
        EXPECT_TRUE(store.startScratchPictures(t.wanted, early->imgDB, early->imgDBLocalized).empty());
        const std::string other = t.wanted == Strings::kEnglish ? Strings::kSpanish : Strings::kEnglish;
        OpenedContent next = ContentStore::contentFor(other);
        ContentStore::openContent(next, false);
        ASSERT_EQ(next.error, nullptr);
        auto writes = store.startScratchPictures(other, next.imgDB, next.imgDBLocalized);
        EXPECT_EQ(writes.size(), std::size(kLegends));
        for (auto& write : writes)
            EXPECT_TRUE(write.get());
    }
}

// A quit before the set-up waits for the read-ahead and lets it go, and still learns whether the key
// opened the content.
TEST_F(ContentStoreTest, DroppingTheReadAheadLeavesNothingToTake) {
    ContentStore store;
    store.dropReadAhead();
    EXPECT_FALSE(store.droppedContentOpened());
    store.readAhead(Strings::kEnglish);
    store.dropReadAhead();
    EXPECT_TRUE(store.droppedContentOpened());
    EXPECT_FALSE(store.takeReadAhead(ContentStore::contentFor(Strings::kEnglish).files));
}

// Each database that cannot be opened gives the message of the first that failed, in file order, with
// its cause (the file and what was wrong with it, never the key), and leaves the content without a list.
TEST_F(ContentStoreTest, ADatabaseThatCannotBeOpenedGivesItsMessage) {
    const char* const kImages = "SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_IMAGES_DATABASE";
    const char* const kText = "SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_TEXT_DATABASE";
    const char* const kNotes = "SORRY__YOUR_NOTES_FILE_IS_NO_FILE__NOTHING_WAS_CHANGED";
    struct Case {
        const char* what;
        std::string file;   // in the resources folder, or "notes.db" in the per-user folder
        std::string source; // a bundle file copied in its place; empty: garbage bytes; "-": missing; "/": a folder
        const char* error;
        std::string cause; // after the failing file's path and ": "
    };
    const std::string kNotADatabase = "file is encrypted or is not a database";
    const std::vector<Case> cases = {
        {"no common pictures", "hinh.dat", "-", kImages, "the database file does not exist"},
        {"damaged localized pictures", "hinh-en.dat", "", kImages, kNotADatabase},
        {"texts where pictures belong", "hinh.dat", "tu.dat", kImages, "no table background"},
        {"pictures where texts belong", "tu.dat", "hinh-en.dat", kText, "no table imageText"},
        {"damaged texts", "tu.dat", "", kText, kNotADatabase},
        {"a folder where the notes belong", "notes.db", "/", kNotes, "not a regular file but a folder"},
        {"pictures and texts damaged: pictures first", "tu.dat hinh.dat", "", kImages, kNotADatabase},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        TempDir resources;
        copyEnglishContent(resources);
        auto perUser = App::perUserFolder();
        perUser->CreateAsFolder();
        perUser->Child("notes.db")->Delete();
        for (const auto& name : Split(t.file, " ")) {
            const std::string path = name == "notes.db" ? perUser->Child(name)->AbsolutePath() : resources.file(name);
            fs::remove(path);
            if (t.source.empty())
                writeFile(path, std::string(8192, 'x'));
            else if (t.source == "/")
                fs::create_directory(path);
            else if (t.source != "-")
                fs::copy_file(bundleFile(t.source), path);
        }
        app.resourcesFolder = std::make_shared<FolderItem>(resources.path());
        OpenedContent c = ContentStore::contentFor(Strings::kEnglish);
        ContentStore::openContent(c, true);
        ASSERT_NE(c.error, nullptr);
        EXPECT_STREQ(c.error, t.error);
        const std::string failed = Split(t.file, " ").back();
        const std::string path = failed == "notes.db" ? perUser->Child(failed)->AbsolutePath() : resources.file(failed);
        EXPECT_EQ(c.cause, path + ": " + t.cause);
        EXPECT_EQ(c.cause.find(Settings::DatabaseKey()), std::string::npos);
        EXPECT_TRUE(c.items.empty());
        EXPECT_FALSE(c.legend.valid());
        if (t.error != kNotes) {
            EXPECT_FALSE(c.txtDB->IsConnected() && c.imgDB->IsConnected() && c.imgDBLocalized->IsConnected());
        } else {
            EXPECT_STREQ(c.notesStanding, "A_FOLDER");
        }
    }
}

// Content that opens and passes the page check but lacks a column the program reads, or rows it
// needs, gives the message of its database as a damaged one does.
TEST_F(ContentStoreTest, ContentWithoutAColumnOrRowsItNeedsGivesItsMessage) {
    const char* const kImages = "SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_IMAGES_DATABASE";
    const char* const kText = "SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_TEXT_DATABASE";
    struct Case {
        const char* what;
        const char* file;
        const char* change;
        const char* error; // none: the content opens
    };
    const std::vector<Case> cases = {
        {"points without their side", "tu.dat",
         "CREATE TABLE p AS SELECT id, name, description, tcm, aka, emotions, x_coord, y_coord, point_type, image_id, "
         "is_posterior FROM PointInfo; DROP TABLE PointInfo; ALTER TABLE p RENAME TO PointInfo",
         kText},
        {"no charts", "tu.dat", "DELETE FROM ChartInfo", kText},
        {"no information page text", "tu.dat", "DELETE FROM imageText", kText},
        {"no points of protocols", "tu.dat", "DELETE FROM ProtocolToPoint", kText},
        {"pictures without names", "hinh.dat",
         "CREATE TABLE i AS SELECT id, image FROM image; DROP TABLE image; ALTER TABLE i RENAME TO image", kImages},
        {"no localized pictures", "hinh-en.dat", "DELETE FROM image", kImages},
        {"no localized backgrounds, as always", "hinh-en.dat", "DELETE FROM background", nullptr},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        TempDir resources;
        copyEnglishContent(resources);
        {
            SQLDatabase db;
            db.DatabaseFile = std::make_shared<FolderItem>(resources.file(t.file));
            db.EncryptionKey = Settings::DatabaseKey();
            ASSERT_TRUE(db.Connect());
            db.SQLExecute(t.change);
            ASSERT_FALSE(db.Error()) << db.ErrorMessage();
        }
        app.resourcesFolder = std::make_shared<FolderItem>(resources.path());
        OpenedContent c = ContentStore::contentFor(Strings::kEnglish);
        ContentStore::openContent(c, false);
        if (t.error) {
            ASSERT_NE(c.error, nullptr);
            EXPECT_STREQ(c.error, t.error);
            EXPECT_TRUE(c.items.empty());
        } else {
            EXPECT_EQ(c.error, nullptr);
            EXPECT_GT(c.items.size(), 100u);
        }
    }
}
} // namespace
