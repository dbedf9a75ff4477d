// Checks the resources folder that the build generated.
#include "common/TestSupport.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace {

// Every check reads the bundle the build produced, so these tests need the build to have run
// first.
const std::string kResources = CONCHIVA_BUNDLE_DIR "/Resources";

// Returns nullptr when Connect fails, so the tests can assert that a wrong key is refused.
std::shared_ptr<SQLDatabase> open(const std::string& name, const std::string& k) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(kResources + "/" + name);
    db->EncryptionKey = k;
    return db->Connect() ? db : nullptr;
}

// The table name is bound as ?1 rather than spliced into the SQL.
bool hasTable(SQLDatabase& db, const std::string& table) {
    const RecordSetPtr rs = db.Select("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1", {table});
    return rs && !rs->IsEOF();
}

// language -> key -> text, read the way the program reads lang.dat.
std::map<std::string, std::map<std::string, std::string>> langTables() {
    // lang.dat holds base64 text that decodes to XML: the root's children are languages, and their
    // children are entries whose text is the first child's value, or empty when there is none. If
    // decoding or parsing fails, the map stays empty, so later size checks fail instead of
    // crashing.
    std::map<std::string, std::map<std::string, std::string>> tables;
    XmlDocument doc;
    if (!doc.LoadXml(DecodeBase64(readFile(kResources + "/lang.dat"))) || !doc.FirstChild())
        return tables;
    const XmlNodePtr root = doc.FirstChild();
    for (int i = 0; i < root->ChildCount(); ++i) {
        const XmlNodePtr language = root->Child(i);
        auto& table = tables[language->Name()];
        for (int k = 0; k < language->ChildCount(); ++k) {
            const XmlNodePtr entry = language->Child(k);
            table[entry->Name()] = entry->FirstChild() ? entry->FirstChild()->Value() : std::string();
        }
    }
    return tables;
}

// Every user of the machine runs the bundle that one user built.
TEST(Bundle, IsReadableAndRunnableByEveryone) {
    // Folders need mode 0755 so that other users can enter and list them.
    for (const std::string& folder :
         {std::string(CONCHIVA_BUNDLE_DIR), kResources, std::string(CONCHIVA_BUNDLE_DIR "/bin")})
        EXPECT_EQ(fileMode(folder, 07777), 0755u) << folder;
    EXPECT_EQ(fileMode(CONCHIVA_BUNDLE_DIR "/bin/conchiva", 07777), 0755u);
    // The iterator does not recurse, so only the direct entries of Resources are checked.
    for (const auto& entry : std::filesystem::directory_iterator(kResources))
        EXPECT_EQ(fileMode(entry.path().string(), 07777), entry.is_directory() ? 0755u : 0644u) << entry.path();
}

TEST(Bundle, DatabasesAreEncryptedWithTheConfiguredKey) {
    const std::string k = bundleKey();
    // An empty key would make the encryption checks below meaningless.
    ASSERT_FALSE(k.empty());
    for (const char* name : {"tu.dat", "tu-es.dat", "hinh.dat", "hinh-en.dat", "hinh-es.dat"}) {
        const std::string bytes = readFile(kResources + "/" + name);
        ASSERT_GT(bytes.size(), 1000u) << name;
        // The file must not start with the plain SQLite header.
        EXPECT_NE(bytes.rfind("SQLite format 3", 0), 0u) << name;
        EXPECT_TRUE(open(name, k)) << name;
        // The wrong key switches to "otherkey" whenever the configured key is "wrongkey", so the
        // tried key always differs.
        EXPECT_FALSE(open(name, k == "wrongkey" ? "otherkey" : "wrongkey")) << name;
    }
}

TEST(Bundle, DatabasesHoldTheirTables) {
    const std::string k = bundleKey();
    for (const char* name : {"tu.dat", "tu-es.dat"}) {
        auto db = open(name, k);
        ASSERT_TRUE(db) << name;
        for (const char* table :
             {"imageText", "ChartInfo", "ProtocolInfo", "PointInfo", "ChartToPoint", "ProtocolToPoint"})
            EXPECT_TRUE(hasTable(*db, table)) << name << " " << table;
    }
    for (const char* name : {"hinh.dat", "hinh-en.dat", "hinh-es.dat"}) {
        auto db = open(name, k);
        ASSERT_TRUE(db) << name;
        EXPECT_TRUE(hasTable(*db, "background")) << name;
        EXPECT_TRUE(hasTable(*db, "image")) << name;
        // Pictures are stored as what they are: PNG bytes, never text.
        for (const char* table : {"background", "image"}) {
            const RecordSetPtr rs =
                db->SQLSelect(std::string("SELECT COUNT(*) AS n FROM ") + table + " WHERE typeof(image) <> 'blob'");
            ASSERT_TRUE(rs && !rs->IsEOF()) << name;
            EXPECT_EQ(rs->Field("n")->IntegerValue(), 0) << name << " " << table;
        }
    }
}

// The program finds pictures by name or by the ids that the text database names; a missing one
// silently draws nothing, so the build's content must hold every one of them.
TEST(Bundle, EveryPictureTheContentNamesIsStored) {
    const std::string k = bundleKey();
    auto common = open("hinh.dat", k);
    ASSERT_TRUE(common);
    // Each text database is paired with its language's picture database; lookups search the shared
    // hinh.dat and then that local one.
    const std::pair<const char*, const char*> languages[] = {{"tu.dat", "hinh-en.dat"}, {"tu-es.dat", "hinh-es.dat"}};
    for (const auto& [textName, localName] : languages) {
        auto text = open(textName, k);
        auto local = open(localName, k);
        ASSERT_TRUE(text && local) << textName;
        const RecordSetPtr entries = text->SQLSelect("SELECT (SELECT COUNT(*) FROM ChartInfo) + (SELECT COUNT(*) FROM "
                                                     "ProtocolInfo) + (SELECT COUNT(*) FROM PointInfo) AS n");
        ASSERT_TRUE(entries && !entries->IsEOF());
        // With no entries in any content table, there is nothing to check for this language.
        if (entries->Field("n")->IntegerValue() == 0)
            continue; // no content sources yet

        // Returns on the first match across both databases and both tables. The column and table
        // names come from fixed literals, and only the value is bound.
        auto stored = [&](const std::string& column, const SQLValue& value) {
            for (SQLDatabase* db : {common.get(), local.get()}) {
                for (const char* table : {"background", "image"}) {
                    const RecordSetPtr rs =
                        db->Select(std::string("SELECT 1 FROM ") + table + " WHERE " + column + " = ?1", {value});
                    if (rs && !rs->IsEOF())
                        return true;
                }
            }
            return false;
        };
        for (const char* name : {"Ant", "Post", "Frequency Zones", "Legend", "ElectricalFrequencyLegend",
                                 "ChromaticFrequencyLegend", "LaserFrequencyLegend"})
            EXPECT_TRUE(stored("file_name", std::string(name))) << textName << ": no picture named " << name;

        // A point without a marker is drawn as its own picture. (Charts' and protocols' ids only say
        // which views exist, unless a picture of that id is stored.)
        const RecordSetPtr ids = text->SQLSelect("SELECT DISTINCT image_id AS i FROM PointInfo WHERE point_type = 4");
        ASSERT_TRUE(ids);
        // DISTINCT avoids repeated lookups, and an id of 0 counts as missing.
        for (; !ids->IsEOF(); ids->MoveNext()) {
            const int64_t id = ids->Field("i")->IntegerValue();
            EXPECT_TRUE(id != 0 && stored("id", id)) << textName << ": no picture with id " << id;
        }
    }
}

TEST(Bundle, LanguageFileHoldsBothLanguagesWithTheirTexts) {
    const std::string raw = readFile(kResources + "/lang.dat");
    // Every line of the stored text, split on CRLF, must stay within 76 characters.
    for (const std::string& line : Split(raw, "\r\n"))
        EXPECT_LE(line.size(), 76u);

    // Which keys must be there is checked against the keys the code names (the core tests).
    auto tables = langTables();
    ASSERT_EQ(tables.size(), 2u);
    // Both languages must carry the same number of keys.
    EXPECT_EQ(tables["English"].size(), tables["Español"].size());
    EXPECT_EQ(tables["English"]["SEARCH_DOT_DOT_DOT"], "Search...");
    EXPECT_EQ(tables["Español"]["SEARCH_DOT_DOT_DOT"], "Buscar...");
    EXPECT_EQ(tables["English"]["ELECTRICAL_BR_FREQUENCIES"], "Electrical<br>Frequencies");
    // The count and the version are glued to these texts, so their blanks matter.
    EXPECT_EQ(tables["English"]["ITEMS"], " items");
    EXPECT_EQ(tables["Español"]["YOU_ARE_USING_VERSION"].back(), ' ');
    EXPECT_NE(tables["Español"]["EULA"], tables["English"]["EULA"]);
}

TEST(Bundle, LicenceTextIsTwelveParagraphsWithCarriageReturns) {
    const std::string eula = readFile(kResources + "/EULA.txt");
    EXPECT_GT(eula.size(), 7000u);
    EXPECT_EQ(eula.find('\n'), std::string::npos);
    ASSERT_GE(eula.size(), 2u);
    // The file must end with a period followed by two carriage returns.
    EXPECT_EQ(eula.substr(eula.size() - 3), ".\r\r");
    // Once the final pair is dropped, splitting on "\r\r" must yield 12 paragraphs.
    EXPECT_EQ(Split(eula.substr(0, eula.size() - 2), "\r\r").size(), 12u);
    // The language file's English text is the same agreement.
    EXPECT_EQ(langTables()["English"]["EULA"], ReplaceAllB(eula.substr(0, eula.size() - 2), "\r", "\n"));
}

TEST(Bundle, EveryPictureFileLoadsAtItsSize) {
    // Each file maps to its expected width and height; {0, 0} means only that the file must load.
    std::map<std::string, std::pair<int, int>> sizes;
    const std::vector<std::string> buttons = {
        "show_text_icon",  "show_text_over",  "hide_text_icon",  "hide_text_over",  "anterior_icon", "anterior_over",
        "posterior_icon",  "posterior_over",  "flip_image_icon", "flip_image_over", "print_icon",    "print_over",
        "print_icon_grey", "notes_icon",      "notes_icon_over", "notes_icon_grey", "zones_show",    "zones_show_over",
        "zones_hide",      "zones_hide_over", "save_icon",       "save_over",       "cancel_icon",   "cancel_over"};
    for (const std::string& b : buttons) {
        sizes[b + ".png"] = {95, 55};
        sizes[b + "_es.png"] = {95, 55};
    }
    sizes["pulsenda_icon.png"] = sizes["pulsenda_over.png"] = {95, 55};
    for (const char* arrow : {"FrequencyModeSelectorNext", "FrequencyModeSelectorPrev"}) {
        sizes[std::string(arrow) + ".png"] = {30, 16};
        sizes[std::string(arrow) + "_over.png"] = {30, 16};
    }
    sizes["clear_search_light.png"] = sizes["clear_search_dark.png"] = {22, 22};
    sizes["Default.png"] = {320, 460};
    sizes["BkgFade.png"] = {0, 0};
    sizes["pulsendaProSmall.jpg"] = {0, 0};
    // 24 buttons in two languages give 48 files, plus 2 pulsenda icons, 4 arrow images, 2
    // clear-search icons, and Default.png, BkgFade.png and the JPEG: 59 in all.
    ASSERT_EQ(sizes.size(), 59u);

    for (const auto& [name, size] : sizes) {
        const PicturePtr picture = Picture::Open(FolderItem(kResources + "/" + name));
        ASSERT_TRUE(picture) << name;
        if (size.first) {
            EXPECT_EQ(picture->Width(), size.first) << name;
            EXPECT_EQ(picture->Height(), size.second) << name;
        }
    }
    // The leading bytes confirm the real format: FF D8 FF opens a JPEG, and "PNG" fills bytes 1 to
    // 3 of a PNG.
    EXPECT_EQ(readFile(kResources + "/pulsendaProSmall.jpg").substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(readFile(kResources + "/Default.png").substr(1, 3), "PNG");
}

TEST(Bundle, ButtonsAreTransparentAndLanguagesDiffer) {
    for (const char* name : {"print_icon", "save_over", "flip_image_icon"}) {
        const PicturePtr en = Picture::Open(FolderItem(kResources + "/" + name + ".png"));
        const PicturePtr es = Picture::Open(FolderItem(kResources + "/" + name + "_es.png"));
        ASSERT_TRUE(en && es) << name;
        // The window's background shows through the corners.
        EXPECT_EQ(en->pixel(0, 0) >> 24, 0u) << name;
        bool differs = false;
        // The scan covers rows 36 to 51 across the full 95-pixel width and stops at the first
        // differing pixel.
        for (int y = 36; y < 52 && !differs; ++y)
            for (int x = 0; x < 95 && !differs; ++x)
                differs = en->pixel(x, y) != es->pixel(x, y);
        EXPECT_TRUE(differs) << name << ": the caption should be translated";
    }
}

TEST(Bundle, BackgroundFadeVariesOnlyDownwards) {
    const PicturePtr fade = Picture::Open(FolderItem(kResources + "/BkgFade.png"));
    ASSERT_TRUE(fade);
    ASSERT_GE(fade->Height(), 500);
    // Every row must be opaque and one colour across; the return after the first bad row reports
    // one failure, not one per pixel.
    for (int y = 0; y < fade->Height(); ++y) {
        const uint32_t first = fade->pixel(0, y);
        EXPECT_EQ(first >> 24, 0xFFu) << "row " << y;
        for (int x = 1; x < fade->Width(); ++x) {
            if (fade->pixel(x, y) != first) {
                ADD_FAILURE() << "row " << y << " is not one colour";
                return;
            }
        }
    }
    // A different top and bottom colour shows the fade is a gradient, not a flat fill.
    EXPECT_NE(fade->pixel(0, 0), fade->pixel(0, fade->Height() - 1));
}

} // namespace
