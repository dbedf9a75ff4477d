#include "online/UsageStats.h"

#include "core/App.h"
#include "online/VelmoraWS.h"
#include "platform/Application.h"
#include "platform/Dictionary.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/cf/Date.h"

#include <cmath>
#include <random>

namespace {

struct State {
    std::string identifier;
    std::shared_ptr<SQLDatabase> db;
    std::string reported; // the last problem said, so that each is said once however often it recurs
};

State& state() {
    static State s;
    return s;
}

const std::string kOK = "OK";
const std::string kInstallationTable = "CREATE TABLE IF NOT EXISTS installation (id text)";

std::string randomIdentifier() {
    std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        uint32_t bits = device();
        for (int j = 0; j < 4; ++j, bits >>= 8)
            id += std::string{hex[(bits >> 4) & 0xF], hex[bits & 0xF]};
    }
    return id;
}

// One line on standard error for a problem with "stat.dat"; the statistics themselves say nothing to
// the user.
void report(const std::string& problem) {
    State& s = state();
    if (problem == s.reported)
        return;
    s.reported = problem;
    Runtime::reportFailure(problem);
}

} // namespace

namespace UsageStats {

std::shared_ptr<SQLDatabase> statsDB() { return state().db; }
std::string identifier() { return state().identifier; }
void setIdentifier(const std::string& identifier) { state().identifier = identifier; }

double ToPOSIX(const Date& date) {
    return std::floor(date.TotalSeconds() - date.GMTOffset() * 3600.0 - Date::kSeconds1904To1970);
}

double ToPOSIX() {
    Date now;
    now.SetGMTOffset(0);
    return ToPOSIX(now);
}

std::string formatTime(double posixSeconds) { return std::to_string(std::llround(posixSeconds)); }

std::string buildStatsData(const std::vector<std::pair<std::string, std::string>>& runs) {
    std::string raw;
    for (const auto& [start, stop] : runs)
        raw += start + "|" + stop + "&";
    return EncodeBase64(raw, 76);
}

void startUsageStats() { saveTime("start", ToPOSIX()); }

void finishUsageStats(const std::string& identifier) {
    saveTime("stop", ToPOSIX());
    state().identifier = identifier;
    sendStats();
}

bool openStatsDB() {
    State& s = state();
    if (!s.db)
        s.db = std::make_shared<SQLDatabase>();
    auto folder = App::perUserFolder();
    // Without the key the runs would be written in the clear.
    if (!folder || Settings::DatabaseKey().empty())
        return false;
    if (!folder->Exists() && !folder->CreateAsFolder())
        return false;
    auto file = folder->Child(kFileName);
    s.db->DatabaseFile = file;
    s.db->EncryptionKey = Settings::DatabaseKey();
    s.db->AutoCommit = true;
    const std::string path = file->AbsolutePath();
    const std::string notKept = "; the statistics of this run are not kept";
    if (file->Exists() && !s.db->Connect()) {
        // The runs are the program's own, not the user's work: a file that the key does not open
        // (another key made it) is kept beside under a dated name, and a new one takes its place.
        std::shared_ptr<FolderItem> kept =
            s.db->NotOpenedByKey() ? SQLDatabase::MoveAsideWithJournal(*file, "unreadable") : nullptr;
        if (!kept) {
            report(path + ": " + s.db->ErrorMessage() + notKept);
            return false;
        }
        report(path + ": the program's key does not open it (" + s.db->ErrorMessage() + "); kept as " + kept->Name() +
               ", a new one is made");
    }
    if (!file->Exists()) {
        if (!s.db->CreateDatabaseFile()) {
            report(path + ": could not be created: " + s.db->ErrorMessage() + notKept);
            return false;
        }
        s.db->SQLExecute(kCreateStatement);
        return true;
    }
    bool found = false;
    if (auto rs = s.db->SQLSelect("select * from sqlite_master")) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            auto name = rs->Field("name");
            if (name && name->StringValue() == "stats") {
                found = true;
                auto sql = rs->Field("sql");
                // A table of another shape is made anew; its runs cannot be read anyway.
                if (!sql || sql->StringValue() != kCreateStatement) {
                    s.db->SQLExecute("drop table stats");
                    s.db->SQLExecute(kCreateStatement);
                }
            }
            YieldPoint();
        }
    }
    if (!found)
        s.db->SQLExecute(kCreateStatement);
    return true;
}

void closeStatsDB() {
    if (state().db)
        state().db->Close();
}

void saveTime(const std::string& kind, double posixSeconds) {
    if (!openStatsDB())
        return;
    auto& db = *state().db;
    const std::string text = formatTime(posixSeconds);
    if (kind == "start") {
        // A run that never reached its end is dropped: its length is unknown.
        if (auto rs = db.SQLSelect("select * from stats where stop is null or stop = ''")) {
            for (; !rs->IsEOF(); rs->MoveNext()) {
                if (auto id = rs->Field("id"))
                    db.Execute("delete from stats where id = ?1", {id->IntegerValue()});
                YieldPoint();
            }
        }
        db.Execute("insert into stats(start) values (?1)", {text});
    } else {
        db.Execute("update stats set stop = ?1 where stop is null or stop = ''", {text});
    }
    closeStatsDB();
}

void sendStats() {
    State& s = state();
    if (s.identifier.empty())
        return;
    if (!openStatsDB())
        return;
    if (!VelmoraWS::checkConnection()) {
        closeStatsDB();
        return;
    }
    Dictionary params;
    params.SetValue(kIdentifierParameter, s.identifier);
    std::vector<std::pair<std::string, std::string>> runs;
    std::vector<int64_t> ids;
    if (auto rs = s.db->SQLSelect("select * from stats where stop is not null")) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            auto id = rs->Field("id");
            auto start = rs->Field("start");
            auto stop = rs->Field("stop");
            if (id && start && stop) {
                ids.push_back(id->IntegerValue());
                runs.emplace_back(start->StringValue(), stop->StringValue());
            }
            YieldPoint();
        }
    }
    params.SetValue("statsData", buildStatsData(runs));
    const std::string reply = VelmoraWS::performWSRequest("sendUsageStats", params);
    // Only the runs that were sent go, and only once the service confirms them; a run stored while
    // the request was under way stays for the next send.
    if (reply == kOK && !ids.empty()) {
        s.db->SQLExecute("BEGIN TRANSACTION");
        for (int64_t id : ids)
            s.db->Execute("delete from stats where id = ?1", {id});
        s.db->SQLExecute("COMMIT");
    }
    closeStatsDB();
}

std::string installationID() {
    if (!openStatsDB())
        return {};
    auto& db = *state().db;
    db.SQLExecute(kInstallationTable);
    std::string id;
    if (auto rs = db.SQLSelect("select id from installation limit 1"); rs && !rs->IsEOF()) {
        if (auto field = rs->Field("id"))
            id = field->StringValue();
    }
    if (id.empty()) {
        id = randomIdentifier();
        db.Execute("insert into installation(id) values (?1)", {id});
    }
    closeStatsDB();
    return id;
}

} // namespace UsageStats
