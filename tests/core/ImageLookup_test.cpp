/*
 * Tests how App finds a stored picture by key in a common and a localised image database, each
 * holding a background and an image table. Every stored picture has its own width, so the width of
 * the result tells which table and row answered. getImage tries the common background, common
 * image, localised background and localised image tables in that order; a key of digits is looked
 * up as an id, any other as a file name. Keys are matched as values, so quoting or SQL in a key
 * finds nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/App.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"
#include "platform/SQLDatabase.h"

namespace {
struct Row {
    int64_t id;
    std::string name;
    // Width 0 stores bytes that are not a PNG, to test a hit that yields no picture.
    int width; // 0: bytes that are no PNG
};

std::string pngOfWidth(int width) { return Picture::New(width, 2)->toPNGData(); }

SQLDatabasePtr makeImageDatabase(const std::string& path, const std::vector<Row>& background,
                                 const std::vector<Row>& image) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(path);
    db->EncryptionKey = "testkey1";
    if (!db->CreateDatabaseFile())
        return nullptr;
    const std::pair<const char*, const std::vector<Row>*> tables[] = {{"background", &background}, {"image", &image}};
    for (const auto& [table, rows] : tables) {
        db->SQLExecute(std::string("CREATE TABLE ") + table + " (id INTEGER PRIMARY KEY, file_name TEXT, image BLOB)");
        for (const auto& r : *rows) {
            // Non-PNG rows get text starting with a GIF header.
            const std::string bytes = r.width ? pngOfWidth(r.width) : std::string("GIF89a not a png");
            db->Execute(std::string("INSERT INTO ") + table + " (id, file_name, image) VALUES (?1, ?2, ?3)",
                        {r.id, r.name, bytes});
        }
    }
    return db;
}

// The width of each stored picture tells which table answered.
class ImageLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // Ant is in three tables, Both in two, and Bad is a non-PNG hit in the common image table
        // before a valid one in the localised background.
        app.imgDB = makeImageDatabase(dir.file("hinh.dat"), {{1, "Ant", 1}, {2, "Both", 2}},
                                      {{3, "Ant", 3}, {4, "ImgOnly", 4}, {5, "Bad", 0}});
        app.imgDBLocalized =
            makeImageDatabase(dir.file("hinh-en.dat"), {{6, "Both", 5}, {7, "LocBg", 6}, {8, "Bad", 7}},
                              {{9, "LocImg", 8}, {10, "Ant", 9}, {12, "Twelve", 10}, {13, "", 11}});
        ASSERT_TRUE(app.imgDB && app.imgDBLocalized);
    }
    // -1 marks no picture.
    static int widthOf(const PicturePtr& p) { return p ? p->Width() : -1; }

    TempDir dir;
    App app;
};
} // namespace

// Bad gives none although the localised background holds a valid Bad of width 7: the first hit
// ends the look-up. Key 5 finds row 5, which is not a PNG.
TEST_F(ImageLookup, FourTablesInTheirOrder) {
    struct Case {
        std::string key;
        int width; // -1: none
    };
    const std::vector<Case> cases = {
        {"Ant", 1},                 // both databases and both tables: the common background
        {"Both", 2},                // the common database before the localised one
        {"ImgOnly", 4},             // second query
        {"LocBg", 6},               // third query
        {"LocImg", 8},              // fourth query
        {"Bad", -1},                // a hit that is no PNG ends the look-up
        {"Missing", -1},  {"3", 3}, // numeric keys are ids
        {"12", 10},       {"5", -1}, {"99", -1}, {"It's", -1}, {"x' OR '1'='1", -1}, // text never changes the statement
        {"1 OR 1=1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(widthOf(app.getImage(c.key)), c.width);
    }
}

TEST_F(ImageLookup, ByNameAndByIdDirectly) {
    // The empty name matches only row 13, whose file name is empty.
    EXPECT_EQ(widthOf(app.getImageByName("")), 11); // only the row with an empty name
    // By name, 12 is only text and finds nothing; by id it finds row 12 of width 10, and Ant is no
    // id.
    EXPECT_EQ(widthOf(app.getImageByName("12")), -1);
    EXPECT_EQ(widthOf(app.getImageByID("12")), 10);
    EXPECT_EQ(widthOf(app.getImageByID("Ant")), -1);
}

// A missing database is skipped: without the localised one, LocImg finds nothing while Ant still
// comes from the common one; without both, nothing is found.
TEST_F(ImageLookup, NoConnectionGivesNone) {
    app.imgDBLocalized = nullptr;
    EXPECT_EQ(widthOf(app.getImage("LocImg")), -1);
    EXPECT_EQ(widthOf(app.getImage("Ant")), 1);
    app.imgDB = nullptr;
    EXPECT_EQ(widthOf(app.getImage("Ant")), -1);
}
