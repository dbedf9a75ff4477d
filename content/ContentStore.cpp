#include "content/ContentStore.h"

#include "content/EntryList.h"
#include "content/ListItem.h"
#include "core/App.h"
#include "core/NotesStore.h"
#include "core/Pictures.h"
#include "core/Strings.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

namespace {
// A table the program reads from a content database: every column it reads there, and whether the
// program needs rows in it (the localized image databases keep no backgrounds).
struct ContentTable {
    const char* name;
    const char* columns;
    bool needsRows;
};

const std::vector<ContentTable> kImageTables = {
    {"background", "id, file_name, image", false},
    {"image", "id, file_name, image", true},
};
const std::vector<ContentTable> kTextTables = {
    {"imageText", "name, text", true},
    {"ChartInfo",
     "id, name, description, ant_left_image_id, ant_right_image_id, post_left_image_id, post_right_image_id", true},
    {"ProtocolInfo",
     "id, name, description, causes, treatment, complications, ant_left_image_id, ant_right_image_id, "
     "post_left_image_id, post_right_image_id",
     true},
    {"PointInfo",
     "id, name, description, tcm, aka, emotions, x_coord, y_coord, point_type, image_id, is_posterior, background_id",
     true},
    {"ChartToPoint", "chart_id, point_id", true},
    {"ProtocolToPoint", "protocol_id, point_id, isSecondary", true},
};

// A table is usable when a select of its columns compiles, and holds rows when the program needs them.
bool usable(SQLDatabase& db, const ContentTable& table) {
    const std::string from = std::string(" FROM ") + table.name;
    if (!db.Select(std::string("SELECT ") + table.columns + from + " LIMIT 0", {}))
        return false;
    if (!table.needsRows)
        return true;
    auto rs = db.Select("SELECT EXISTS (SELECT 1" + from + ") AS n", {});
    auto n = rs && !rs->IsEOF() ? rs->Field("n") : nullptr;
    return n && n->IntegerValue() == 1;
}

// Connects a content database and says why it cannot be used, empty when it can: a table the program
// reads is missing, lacks a column it reads or the rows it needs, or a page is damaged. One that
// cannot is closed again. The quick check reads every page, which is what finds a damaged one: a few
// milliseconds for the content databases, whose pages are decrypted and authenticated on the way.
std::string connectContent(SQLDatabase& db, const std::vector<ContentTable>& tables) {
    if (!db.ConnectReadOnly())
        return App::databasePath(db) + ": " + db.ErrorMessage();
    std::string cause;
    for (const auto& table : tables)
        if (!cause.empty())
            break;
        else if (!App::hasTable(db, table.name))
            cause = App::databasePath(db) + ": no table " + table.name;
        else if (!usable(db, table))
            cause = App::databasePath(db) + ": table " + table.name + " lacks a column the program reads, or its rows";
    if (cause.empty())
        cause = App::quickCheck(db, false).cause;
    if (!cause.empty())
        db.Close();
    return cause;
}

std::shared_ptr<FolderItem> resourcesFolder() {
    App& app = App::get();
    if (!app.resourcesFolder)
        app.resourcesFolder = App::getResourcesFolder();
    return app.resourcesFolder;
}

std::string scratchLanguage(const std::string& language, const std::shared_ptr<SQLDatabase>& localized) {
    return language + "|" + (localized && localized->DatabaseFile ? localized->DatabaseFile->AbsolutePath() : "");
}
} // namespace

ContentStore::~ContentStore() { dropReadAhead(); }

ScratchPictures ContentStore::scratchPicturesToWrite(bool newLanguage) {
    ScratchPictures todo;
    todo.folder = App::scratchFolder();
    if (!todo.folder)
        return todo;
    // The start-up made it; it is made again should something have removed it since.
    if (!todo.folder->Exists())
        todo.folder->CreateAsFolder();
    todo.stimulator = !todo.folder->Child("pulsendaProSmall.jpg")->Exists();
    for (const char* legend : {"ElectricalFrequencyLegend", "LaserFrequencyLegend", "ChromaticFrequencyLegend"})
        if (newLanguage || !todo.folder->Child(std::string(legend) + ".jpg")->Exists())
            todo.legends.push_back(legend);
    return todo;
}

std::vector<BackgroundTask<bool>> ContentStore::startWriting(const ScratchPictures& todo,
                                                             const std::shared_ptr<SQLDatabase>& common,
                                                             const std::shared_ptr<SQLDatabase>& localized) {
    std::vector<BackgroundTask<bool>> writes;
    if (!todo.folder)
        return writes;
    if (todo.stimulator) {
        auto file = todo.folder->Child("pulsendaProSmall.jpg");
        writes.emplace_back([file] {
            auto stimulator = Pictures::pulsendaProSmall();
            return !stimulator || stimulator->SaveAsJPEG(*file);
        });
    }
    for (const auto& legend : todo.legends) {
        auto file = todo.folder->Child(legend + ".jpg");
        writes.emplace_back([picture = App::decodeImageAsync(legend, common, localized), file]() mutable {
            auto decoded = picture.get();
            return !decoded || decoded->SaveAsJPEG(*file);
        });
    }
    return writes;
}

OpenedContent ContentStore::contentFor(const std::string& language) {
    OpenedContent c;
    const bool spanish = language == Strings::kSpanish;
    auto resources = resourcesFolder();
    auto resource = [&](const std::string& name) {
        return resources ? resources->Child(name) : std::make_shared<FolderItem>(name);
    };
    c.imgDB = App::keyedDatabase(resource("hinh.dat"));
    c.imgDBLocalized = App::keyedDatabase(resource(spanish ? "hinh-es.dat" : "hinh-en.dat"));
    c.txtDB = App::keyedDatabase(resource(spanish ? "tu-es.dat" : "tu.dat"));
    // The list is read in the alphabetical order of the content's own language.
    c.txtDB->SortLocale = Strings::codeOf(language);
    auto perUser = App::perUserFolder();
    if (perUser && !perUser->Exists())
        perUser->CreateAsFolder();
    c.notesDB = App::keyedDatabase(perUser ? perUser->Child("notes.db") : nullptr);
    // Notes are searched by the same rules as the content they stand beside.
    c.notesDB->SortLocale = c.txtDB->SortLocale;
    c.files = language;
    for (const auto& db : {c.imgDB, c.imgDBLocalized, c.txtDB, c.notesDB})
        c.files += "|" + (db->DatabaseFile ? db->DatabaseFile->AbsolutePath() : std::string());
    return c;
}

// Opening a database derives its key from the file's own salt and reads every page, most of the
// set-up's time; each connection is used by one thread at a time.
void ContentStore::openContent(OpenedContent& c, bool withLegend) {
    BackgroundTask<std::string> localizedOpen([&] { return connectContent(*c.imgDBLocalized, kImageTables); });
    BackgroundTask<std::string> textOpen([&] { return connectContent(*c.txtDB, kTextTables); });
    // The notes are only looked at meanwhile: whether the key is the program's own shows on the content.
    BackgroundTask<NotesStore::Inspection> notesLook([&] { return NotesStore::inspect(*c.notesDB); });
    const std::string commonFault = connectContent(*c.imgDB, kImageTables);
    const std::string localizedFault = localizedOpen.get();
    const std::string textFault = textOpen.get();
    const NotesStore::Inspection notesFound = notesLook.get();
    // The first failure in file order is the one the user is told about.
    if (!commonFault.empty() || !localizedFault.empty()) {
        c.error = Strings::key("SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_IMAGES_DATABASE");
        c.cause = commonFault.empty() ? localizedFault : commonFault;
    } else if (!textFault.empty()) {
        c.error = Strings::key("SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_TEXT_DATABASE");
        c.cause = textFault;
    }
    if (c.error) {
        c.notesDB->Close();
        return;
    }
    c.contentOpened = true;
    // The key opened the content, so a notes file that it does not open was made with another key:
    // it is left as it is. Only now may the notes file be made or repaired.
    const NotesStore::Opened notes = NotesStore::open(*c.notesDB, notesFound);
    if (notes.message) {
        c.error = notes.message;
        c.cause = notes.cause;
        c.notesStanding = notes.standing;
        return;
    }
    c.keptDamagedNotes = notes.keptDamaged;
    c.notesKept = notes.notesKept;
    if (withLegend)
        c.legend = App::decodeImageAsync("Legend", c.imgDB, c.imgDBLocalized);
    auto scratchWrites = startWriting(c.scratch, c.imgDB, c.imgDBLocalized);
    EntryList::addListItems(c.items, nullptr, "Information");
    // Only the columns an entry of the list is made of: the descriptions stay in the file.
    const std::string views =
        "id, name, ant_left_image_id, ant_right_image_id, post_left_image_id, post_right_image_id";
    EntryList::addListItems(
        c.items, c.txtDB->SQLSelect("SELECT " + views + " FROM ChartInfo order by name COLLATE UNICODE asc"), "Charts");
    EntryList::addListItems(
        c.items, c.txtDB->SQLSelect("SELECT " + views + " FROM ProtocolInfo order by name COLLATE UNICODE asc"),
        "Protocols");
    EntryList::addListItems(
        c.items,
        c.txtDB->SQLSelect("SELECT id, name, background_id, image_id FROM PointInfo order by name COLLATE UNICODE asc"),
        "Points");
    for (auto& write : scratchWrites)
        c.scratchUnwritten = !write.get() || c.scratchUnwritten;
}

void ContentStore::readAhead(const std::string& language) {
    dropReadAhead();
    auto content = contentFor(language);
    content.scratch = scratchPicturesToWrite(true);
    content.scratchLanguage = scratchLanguage(language, content.imgDBLocalized);
    // The window's buttons and backgrounds are read meanwhile too, on a thread of their own.
    const bool spanish = language == Strings::kSpanish;
    m_ahead = BackgroundTask<OpenedContent>([content = std::move(content), spanish]() mutable {
        BackgroundTask<void> pictures([spanish] {
            // The splash screen's picture first: it is the first one shown.
            Pictures::Default();
            for (const auto& name : Pictures::ofLanguage(spanish))
                Pictures::byName(name);
        });
        openContent(content, true);
        pictures.get();
        return std::move(content);
    });
}

std::optional<OpenedContent> ContentStore::takeReadAhead(const std::string& files) {
    if (!m_ahead.valid())
        return std::nullopt;
    OpenedContent early = m_ahead.get();
    if (early.files != files)
        return std::nullopt;
    m_scratchLegendsLanguage = early.scratchLanguage;
    return early;
}

void ContentStore::dropReadAhead() {
    if (m_ahead.valid() && m_ahead.get().contentOpened)
        m_droppedContentOpened = true;
}

std::vector<BackgroundTask<bool>> ContentStore::startScratchPictures(const std::string& language,
                                                                     const std::shared_ptr<SQLDatabase>& common,
                                                                     const std::shared_ptr<SQLDatabase>& localized) {
    const std::string shown = scratchLanguage(language, localized);
    const ScratchPictures todo = scratchPicturesToWrite(m_scratchLegendsLanguage != shown);
    m_scratchLegendsLanguage = shown;
    return startWriting(todo, common, localized);
}
