/*
 * Shared groundwork for the bench groups. usePrivateFolders points the XDG data, config and
 * runtime variables at a fresh temporary tree, and DataHomeAt moves the data folder for one scope.
 * useEnglish, setLanguage and useResources change the App singleton's state, run the main window's
 * full set-up and then drain events. The remaining helpers build unopened databases from the
 * resources folder, read a query's first integer, and give clocks and the bare window's marker
 * path.
 */
#include "BenchSession.h"

#include "core/App.h"
#include "core/Strings.h"
#include "mainwindow/Window1.h"
#include "platform/Application.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"
#include "platform/Thread.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bench {

std::string& givenEngineFlags() {
    static std::string flags;
    return flags;
}

std::string usePrivateFolders() {
    // mkdtemp fills in the trailing XXXXXX inside root's own buffer; if it fails, an empty string
    // is returned and no variable is changed.
    std::string root = (fs::temp_directory_path() / "conchiva-bench-XXXXXX").string();
    if (!mkdtemp(root.data()))
        return {};
    for (const char* sub : {"data", "config", "runtime"})
        fs::create_directories(fs::path(root) / sub);
    // The XDG base directory rules require the runtime folder to be accessible to its owner only.
    chmod((fs::path(root) / "runtime").c_str(), 0700);
    setenv("XDG_DATA_HOME", (fs::path(root) / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(root) / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (fs::path(root) / "runtime").c_str(), 1);
    return root;
}

DataHomeAt::DataHomeAt(const std::string& folder) {
    // The value is copied because a later setenv may overwrite the string getenv returned.
    // m_wasSet lets the destructor tell a variable that was unset from one that was empty.
    if (const char* saved = std::getenv("XDG_DATA_HOME")) {
        m_wasSet = true;
        m_saved = saved;
    }
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
}

DataHomeAt::~DataHomeAt() {
    if (m_wasSet)
        setenv("XDG_DATA_HOME", m_saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

Window1& window() { return Window1::instance(); }

void drainEvents(int ms) {
    Runtime::processEventsUntil([] { return false; }, ms);
}

void useEnglish() {
    App& app = App::get();
    // The set-up also runs when the language is already English but the text database is missing
    // or closed, so the first call always leaves the content open.
    if (app.currLang != Strings::kEnglish || !app.txtDB || !app.txtDB->IsConnected()) {
        app.currLang = Strings::kEnglish;
        window().setup(true);
        drainEvents();
    }
}

void setLanguage(const std::string& lang) {
    App& app = App::get();
    if (app.currLang != lang) {
        app.currLang = lang;
        window().setup(true);
        drainEvents();
    }
}

void useResources(const std::shared_ptr<FolderItem>& folder) {
    App::get().resourcesFolder = folder;
    // The three images are emptied before the set-up, so none from the earlier folder stays
    // behind.
    App::get().AnteriorBGImage = nullptr;
    App::get().PosteriorBGImage = nullptr;
    App::get().overlayImage = nullptr;
    window().setup(true);
    drainEvents(100);
}

std::shared_ptr<SQLDatabase> database(const std::string& file) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = App::get().resourcesFolder->Child(file);
    db->EncryptionKey = Settings::DatabaseKey();
    return db;
}

int64_t firstIntegerOf(SQLDatabase& db, const std::string& sql) {
    auto rs = db.SQLSelect(sql);
    // Returns 0 when there is no result, no row or no first field, so a real zero cannot be told
    // apart from a missing value.
    if (!rs || rs->IsEOF())
        return 0;
    auto f = rs->IdxField(1);
    return f ? f->IntegerValue() : 0;
}

int64_t firstInteger(const std::string& sql) { return firstIntegerOf(*App::get().txtDB, sql); }

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 2 s and 500 ns gives 2000000500.
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// t0 is in microseconds from Microseconds(), so a start 1500 µs earlier gives 1.5.
double msSince(double t0) { return (Microseconds() - t0) / 1000.0; }

std::string bareWindowMarker(pid_t pid) {
    return (fs::temp_directory_path() / ("conchiva-bench-bare-" + std::to_string(pid))).string();
}

} // namespace bench
