// An encrypted database read page by page without the engine: values come back as they were stored,
// and a page opens only with the key that made it.
#include <gtest/gtest.h>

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

    std::vector<SQLValue> found(values.size(), std::string("missing"));
    for (const auto& row : DatabasePages(file, kKey).LeafRows())
        if (row.values.size() == 2 && row.rowid >= 1 && size_t(row.rowid) <= values.size())
            found[size_t(row.rowid - 1)] = row.values[1];
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(shown(found[i]), shown(values[i])) << "row " << i + 1;

    EXPECT_TRUE(DatabasePages(file, kKey).AnyPageOpens());
    EXPECT_FALSE(DatabasePages(file, "otherkey").AnyPageOpens());
    EXPECT_TRUE(DatabasePages(file, "otherkey").LeafRows().empty());
    ASSERT_TRUE(damagePage(path, 2));
    EXPECT_FALSE(DatabasePages(file, kKey).Page(2));
    EXPECT_TRUE(DatabasePages(file, kKey).Page(1));
}
