// Usage statistics: when each run of the program starts and ends, kept in the encrypted "stat.dat"
// of the per-user folder and sent to the maker's web service when the program closes. Runs that
// could not be sent stay and go out with the next successful send.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Date;
class SQLDatabase;

namespace UsageStats {

inline const std::string kFileName = "stat.dat";
inline const std::string kCreateStatement =
    "CREATE TABLE stats (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, start text, stop text)";
// The request parameter that carries the installation's identifier.
inline const std::string kIdentifierParameter = "installID";

// The main window's Open event: stores the start of this run.
void startUsageStats();
// The main window's Close event: stores the end of this run, keeps the identifier and sends the
// finished runs (waiting for the web service).
void finishUsageStats(const std::string& identifier);

// "start" stores a new run (dropping runs that never ended); any other kind ends the open run.
void saveTime(const std::string& kind, double posixSeconds);
// True when "stat.dat" is open with its table. A file that the key does not open is set aside under
// a dated name and a new one made, so the callers use this only once the key has opened the content;
// anything else that cannot be opened is said once on standard error and the run goes unstored.
bool openStatsDB();
void closeStatsDB();
// Sends the finished runs and deletes exactly those once the web service answers "OK".
void sendStats();

// Seconds from 1970-01-01 00:00:00 UTC to the date's instant, whole (a part second is dropped),
// whatever zone the date is told in.
double ToPOSIX(const Date& date);
// The same of now.
double ToPOSIX();
// A time as stored: whole seconds in plain decimal.
std::string formatTime(double posixSeconds);
// start|stop& for each finished run, in order, then Base64 with 76-character lines.
std::string buildStatsData(const std::vector<std::pair<std::string, std::string>>& runs);

// The identifier of this installation: made at random on first use and kept in "stat.dat" beside
// the runs, so it survives restarts but names no person or machine.
std::string installationID();

// The connection to "stat.dat" (none before the first open); for tests.
std::shared_ptr<SQLDatabase> statsDB();
// The identifier that finishUsageStats keeps; for tests.
std::string identifier();
void setIdentifier(const std::string& identifier);

} // namespace UsageStats
