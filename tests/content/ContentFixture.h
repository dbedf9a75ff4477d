// Small content databases made by the tests: the text database from the program's own schema plus
// the rows a test inserts, image databases with tiny pictures, and an empty notes database.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "content/ListItem.h"
#include "core/App.h"
#include "platform/Color.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/SQLDatabase.h"

namespace contenttest {

inline const char* const kKey = "testkey1";

inline SQLDatabasePtr openNew(const std::string& path) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(path);
    db->EncryptionKey = kKey;
    return db->CreateDatabaseFile() ? db : nullptr;
}

// The schema of the bundle's text database, then the test's rows.
inline SQLDatabasePtr makeTextDatabase(const std::string& path, const std::string& inserts) {
    auto db = openNew(path);
    if (!db)
        return nullptr;
    db->SQLExecute(readFile(CONCHIVA_SOURCE_DIR "/data/schema.sql"));
    if (db->Error())
        return nullptr;
    db->SQLExecute(inserts);
    return db->Error() ? nullptr : db;
}

struct ImageRow {
    int64_t id;
    std::string fileName;
    PicturePtr picture;
};

inline SQLDatabasePtr makeImageDatabase(const std::string& path, const std::vector<ImageRow>& background,
                                        const std::vector<ImageRow>& image) {
    auto db = openNew(path);
    if (!db)
        return nullptr;
    db->SQLExecute(readFile(CONCHIVA_SOURCE_DIR "/data/image-schema.sql"));
    const std::pair<const char*, const std::vector<ImageRow>*> tables[] = {{"background", &background},
                                                                           {"image", &image}};
    for (const auto& [table, rows] : tables)
        for (const auto& r : *rows)
            if (!db->Execute(std::string("INSERT INTO ") + table + " (id, file_name, image) VALUES (?1, ?2, ?3)",
                             {r.id, r.fileName, r.picture->toPNGData()}))
                return nullptr;
    return db;
}

inline SQLDatabasePtr makeNotesDatabase(const std::string& path) {
    auto db = openNew(path);
    if (db)
        db->SQLExecute("CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, item_type TEXT, item_id INTEGER, "
                       "value TEXT)");
    return db;
}

inline uint32_t argb(const Color& c) { return 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

// A transparent picture with one opaque block.
inline PicturePtr block(int w, int h, int x, int y, int bw, int bh, const Color& c) {
    auto p = Picture::New(w, h, 32);
    p->graphics().ForeColor = c;
    p->graphics().FillRect(x, y, bw, bh);
    return p;
}

inline PicturePtr solid(int w, int h, const Color& c) { return block(w, h, 0, 0, w, h, c); }

// Private folders, fresh databases, a fresh application object (the overlay off), Shift and search
// reset.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Desktop::setShiftKeyDown(0);
        app.searchText.clear();
        app.notesDB = makeNotesDatabase(dir.file("notes.db"));
        ASSERT_TRUE(app.notesDB);
    }
    void TearDown() override { Desktop::setShiftKeyDown(-1); }

    void useText(const std::string& inserts) {
        app.txtDB = makeTextDatabase(dir.file("tu" + std::to_string(++textDatabases) + ".dat"), inserts);
        ASSERT_TRUE(app.txtDB) << "fixture text database";
    }
    // An entry of the list, showing `view`; a header's name is a group's.
    static ListItem entry(const std::string& type, int32_t id, int32_t view = 1) {
        ListItem item;
        item.Name = type == "Header" ? "Charts" : "  Some entry";
        item.ItemType = type;
        item.ID = id;
        item.CurrPicture = view;
        return item;
    }
    void addNote(const std::string& itemType, int64_t id, const std::string& value) {
        ASSERT_TRUE(app.notesDB->Execute("INSERT INTO notes (item_type, item_id, value) VALUES (?1, ?2, ?3)",
                                         {itemType, id, value}));
    }

    PrivateXdg xdg;
    TempDir dir;
    App app;
    int textDatabases = 0;
};

} // namespace contenttest
