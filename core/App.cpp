#include "core/App.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/MyMutex.h"
#include "core/Strings.h"
#include "core/Utilities.h"
#include "platform/CriticalSection.h"
#include "platform/Desktop.h"
#include "platform/Fault.h"
#include "platform/FolderItem.h"
#include "platform/MenuBar.h"
#include "platform/Picture.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/Window.h"

namespace {
App* g_current = nullptr;

// The files the program keeps in the per-user folder.
constexpr const char* kUserFiles[] = {"notes.db", "currlang.dat", "stat.dat"};

// The four look-ups of a picture, in this order: common pictures before localised ones, and in
// each database the table background before the table image. The first hit ends the look-up, even
// when its data is not a picture. Gives the bytes of the hit (empty for a null field), or nothing.
std::optional<std::string> lookUpImageBytes(const std::shared_ptr<SQLDatabase>& common,
                                            const std::shared_ptr<SQLDatabase>& localized, const std::string& column,
                                            const SQLValue& key) {
    const std::shared_ptr<SQLDatabase> dbs[2] = {common, localized};
    for (const auto& db : dbs) {
        if (!db)
            return std::nullopt;
        for (const char* table : {"background", "image"}) {
            auto rs = db->Select(std::string("SELECT image FROM ") + table + " WHERE " + column + " = ?1", {key});
            if (!rs || rs->IsEOF())
                continue;
            auto field = rs->Field("image");
            return field ? field->StringValue() : std::string();
        }
    }
    return std::nullopt;
}

std::shared_ptr<Picture> lookUpImage(App& app, const std::string& column, const SQLValue& key) {
    const auto bytes = lookUpImageBytes(app.imgDB, app.imgDBLocalized, column, key);
    return bytes ? Picture::FromPNGData(*bytes) : nullptr;
}

// The one statement that makes the notes table, as the first start always has.
constexpr const char* kCreateNotesTable = "CREATE TABLE notes (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, item_type "
                                          "text, item_id integer, value text)";

std::shared_ptr<SQLDatabase> notesConnection(const std::shared_ptr<FolderItem>& file) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = file;
    db->EncryptionKey = Settings::DatabaseKey();
    return db;
}

std::shared_ptr<SQLDatabase> openNotes(const std::shared_ptr<FolderItem>& file) {
    if (Settings::DatabaseKey().empty())
        return nullptr;
    auto db = notesConnection(file);
    return db->Connect() ? db : nullptr;
}
} // namespace

App::App() {
    Desktop::setProgramName("Conchiva PC");
    if (!g_current)
        g_current = this;
}

App::~App() {
    if (g_current == this)
        g_current = nullptr;
}

App& App::get() {
    if (auto* registered = dynamic_cast<App*>(Application::instance()))
        return *registered;
    if (g_current)
        return *g_current;
    static App detached;
    return detached;
}

App::WindowHooks& App::hooks() {
    static WindowHooks h;
    return h;
}

std::unique_ptr<App> NewAppInstance() {
    auto app = std::make_unique<App>();
    if (Fault::registered(App::hooks().defaultMenuBar, "App::hooks().defaultMenuBar"))
        app->MenuBar_ = App::hooks().defaultMenuBar();
    return app;
}

std::shared_ptr<FolderItem> App::scratchFolder() {
    auto temporary = SpecialFolder::Temporary();
    return temporary ? temporary->Child(kAppFolderName) : nullptr;
}

std::string App::pageBaseURL() {
    auto scratch = scratchFolder();
    if (!scratch)
        return {};
    std::string url = scratch->URLPath();
    return url.back() == '/' ? url : url + '/';
}

std::shared_ptr<FolderItem> App::perUserFolder() {
    auto data = SpecialFolder::ApplicationData();
    return data ? data->Child(kAppFolderName) : nullptr;
}

bool App::prepareScratchFolder() {
    auto scratch = scratchFolder();
    if (!scratch)
        return false;
    if ((scratch->Exists() || scratch->IsSymbolicLink()) && !scratch->Directory())
        Utilities::recursiveDelete(scratch);
    if (!scratch->Exists())
        scratch->CreateAsFolder();
    return true;
}

std::string App::messageNaming(const std::string& key, const FolderItem& item) {
    auto folder = item.Parent();
    return ReplaceAll(ReplaceAll(Strings::translate(key), "[NAME]", item.Name()), "[FOLDER]",
                      folder ? folder->DisplayPath() : std::string());
}

std::shared_ptr<FolderItem> App::perUserFolderTooDeep() {
    // Room for the longest name the program makes there: a journal, a temporary file being written,
    // a damaged notes file kept under its dated name.
    constexpr size_t kLongestName = 48;
    auto folder = perUserFolder();
    return folder && folder->TooDeepFor(1 + kLongestName) ? folder : nullptr;
}

void App::preparePerUserFolder() {
    auto folder = perUserFolder();
    if (!folder)
        return;
    if (!folder->Exists())
        folder->CreateAsFolder();
    // A link in the folder's place is the user's own way of keeping it elsewhere: that folder is
    // theirs and keeps its mode; the program's own folder of that name is made private.
    if (folder->IsSymbolicLink())
        folder = folder->Resolved();
    else
        folder->MakePrivate();
    if (!folder || !folder->Directory())
        return;
    // Only the program's own files, by name: the folder may hold any number of the user's files.
    for (const char* name : kUserFiles)
        for (const char* suffix : {"", "-journal"})
            folder->Child(std::string(name) + suffix)->MakePrivate();
}

bool App::checkDatabaseKey() {
    if (!Settings::DatabaseKey().empty())
        return true;
    // The texts and the stored language are read, never written: no user file is made without the key.
    if (auto resources = getResourcesFolder())
        Strings::loadLangTables(resources->Child("lang.dat")->ReadAllText().value_or(std::string()));
    if (auto folder = perUserFolder())
        if (auto text = folder->Child("currlang.dat")->ReadAllText())
            if (auto language = Strings::languageOfCurrLangFile(*text); !language.empty())
                currLang = language;
    auto resources = getResourcesFolder();
    Runtime::reportFailure(
        "no database key: CONCHIVA_DB_KEY is not set and " +
        (resources ? resources->Child("conchiva.conf")->AbsolutePath() : std::string("conchiva.conf")) + " gives none");
    MsgBox(Strings::translate("SORRY__CONCHIVA_PC_CANNOT_READ_ITS_DATABASE_KEY"));
    return false;
}

void App::takeOverPlainUserFiles() {
    auto folder = perUserFolder();
    const std::string key = Settings::DatabaseKey();
    if (!folder || key.empty())
        return;
    for (const char* name : {"notes.db", "stat.dat"}) {
        auto file = folder->Child(name);
        if (SQLDatabase::IsPlainFile(*file))
            SQLDatabase::EncryptPlainFile(*file, key);
    }
}

void App::Event_Open() {
    Runtime::readFontListAhead();
    // One program per user session: a later start brings this one to the front and ends, before it
    // touches the scratch folder or the user's files.
    mMutex = std::make_shared<MyMutex>(kAppFolderName);
    mMutex->onActivate = [] { Window::BringProgramToFront(); };
    if (!mMutex->Obtain()) {
        std::fprintf(stderr, mMutex->otherCopyAnswered()
                                 ? "conchiva: already running; its window was brought to the front\n"
                                 : "conchiva: another copy holds the lock and does not answer\n");
        Quit();
        return;
    }
    // Said once, and the program goes on: a folder where no lock can be made (read-only, full)
    // costs only the bringing to the front of a later start.
    if (const std::string problem = mMutex->problem(); !problem.empty())
        Runtime::reportFailure(problem);
    // Without its key the program would write the user's notes in the clear.
    if (!checkDatabaseKey()) {
        Quit();
        return;
    }
    // This copy's run: from here on every quit, whenever it comes, goes through the main window's Close.
    m_runEndsThroughMainWindow = true;
    const bool scratchReady = prepareScratchFolder();
    migratePrefsForMAS();
    currLang = Strings::loadLangFilesFromDisk();
    if (m_movedAside) {
        MsgBox(messageNaming(Strings::key("AN_ITEM_STOOD_WHERE_YOUR_NOTES_ARE_KEPT"), *m_movedAside));
        m_movedAside = nullptr;
        // Quit while the message showed: the Close has run, nothing more starts.
        if (quitRequested())
            return;
    }
    // Without its per-user folder the program can keep no notes: the user learns which folder to move.
    if (auto tooDeep = perUserFolderTooDeep()) {
        // No run to store where nothing can be kept.
        m_runEndsThroughMainWindow = false;
        MsgBox(ReplaceAll(Strings::translate("SORRY__THE_FOLDER_OF_YOUR_NOTES_LIES_TOO_DEEP"), "[FOLDER]",
                          tooDeep->DisplayPath()));
        Utilities::recursiveDelete(scratchFolder());
        Quit();
        return;
    }
    preparePerUserFolder();
    takeOverPlainUserFiles();
    resourcesFolder = getResourcesFolder();
    // The main window's databases open while the windows are made.
    if (Fault::registered(hooks().readContentAhead, "App::hooks().readContentAhead"))
        hooks().readContentAhead();
    // Said once: without a private scratch folder the pages go without their pictures all run long.
    if (!scratchReady) {
        auto env = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : "(not set)"); };
        Runtime::reportFailure("no private temporary folder could be made (XDG_RUNTIME_DIR " + env("XDG_RUNTIME_DIR") +
                               ", TMPDIR " + env("TMPDIR") + ")");
        MsgBox(Strings::translate("SORRY__THERE_IS_NO_PRIVATE_TEMPORARY_FOLDER"));
        if (quitRequested())
            return;
    }
    if (Fault::registered(hooks().updateWindow, "App::hooks().updateWindow"))
        hooks().updateWindow().setVisible(false);
    if (Fault::registered(hooks().splashScreen, "App::hooks().splashScreen"))
        hooks().splashScreen().setVisible(false);
    connectionCheckCriticalSection = std::make_shared<CriticalSection>();
    openSplashScreen();

    if (const char* quit = std::getenv(kQuitAfterOpenVariable); quit && std::string(quit) == "1")
        Quit();
}

void App::quitting() {
    if (!m_runEndsThroughMainWindow || Window::mainWindow())
        return;
    // The splash screen hands over to nothing now.
    if (hooks().splashTimer)
        hooks().splashTimer().setEnabled(false);
    if (Fault::registered(hooks().mainWindow, "App::hooks().mainWindow"))
        hooks().mainWindow();
}

std::pair<int, int> splashOrigin(int screenWidth, int screenHeight, int splashWidth, int splashHeight) {
    const double left = screenWidth / 2.0 - splashWidth / 2.0;
    const double top = screenHeight / 2.0 - splashHeight / 2.0;
    return {static_cast<int>(left), static_cast<int>(top)};
}

void App::openSplashScreen() {
    if (!Fault::registered(hooks().splashScreen, "App::hooks().splashScreen"))
        return;
    Window& splash = hooks().splashScreen();
    const auto [left, top] =
        splashOrigin(Desktop::ScreenWidth(), Desktop::ScreenHeight(), splash.Width(), splash.Height());
    splash.setLeft(left);
    splash.setTop(top);
    splash.setVisible(true);
    if (Fault::registered(hooks().splashTimer, "App::hooks().splashTimer")) {
        Timer& timer = hooks().splashTimer();
        timer.setMode(Timer::ModeSingle);
        timer.setEnabled(true);
    }
}

std::shared_ptr<FolderItem> App::getResourcesFolder() { return ::ResourcesFolder(); }

void App::debugLog(const std::string& message) { (void)message; }

std::shared_ptr<Picture> App::getImageByName(const std::string& name) {
    for (auto it = m_prefetched.begin(); it != m_prefetched.end(); ++it) {
        if (it->name != name)
            continue;
        const bool same =
            imgDB && imgDBLocalized && it->common.lock() == imgDB && it->localized.lock() == imgDBLocalized;
        auto picture = std::move(it->picture);
        m_prefetched.erase(it);
        if (same)
            return picture.get();
        break;
    }
    return lookUpImage(*this, "file_name", SQLValue(name));
}

void App::prefetchImage(const std::string& name, const std::shared_ptr<SQLDatabase>& common,
                        const std::shared_ptr<SQLDatabase>& localized,
                        BackgroundTask<std::shared_ptr<Picture>> picture) {
    std::erase_if(m_prefetched, [&](const Prefetched& p) { return p.name == name; });
    m_prefetched.push_back({name, common, localized, std::move(picture)});
}

BackgroundTask<std::shared_ptr<Picture>> App::decodeImageAsync(const std::string& name,
                                                               const std::shared_ptr<SQLDatabase>& common,
                                                               const std::shared_ptr<SQLDatabase>& localized) {
    auto bytes = lookUpImageBytes(common, localized, "file_name", SQLValue(name));
    if (!bytes)
        return BackgroundTask<std::shared_ptr<Picture>>([]() -> std::shared_ptr<Picture> { return nullptr; });
    // Decoding touches nothing but the bytes and the new picture, so it needs no fiber.
    return BackgroundTask<std::shared_ptr<Picture>>(
        [bytes = std::move(*bytes)] { return Picture::FromPNGData(bytes); });
}

// The id is bound as text: the integer column's affinity makes "12" equal the id 12.
std::shared_ptr<Picture> App::getImageByID(const std::string& id) { return lookUpImage(*this, "id", SQLValue(id)); }

std::shared_ptr<Picture> App::getImage(const std::string& key) {
    return IsNumeric(key) ? getImageByID(key) : getImageByName(key);
}

void App::migratePrefsForMAS() {
    auto preferences = SpecialFolder::Preferences();
    auto data = SpecialFolder::ApplicationData();
    if (!preferences || !data)
        return;
    m_movedAside = migrateFolder(preferences->Child(kAppFolderName), data->Child(kAppFolderName));
}

namespace {
// A link that leads to a folder is the folder kept elsewhere: the folder it leads to.
std::shared_ptr<FolderItem> followed(const std::shared_ptr<FolderItem>& item) {
    if (item->IsSymbolicLink())
        if (auto resolved = item->Resolved(); resolved && resolved->Directory())
            return resolved;
    return item;
}

// Two names of one folder, however links lead there.
bool sameFolder(const FolderItem& a, const FolderItem& b) {
    if (a.AbsolutePath() == b.AbsolutePath())
        return true;
    auto ra = a.Resolved(), rb = b.Resolved();
    return ra && rb && ra->AbsolutePath() == rb->AbsolutePath();
}
} // namespace

std::shared_ptr<FolderItem> App::migrateFolder(const std::shared_ptr<FolderItem>& oldFolder,
                                               const std::shared_ptr<FolderItem>& newFolder) {
    if (!oldFolder || !newFolder)
        return nullptr;
    const auto source = followed(oldFolder);
    const auto target = followed(newFolder);
    if (sameFolder(*source, *target) || !source->Directory())
        return nullptr;
    // Something of the user's own stands at the folder's name (a file, a dangling link): it is kept
    // under another name, and the caller tells the user where it went.
    std::shared_ptr<FolderItem> movedAside;
    if ((target->Exists() || target->IsSymbolicLink()) && !target->Directory()) {
        movedAside = target->MoveAside("moved-aside");
        if (!movedAside)
            return nullptr;
    }
    if (!target->Exists())
        target->CreateAsFolder();
    if (!target->Directory())
        return movedAside;
    // Moved item by item: what cannot be copied stays in the old folder, which then stays too.
    std::vector<std::shared_ptr<FolderItem>> items;
    for (int i = 1; i <= source->Count(); ++i)
        if (auto item = source->Item(i))
            items.push_back(item);
    for (const auto& item : items) {
        Utilities::moveInto(item, target);
        YieldPoint();
    }
    // Both folders held notes: the old file stays, and what it holds for entries without a note
    // shows in the new one. Done at every start, which adds nothing once merged.
    auto oldNotes = source->Child("notes.db");
    if (oldNotes->Exists() && !oldNotes->IsSymbolicLink())
        mergeNotes(oldNotes, target->Child("notes.db"));
    // Only an emptied folder goes, and a link in the old place with the folder it led to.
    if (source->Delete()) {
        if (source != oldFolder)
            oldFolder->Delete();
        return movedAside;
    }
    // What stays (the notes that could not move) is as private as the new folder.
    source->MakePrivate();
    for (const auto& item : items)
        item->MakePrivate();
    return movedAside;
}

bool App::mergeNotes(const std::shared_ptr<FolderItem>& from, const std::shared_ptr<FolderItem>& into) {
    auto source = from ? openNotes(from) : nullptr;
    auto target = into ? openNotes(into) : nullptr;
    if (!source || !target || !prepareNotesDatabase(*target))
        return false;
    auto rows = source->Select("SELECT item_type, item_id, value FROM notes ORDER BY id", {});
    if (!rows)
        return false;
    if (!target->Execute("BEGIN TRANSACTION", {}))
        return false;
    bool ok = true;
    for (; ok && !rows->IsEOF(); rows->MoveNext()) {
        auto type = rows->Field("item_type");
        auto id = rows->Field("item_id");
        auto value = rows->Field("value");
        if (!type || !id || !value || value->StringValue().empty())
            continue;
        // An entry with a row of its own keeps it, even an emptied note: a note cleared by the user
        // does not come back.
        ok = target->Execute(
            "INSERT INTO notes (item_id, item_type, value) SELECT ?1, ?2, ?3 WHERE NOT EXISTS "
            "(SELECT 1 FROM notes WHERE item_id = ?1 AND item_type = ?2)",
            {SQLValue(id->IntegerValue()), SQLValue(type->StringValue()), SQLValue(value->StringValue())});
        YieldPoint();
    }
    if (ok && target->Execute("COMMIT", {}))
        return true;
    target->Execute("ROLLBACK", {});
    return false;
}

namespace {
// A field read back as the value it was stored as, so that a copied note keeps its type.
SQLValue storedValue(const RecordSet& rs, int column, const std::string& kind) {
    auto field = rs.IdxField(column);
    if (!field || kind == "null")
        return nullptr;
    if (kind == "integer")
        return field->IntegerValue();
    if (kind == "real")
        return field->DoubleValue();
    if (kind == "blob")
        return SQLBlob{field->StringValue()};
    return field->StringValue();
}

struct NoteRow {
    int64_t id;
    SQLValue type, itemId, value;
};

// Every note that can still be read, one row at a time, so that a damaged page costs only the rows
// on it. The last id comes from the table's counter or its largest id when either can be read;
// else the search goes on until this many ids in a row gave nothing.
constexpr int64_t kIdsPastTheLastNote = 10000;

std::vector<NoteRow> readableNotes(SQLDatabase& db) {
    std::vector<NoteRow> rows;
    if (!db.IsConnected())
        return rows;
    int64_t last = 0;
    for (const char* statement :
         {"SELECT seq AS n FROM sqlite_sequence WHERE name = 'notes'", "SELECT max(id) AS n FROM notes"}) {
        auto rs = db.Select(statement, {});
        auto n = rs && !rs->IsEOF() ? rs->Field("n") : nullptr;
        if (n && !n->IsNull())
            last = std::max(last, n->IntegerValue());
    }
    int64_t lastRead = 0;
    for (int64_t id = 1; id <= std::max(last, lastRead + kIdsPastTheLastNote); ++id) {
        auto rs = db.Select("SELECT item_type, item_id, value, typeof(item_type) AS t1, typeof(item_id) AS t2, "
                            "typeof(value) AS t3 FROM notes WHERE id = ?1",
                            {SQLValue(id)});
        if (!rs || rs->IsEOF())
            continue;
        lastRead = id;
        rows.push_back({id, storedValue(*rs, 1, rs->IdxField(4)->StringValue()),
                        storedValue(*rs, 2, rs->IdxField(5)->StringValue()),
                        storedValue(*rs, 3, rs->IdxField(6)->StringValue())});
    }
    return rows;
}

// Writes the rows into a new notes database beside `damaged`, which then takes the damaged file's
// name; the damaged file (and a journal of its own) is kept under a dated name. Nothing is moved
// before the new file holds every row. The kept file, or none when the new one could not be made.
std::shared_ptr<FolderItem> replaceDamagedNotes(SQLDatabase& damaged, const std::vector<NoteRow>& rows) {
    const auto file = damaged.DatabaseFile;
    auto folder = file ? file->Parent() : nullptr;
    if (!folder)
        return nullptr;
    // Left by a start that was cut short: only ever a copy of notes still in the damaged file.
    auto fresh = folder->Child("notes-recovering.db");
    for (const auto& leftover : {fresh, folder->Child("notes-recovering.db-journal")})
        if (leftover->Exists() && !leftover->Directory())
            leftover->Delete();
    auto copy = notesConnection(fresh);
    copy->EncryptionKey = damaged.EncryptionKey;
    bool ok = copy->CreateDatabaseFile() && App::prepareNotesDatabase(*copy) && copy->Execute("BEGIN TRANSACTION", {});
    for (const auto& row : rows) {
        ok = ok && copy->Execute("INSERT INTO notes (id, item_type, item_id, value) VALUES (?1, ?2, ?3, ?4)",
                                 {SQLValue(row.id), row.type, row.itemId, row.value});
    }
    ok = ok && copy->Execute("COMMIT", {});
    copy->Close();
    damaged.Close();
    std::shared_ptr<FolderItem> kept = ok ? file->MoveAside("damaged") : nullptr;
    if (kept) {
        if (auto journal = folder->Child(file->Name() + "-journal"); journal->Exists())
            journal->MoveAside("damaged");
        if (!fresh->Rename(file->Name())) {
            // The damaged file goes back to its name rather than leaving none.
            kept->Rename(file->Name());
            kept = nullptr;
        }
    }
    if (!kept)
        fresh->Delete();
    return kept;
}
} // namespace

const char* App::openNotesDatabase(SQLDatabase& db, std::shared_ptr<FolderItem>& keptDamaged) {
    constexpr const char* kProblem =
        Strings::key("SORRY__THERE_APPEARS_TO_BE_A_PROBLEM_WITH_YOUR_NOTES_DATABASE__PLEASE_CONTACT_");
    keptDamaged = nullptr;
    const auto file = db.DatabaseFile;
    if (!file || !file->Exists())
        return file && db.CreateDatabaseFile() && prepareNotesDatabase(db)
                   ? nullptr
                   : Strings::key("SORRY__IT_APPEARS_THAT_THERE_IS_A_PROBLEM_CREATING_YOUR_NOTES_DATABASE_PLEASE_");
    // The same quick check as the content's: a damaged page would otherwise hide notes from pages
    // and searches, and make every save fail. A busy or unreadable file is no damaged one.
    bool damaged = false;
    if (!db.Connect()) {
        damaged = db.IsDamaged();
    } else if (auto rs = db.Select("PRAGMA quick_check", {})) {
        auto result = !rs->IsEOF() ? rs->IdxField(1) : nullptr;
        damaged = !result || result->StringValue() != "ok";
    } else {
        damaged = db.IsDamaged();
        if (!damaged)
            db.Close();
    }
    if (damaged) {
        keptDamaged = replaceDamagedNotes(db, readableNotes(db));
        if (!keptDamaged || !db.Connect())
            return kProblem;
    }
    return db.IsConnected() && prepareNotesDatabase(db) ? nullptr : kProblem;
}

bool App::prepareNotesDatabase(SQLDatabase& db) {
    if (!db.IsConnected())
        return false;
    if (!App::hasTable(db, "notes") && !db.Execute(kCreateNotesTable, {}))
        return false;
    // A table of that name without the columns of a note cannot hold one.
    if (!db.Select("SELECT id, item_type, item_id, value FROM notes LIMIT 0", {}))
        return false;
    if (db.DatabaseFile)
        db.DatabaseFile->MakePrivate();
    return true;
}

bool App::hasTable(SQLDatabase& db, const std::string& name) {
    auto rs = db.Select("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                        {SQLValue(name)});
    auto n = rs ? rs->Field("n") : nullptr;
    return n && n->IntegerValue() > 0;
}
