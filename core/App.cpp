#include "core/App.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/MyMutex.h"
#include "core/NotesStore.h"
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

// The engine's report on one line, its first findings only: the line on standard error is one line.
std::string oneLine(const std::string& report) {
    constexpr size_t kLongest = 200;
    std::string line = ReplaceAllB(report, "\n", "; ");
    return line.size() > kLongest ? line.substr(0, kLongest) + "..." : line;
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
    const std::string cannot = folder->AbsolutePath() + ": the folder of your notes cannot be made: ";
    if (!folder->Exists() && !folder->CreateAsFolder()) {
        Runtime::reportFailure(cannot + std::strerror(errno));
        return;
    }
    // A link in the folder's place is the user's own way of keeping it elsewhere: that folder is
    // theirs and keeps its mode; the program's own folder of that name is made private.
    const bool linked = folder->IsSymbolicLink();
    auto target = linked ? folder->Resolved() : folder;
    if (!target || !target->Directory()) {
        Runtime::reportFailure(cannot + (linked ? "a link that leads to no folder" : "something other than a folder") +
                               " stands at its name");
        return;
    }
    folder = target;
    if (!linked)
        folder->MakePrivate();
    // Only the program's own files, by name: the folder may hold any number of the user's files.
    for (const char* name : kUserFiles)
        for (const char* suffix : {"", "-journal"})
            folder->Child(std::string(name) + suffix)->MakePrivate();
}

bool App::checkDatabaseKey() {
    if (!Settings::DatabaseKey().empty())
        return true;
    // The texts and the stored language are read, never written: no user file is made without the key.
    auto resources = getResourcesFolder();
    if (resources)
        Strings::loadLangTables(Strings::langFileText(*resources));
    if (auto folder = perUserFolder())
        if (auto language = Strings::storedLanguage(*folder); !language.empty())
            currLang = language;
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
    // Only a plain SQLite file is encrypted; any other file is left as it is. Another key than the
    // program's own would lock the user out of the file: the key must open the content first.
    std::optional<bool> keyOpensContent;
    for (const char* name : {"notes.db", "stat.dat"}) {
        auto file = folder->Child(name);
        if (!SQLDatabase::IsPlainFile(*file))
            continue;
        if (!keyOpensContent) {
            auto resources = getResourcesFolder();
            keyOpensContent = resources && keyedDatabase(resources->Child("hinh.dat"))->ConnectReadOnly();
        }
        if (*keyOpensContent)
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
        const std::string problem = mMutex->problem();
        Runtime::reportFailure(mMutex->otherCopyAnswered() ? "already running; its window was brought to the front"
                               : !problem.empty()          ? problem
                                                           : "another copy holds the lock and does not answer");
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
        NotesStore::merge(oldNotes, target->Child("notes.db"));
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

bool App::hasTable(SQLDatabase& db, const std::string& name) {
    auto rs = db.Select("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                        {SQLValue(name)});
    auto n = rs ? rs->Field("n") : nullptr;
    return n && n->IntegerValue() > 0;
}

std::shared_ptr<SQLDatabase> App::keyedDatabase(const std::shared_ptr<FolderItem>& file) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = file;
    db->EncryptionKey = Settings::DatabaseKey();
    return db;
}

std::string App::databasePath(const SQLDatabase& db) {
    return db.DatabaseFile ? db.DatabaseFile->AbsolutePath() : std::string("(no file)");
}

App::QuickCheck App::quickCheck(SQLDatabase& db, bool oneLineReport) {
    auto rs = db.Select("PRAGMA quick_check", {});
    if (!rs)
        return {false, databasePath(db) + ": the quick check failed: " + db.ErrorMessage()};
    // The check answers with at least one row: "ok", or its findings.
    auto result = !rs->IsEOF() ? rs->IdxField(1) : nullptr;
    const std::string report = result ? result->StringValue() : std::string();
    if (result && report == "ok")
        return {true, {}};
    return {true, databasePath(db) + ": quick check: " + (oneLineReport ? oneLine(report) : report)};
}
