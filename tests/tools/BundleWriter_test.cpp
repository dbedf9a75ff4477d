/*
 * Tests BundleWriter by building bundle files into temporary folders and reopening them through
 * SQLDatabase with the test key. The text-database tests pass a schema and a folder of .sql files
 * to writeTextDatabase, then check load order, quoting, encryption, keeping the old file when a
 * build fails, file modes and refusal without a key. The image tests pass StoredPicture lists to
 * writeImageDatabases and read the rows back, checking the target database and table, the PNG
 * round trip, and the refusal of names the program would read as ids. Each test writes into a
 * fresh TempDir, so listing the folder afterwards shows exactly what the writer left behind.
 */
#include "BundleWriter.h"

#include "common/TestSupport.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

#include <QImage>

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The writer and open() only need to agree on this key; an empty key is tested separately, as a
// refusal.
const std::string kKey = "k3y-T3st";
// The path comes from joining string literals at compile time, so both schemas are read from the
// source tree.
const std::string kSchema = CONCHIVA_SOURCE_DIR "/data/schema.sql";
const std::string kImageSchema = CONCHIVA_SOURCE_DIR "/data/image-schema.sql";

// Returns nullptr when Connect fails, which is how a wrong key is shown to be refused.
std::shared_ptr<SQLDatabase> open(const std::string& path, const std::string& key = kKey) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(path);
    db->EncryptionKey = key;
    return db->Connect() ? db : nullptr;
}

// Reads field 1 of the first row as an integer, and returns -1 when the select fails or finds no
// row, so a broken query can never pass as a count of 0.
int count(SQLDatabase& db, const std::string& sql) {
    const RecordSetPtr rs = db.SQLSelect(sql);
    return (rs && !rs->IsEOF()) ? int(rs->IdxField(1)->IntegerValue()) : -1;
}

// A single opaque colour lets any pixel be checked after the PNG round trip.
QImage solid(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

TEST(BundleWriter, LoadsContentFilesInNameOrderIntoEncryptedDatabase) {
    TempDir out;
    TempDir content;
    // The second file needs the first one's row; content files may carry their own transaction.
    writeFile(
        content.file("20-points.sql"),
        "BEGIN TRANSACTION;\nINSERT INTO ChartToPoint (chart_id, point_id) SELECT id, 7 FROM ChartInfo;\nCOMMIT;\n");
    // This file is written second but its name sorts first, so ChartToPoint gets its row only if
    // files run in name order rather than creation order. The semicolon inside the quoted name and
    // the doubled quote check that statements are not cut at every ';' and that SQL escaping
    // survives.
    writeFile(content.file("10-charts.sql"), "INSERT INTO ChartInfo (id, name, description) VALUES (1, 'Chart; one', "
                                             "'<p>it''s</p>');\n");
    // A file without the .sql extension must be neither run nor copied to the output.
    writeFile(content.file("notes.txt"), "not SQL, not loaded");

    BundleWriter writer(out.path(), kKey);
    ASSERT_TRUE(writer.writeTextDatabase("tu.dat", kSchema, content.path())) << writer.error();
    // rfind(prefix, 0) is a starts-with test; npos means the file does not open with the plain
    // SQLite header.
    EXPECT_EQ(readFile(out.file("tu.dat")).rfind("SQLite format 3", 0), std::string::npos);

    auto db = open(out.file("tu.dat"));
    ASSERT_TRUE(db);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM ChartToPoint WHERE chart_id = 1 AND point_id = 7"), 1);
    const RecordSetPtr rs = db->SQLSelect("SELECT name, description FROM ChartInfo");
    ASSERT_TRUE(rs && !rs->IsEOF());
    EXPECT_EQ(rs->Field("name")->StringValue(), "Chart; one");
    EXPECT_EQ(rs->Field("description")->StringValue(), "<p>it's</p>");
    // A wrong key must make Connect fail rather than open a database full of unreadable pages.
    EXPECT_FALSE(open(out.file("tu.dat"), "wrongkey"));
    // Only tu.dat remains, so no temporary or journal file is left beside it.
    EXPECT_EQ(namesInFolder(out.path()), std::vector<std::string>{"tu.dat"});
}

// A content folder that does not exist is not an error: the schema alone yields every table, each
// one empty.
TEST(BundleWriter, MissingContentGivesEmptyTables) {
    TempDir out;
    BundleWriter writer(out.path(), kKey);
    ASSERT_TRUE(writer.writeTextDatabase("tu-es.dat", kSchema, out.file("no-such-folder"))) << writer.error();
    auto db = open(out.file("tu-es.dat"));
    ASSERT_TRUE(db);
    for (const char* table : {"imageText", "ChartInfo", "ProtocolInfo", "PointInfo", "ChartToPoint", "ProtocolToPoint"})
        EXPECT_EQ(count(*db, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
}

TEST(BundleWriter, FailedBuildKeepsThePreviousFileAndLeavesNoPartialOne) {
    TempDir out;
    TempDir content;
    writeFile(content.file("a.sql"), "INSERT INTO ChartInfo (id, name) VALUES (1, 'Old');");
    BundleWriter writer(out.path(), kKey);
    ASSERT_TRUE(writer.writeTextDatabase("tu.dat", kSchema, content.path())) << writer.error();
    const std::string before = readFile(out.file("tu.dat"));

    writeFile(content.file("b.sql"), "\n\nINSERT INTO NoSuchTable VALUES (1);");
    EXPECT_FALSE(writer.writeTextDatabase("tu.dat", kSchema, content.path()));
    EXPECT_NE(writer.error().find("b.sql:3"), std::string::npos) << writer.error();
    // A byte-identical old file shows the new one is built elsewhere and moved into place only on
    // success.
    EXPECT_EQ(readFile(out.file("tu.dat")), before);
    EXPECT_EQ(namesInFolder(out.path()), std::vector<std::string>{"tu.dat"});
}

// Built by root under a strict umask (sudo), the bundle is still read by every other user: a file
// written through the user-data path would otherwise come out 0600.
TEST(BundleWriter, WritesEveryFileReadableByAllWhateverTheUmask) {
    TempDir out;
    TempDir content;
    writeFile(content.file("a.sql"), "INSERT INTO ChartInfo (id, name) VALUES (1, 'One');");
    writeFile(content.file("conchiva.conf"), "db_key = x\n");
    // A 077 umask would leave new files at 0600. The result goes into ok, and the umask is
    // restored before any ASSERT can return early and leak it to later tests.
    const mode_t saved = ::umask(077);
    BundleWriter writer(out.path(), kKey);
    const bool ok = writer.writeTextDatabase("tu.dat", kSchema, content.path()) &&
                    writer.copyFile(content.file("conchiva.conf"), "conchiva.conf") &&
                    writer.writeLangFile(CONCHIVA_SOURCE_DIR "/Resources/lang");
    ::umask(saved);
    ASSERT_TRUE(ok) << writer.error();
    for (const char* name : {"tu.dat", "conchiva.conf", "lang.dat"}) {
        ASSERT_TRUE(std::filesystem::exists(out.file(name))) << name;
        // The 07777 mask keeps the permission and special bits and drops the file-type bits.
        EXPECT_EQ(fileMode(out.file(name), 07777), 0644u) << name;
    }
}

TEST(BundleWriter, RefusesToWriteWithoutKey) {
    TempDir out;
    // With an empty key the writer must fail before it creates anything at all.
    BundleWriter writer(out.path(), "");
    EXPECT_FALSE(writer.writeTextDatabase("tu.dat", kSchema, out.path()));
    EXPECT_TRUE(namesInFolder(out.path()).empty());
}

TEST(BundleWriter, StoresEachPictureInItsDatabaseAndTable) {
    TempDir out;
    BundleWriter writer(out.path(), kKey);
    // The queries below read each entry back as database, table, id, file name and image.
    const std::vector<StoredPicture> pictures = {
        {"hinh", "background", 1, "Ant", solid(4, 3)},
        {"hinh", "image", 12, "Point 12", solid(2, 2)},
        {"hinh-es", "image", 40, "Legend", solid(5, 5)},
    };
    ASSERT_TRUE(writer.writeImageDatabases(kImageSchema, pictures)) << writer.error();

    auto hinh = open(out.file("hinh.dat"));
    // hinh-en.dat gets no picture here, yet it must still exist and open with an empty image
    // table.
    auto en = open(out.file("hinh-en.dat"));
    auto es = open(out.file("hinh-es.dat"));
    ASSERT_TRUE(hinh && en && es);
    EXPECT_EQ(count(*hinh, "SELECT COUNT(*) FROM background WHERE file_name = 'Ant' AND id = 1"), 1);
    EXPECT_EQ(count(*hinh, "SELECT COUNT(*) FROM image WHERE id = '12'"), 1);
    EXPECT_EQ(count(*en, "SELECT COUNT(*) FROM image"), 0);
    EXPECT_EQ(count(*es, "SELECT COUNT(*) FROM image WHERE file_name = 'Legend'"), 1);

    const RecordSetPtr rs = hinh->SQLSelect("SELECT image FROM background WHERE file_name = 'Ant'");
    ASSERT_TRUE(rs && !rs->IsEOF());
    const std::string png = rs->Field("image")->StringValue();
    // The image column comes back as raw bytes and is decoded as PNG; the size and the red colour
    // must survive.
    const QImage back = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
    EXPECT_EQ(back.size(), QSize(4, 3));
    EXPECT_EQ(back.pixel(0, 0), QColor(Qt::red).rgb());
}

TEST(BundleWriter, RejectsPicturesTheProgramCouldNotFind) {
    const std::vector<std::pair<std::string, StoredPicture>> cases = {
        {"numeric name", {"hinh", "image", 1, "12", solid(1, 1)}},
        {"apostrophe", {"hinh", "image", 1, "Shen Men's", solid(1, 1)}},
        {"unknown table", {"hinh", "images", 1, "Ant", solid(1, 1)}},
        {"unknown database", {"hinh-fr", "image", 1, "Ant", solid(1, 1)}},
        {"no image", {"hinh", "image", 1, "Ant", QImage()}},
    };
    for (const auto& [name, picture] : cases) {
        TempDir out;
        BundleWriter writer(out.path(), kKey);
        // Each bad picture alone must be refused, and nothing may be written.
        EXPECT_FALSE(writer.writeImageDatabases(kImageSchema, {picture})) << name;
        EXPECT_TRUE(namesInFolder(out.path()).empty()) << name;
    }
    TempDir out;
    BundleWriter writer(out.path(), kKey);
    // Two pictures in the same database and table that share id 3 are refused as duplicates.
    EXPECT_FALSE(writer.writeImageDatabases(
        kImageSchema, {{"hinh", "image", 3, "A", solid(1, 1)}, {"hinh", "image", 3, "B", solid(1, 1)}}));

    // A name is refused exactly when the program would read it as an id.
    for (const auto& [name, numeric] : std::vector<std::pair<std::string, bool>>{
             {" 1e3 ", true}, {"-3.5", true}, {"inf", false}, {"NaN", false}, {"Point 12", false}}) {
        // From these cases, surrounding blanks, exponents and decimals still count as numeric,
        // while "inf" and "NaN" are accepted as names.
        TempDir dir;
        BundleWriter w(dir.path(), kKey);
        EXPECT_EQ(w.writeImageDatabases(kImageSchema, {{"hinh", "image", 1, name, solid(1, 1)}}), !numeric) << name;
    }
}

} // namespace
