// An encrypted database read page by page without the engine: values come back as they were stored,
// and a page opens only with the key that made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/DatabasePages.h"
#include "platform/FolderItem.h"
#include "platform/SQLDatabase.h"

namespace {
constexpr const char* kKey = "testkey1";

// A value as its kind and its exact bytes, to compare and to show.
std::string shown(const SQLValue& v) {
    if (std::holds_alternative<std::nullptr_t>(v))
        return "null";
    if (const auto* n = std::get_if<int64_t>(&v))
        return "integer " + std::to_string(*n);
    if (const auto* d = std::get_if<double>(&v))
        return "real " + std::to_string(*d);
    if (const auto* b = std::get_if<SQLBlob>(&v))
        return "blob " + b->bytes;
    return "text " + std::get<std::string>(v);
}
} // namespace

TEST(DatabasePages, RowsComeBackAsStoredOnlyWithTheKeyThatMadeThem) {
    TempDir dir;
    const std::string path = dir.file("values.db");
    // Each kind of stored value, integers of every width and sign, and text and bytes of every length
    // class: short, and long enough to go on over pages of their own.
    const std::vector<SQLValue> values = {nullptr,
                                          int64_t(0),
                                          int64_t(1),
                                          int64_t(-1),
                                          int64_t(127),
                                          int64_t(-129),
                                          int64_t(40000),
                                          int64_t(-8388609),
                                          int64_t(1) << 40,
                                          INT64_MIN,
                                          INT64_MAX,
                                          -2.5,
                                          std::string(),
                                          std::string("text with a \0 inside", 20),
                                          std::string("ñandú ☺"),
                                          std::string(5000, 'x') + "end",
                                          SQLBlob{std::string("\x00\xff\x01", 3)},
                                          SQLBlob{std::string(3000, '\x7f')}};
    {
        SQLDatabase db;
        db.DatabaseFile = std::make_shared<FolderItem>(path);
        db.EncryptionKey = kKey;
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(db.Execute("CREATE TABLE t (id integer PRIMARY KEY, v)", {}));
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(db.Execute("INSERT INTO t (id, v) VALUES (?1, ?2)", {SQLValue(int64_t(i + 1)), values[i]}));
    }
    const FolderItem file(path);

    // Found on the leaves one by one, and through the table's tree from the root that the schema names.
    const DatabasePages pages(file, kKey);
    std::vector<bool> reached;
    for (const bool throughTree : {false, true}) {
        SCOPED_TRACE(throughTree ? "through the tree" : "leaf by leaf");
        std::vector<SQLValue> found(values.size(), std::string("missing"));
        auto take = [&](DatabasePages::Row&& row) {
            if (row.values.size() == 2 && row.rowid >= 1 && size_t(row.rowid) <= values.size())
                found[size_t(row.rowid - 1)] = row.values[1];
        };
        if (throughTree)
            EXPECT_TRUE(pages.TableRows(pages.TableRoot("T"), take, reached));
        else
            pages.LeafRows(take);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(shown(found[i]), shown(values[i])) << "row " << i + 1;
    }
    EXPECT_EQ(pages.FirstFailingPage(), 0);

    EXPECT_TRUE(DatabasePages(file, kKey).AnyPageOpens());
    EXPECT_FALSE(DatabasePages(file, "otherkey").AnyPageOpens());
    EXPECT_EQ(DatabasePages(file, "otherkey").FirstFailingPage(), 1);
    size_t otherKeyRows = 0;
    DatabasePages(file, "otherkey").LeafRows([&](DatabasePages::Row&&) { ++otherKeyRows; });
    EXPECT_EQ(otherKeyRows, 0u);
    ASSERT_TRUE(damagePage(path, 2));
    EXPECT_FALSE(DatabasePages(file, kKey).Page(2));
    EXPECT_TRUE(DatabasePages(file, kKey).Page(1));
}

// Every page is checked on its own code: a flipped byte, a page of zeros (which the engine reads as a
// page of zeros, without a word) and the part of a page that a file cut short ends with each fail, and
// the first page that fails is named.
TEST(DatabasePages, APageThatFailsItsCheckIsFound) {
    TempDir dir;
    const std::string path = dir.file("pages.db");
    {
        SQLDatabase db;
        db.DatabaseFile = std::make_shared<FolderItem>(path);
        db.EncryptionKey = kKey;
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(db.Execute("CREATE TABLE t (v)", {}));
        ASSERT_TRUE(db.Execute("INSERT INTO t (v) VALUES (?1)", {SQLValue(std::string(600 * 1024, 'x'))}));
    }
    const std::string sound = readFile(path);
    const size_t pages = sound.size() / DatabasePages::kPageSize;
    ASSERT_GT(pages, 512u) << "the file spans more than one read";
    struct Case {
        const char* what;
        std::string bytes;
        int64_t failing;
    };
    auto flipped = [&](size_t page, size_t at) {
        std::string bytes = sound;
        bytes[(page - 1) * DatabasePages::kPageSize + at] ^= 0x01;
        return bytes;
    };
    const std::vector<Case> cases = {
        {"sound", sound, 0},
        {"a flipped byte in the first page's content", flipped(1, 200), 1},
        {"a flipped byte in a page's code", flipped(300, 1000), 300},
        {"the last page zeroed", withPageZeroed(sound, pages), int64_t(pages)},
        {"a page zeroed past the first 256 pages", withPageZeroed(sound, 400), 400},
        {"cut half-way through the last page", sound.substr(0, sound.size() - 512), int64_t(pages)},
        {"cut to part of its salt", sound.substr(0, 10), 1},
        {"empty (a database without a page yet)", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.bytes);
        EXPECT_EQ(DatabasePages(FolderItem(path), kKey).FirstFailingPage(), c.failing);
    }
}
