// What every measure of the bench stands on: private folders, the main window on the bundle's
// content, its events let run outside the timing, and plain access to the databases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

class FolderItem;
class SQLDatabase;
class Window1;

namespace bench {

// Seconds per measurement unless --benchmark_min_time says otherwise: the whole run stays well under
// a minute.
inline const char* const kDefaultMinTime = "--benchmark_min_time=0.3";

// The engine's flags as this run was given them, before the program's start-up added its own: the
// bare window of the floors starts with these.
std::string& givenEngineFlags();

// Private per-user, preferences and temporary folders, set before anything reads them.
std::string usePrivateFolders();

// The per-user folder moved to `folder` while it lives; the one before (or none) comes back after.
class DataHomeAt {
public:
    explicit DataHomeAt(const std::string& folder);
    ~DataHomeAt();
    DataHomeAt(const DataHomeAt&) = delete;
    DataHomeAt& operator=(const DataHomeAt&) = delete;

private:
    bool m_wasSet = false;
    std::string m_saved;
};

Window1& window();

// Lets the main window's page loads and repaints run, outside the timed part.
void drainEvents(int ms = 20);

// The main window on English content, as the other groups expect it.
void useEnglish();
void setLanguage(const std::string& lang);
// The main window set up again on another resources folder (the enlarged copy, then the bundle's).
void useResources(const std::shared_ptr<FolderItem>& folder);

// A database of the resources folder, with the program's key, not yet opened.
std::shared_ptr<SQLDatabase> database(const std::string& file);
int64_t firstIntegerOf(SQLDatabase& db, const std::string& sql);
int64_t firstInteger(const std::string& sql);

int64_t monotonicNs();
double msSince(double t0);

// The file the bare window (started as `--bare-window`) creates once its page has loaded.
std::string bareWindowMarker(pid_t pid);

} // namespace bench
