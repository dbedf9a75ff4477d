/*
 * Tests UsageStats, which stores the start and stop of each run in an encrypted stats table in
 * stat.dat under the per-user folder. It encodes finished runs as base64 "start|stop&" text,
 * converts a Date to POSIX seconds, and sends the runs to a web service that must confirm before
 * they are deleted. UsageStatsTest gives each test its own PrivateXdg (the first-start test
 * expects the per-user folder to be absent) and the database key through CONCHIVA_DB_KEY.
 * UsageStatsSend adds a TLS loopback server that answers auth requests and records each
 * sendUsageStats call. Tests drive startUsageStats and finishUsageStats, or saveTime directly,
 * then read the table back with storedRuns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "common/TestSupport.h"
#include "core/App.h"
#include "online/UsageStats.h"
#include "platform/FolderItem.h"
#include "common/LoopbackHttpServer.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Text.h"
#include "platform/cf/Date.h"

namespace {

// One row of the stats table; stopNull keeps apart a run with no stop yet (SQL NULL) from whatever
// text StringValue gives for it.
struct Run {
    std::string start, stop;
    bool stopNull;
};

// Every row of stat.dat, read through a connection of its own.
std::vector<Run> storedRuns() {
    SQLDatabase db;
    db.DatabaseFile = App::perUserFolder()->Child("stat.dat");
    // Same key the fixture puts in CONCHIVA_DB_KEY; if Connect fails the result is an empty list,
    // which looks the same as a table with no rows.
    db.EncryptionKey = "k3y-Test";
    std::vector<Run> runs;
    if (!db.Connect())
        return runs;
    // Ordering by id gives insertion order, so runs[0] is always the oldest stored run in the
    // checks below.
    if (auto rs = db.SQLSelect("select * from stats order by id")) {
        for (; !rs->IsEOF(); rs->MoveNext())
            runs.push_back(
                {rs->Field("start")->StringValue(), rs->Field("stop")->StringValue(), rs->Field("stop")->IsNull()});
    }
    // Closed before returning so this reader's connection is not open when UsageStats opens the
    // file on its next call.
    db.Close();
    return runs;
}

std::string decodedStats(const std::string& text) { return DecodeBase64(text); }

} // namespace

class UsageStatsTest : public ::testing::Test {
protected:
    // The identifier set here outlives a test, so it is cleared before each one.
    void SetUp() override { UsageStats::setIdentifier(""); }
    PrivateXdg xdg;
    // The key the code under test uses to open stat.dat, matching the one storedRuns passes.
    EnvVar key{"CONCHIVA_DB_KEY", "k3y-Test"};
};

TEST(UsageStatsData, FinishedRunsJoinedThenBase64WithLineBreaks) {
    // No runs give an empty string rather than the encoding of empty text.
    EXPECT_EQ(UsageStats::buildStatsData({}), "");
    // Each run becomes start, "|", stop and a closing "&", including the last run.
    EXPECT_EQ(decodedStats(UsageStats::buildStatsData({{"1", "2"}})), "1|2&");
    const std::vector<std::pair<std::string, std::string>> three = {
        {"1700000000", "1700000100"}, {"1700000200", "1700000300"}, {"1700000400", "1700000500"}};
    const std::string encoded = UsageStats::buildStatsData(three);
    EXPECT_EQ(decodedStats(encoded), "1700000000|1700000100&1700000200|1700000300&1700000400|1700000500&");
    // Each of the three runs is 22 bytes, so the payload is 66 bytes. Base64 lines of 76
    // characters hold 57 bytes, so the first CRLF lands at offset 76.
    const size_t br = encoded.find("\r\n");
    ASSERT_NE(br, std::string::npos) << "more than 57 bytes make more than one 76-character line";
    EXPECT_EQ(br, 76u);
    // Whole seconds print as plain digits; 1234567890123 is past 32 bits and must still print
    // without an exponent.
    EXPECT_EQ(UsageStats::formatTime(1700000000.0), "1700000000");
    EXPECT_EQ(UsageStats::formatTime(1234567890123.0), "1234567890123") << "no separators, no exponent";
}

namespace {
// The process's time zone for the life of the object; the C library reads it anew both ways.
class TimeZone {
public:
    // tzset makes the C library reread TZ, so local-time conversions use this zone from here on.
    explicit TimeZone(const std::string& tz) : m_tz(std::in_place, "TZ", tz) { tzset(); }
    ~TimeZone() {
        // The variable is released before tzset runs again, so the library reads TZ as it is after
        // this object. As a plain member it would be destroyed only after the destructor body,
        // that is, after tzset.
        m_tz.reset();
        tzset();
    }

private:
    std::optional<EnvVar> m_tz;
};
} // namespace

// Known instants told in zones with and without summer time, on both sides of their changes: the
// POSIX time is the instant's, whatever the zone's offset on that day or today.
TEST(UsageStatsTime, ToPOSIXGivesTheInstantInEveryZone) {
    // Hours are offsets east of GMT as Date::GMTOffset reports them. POSIX TZ writes the sign the
    // other way: "CET-1" is GMT+1, "EST5EDT" is GMT-5, and "<+0545>-5:45" is a fixed +5.75.
    struct Zone {
        const char* tz;
        double winterHours, summerHours;
    };
    const std::vector<Zone> zones = {
        {"UTC0", 0, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1, 2},
        {"EST5EDT,M3.2.0,M11.1.0", -5, -4},
        {"<+0545>-5:45", 5.75, 5.75},
    };
    struct Instant {
        double posix;
        const char* what;
        bool summerInEurope, summerInAmerica;
    };
    // 1774745999 and 1774746000 straddle Europe's spring change, 1772953199 and 1772953200
    // America's, and 1792889999 and 1792890000 Europe's autumn change.
    const std::vector<Instant> instants = {
        {0, "1970-01-01 00:00:00", false, false},
        {1700000000, "2023-11-14 22:13:20", false, false},
        {1690000000, "2023-07-22 04:26:40", true, true},
        {1774745999, "2026-03-29 00:59:59, the last second of winter time in Europe", false, true},
        {1774746000, "2026-03-29 01:00:00, summer time in Europe", true, true},
        {1772953199, "2026-03-08 06:59:59, the last second of winter time in America", false, false},
        {1772953200, "2026-03-08 07:00:00, summer time in America", false, true},
        {1792889999, "2026-10-25 00:59:59, the last second of summer time in Europe", true, true},
        {1792890000, "2026-10-25 01:00:00, winter time in Europe", false, true},
    };
    for (const auto& zone : zones) {
        SCOPED_TRACE(zone.tz);
        TimeZone tz(zone.tz);
        for (const auto& at : instants) {
            SCOPED_TRACE(at.what);
            // Each instant is taken 0.75 s late, and ToPOSIX is still expected to give the whole
            // second, so rounding to the nearest second would fail.
            Date d(at.posix + 0.75);
            // Only CET and EST have summer times that differ from winter; for UTC0 and +0545 both
            // flags pick the same hours.
            const bool summer = std::string(zone.tz).starts_with("CET") ? at.summerInEurope : at.summerInAmerica;
            // Stops this zone's checks if TZ did not take effect, since the conversions below only
            // mean something with the zone in force.
            ASSERT_EQ(d.GMTOffset(), summer ? zone.summerHours : zone.winterHours) << "the zone is in force";
            EXPECT_EQ(UsageStats::ToPOSIX(d), at.posix) << "told in the zone's own time";
            // Changing the offset re-expresses the same instant; -11.5 is a half-hour offset that
            // none of the zones uses.
            d.SetGMTOffset(0);
            EXPECT_EQ(UsageStats::ToPOSIX(d), at.posix) << "told in GMT";
            d.SetGMTOffset(-11.5);
            EXPECT_EQ(UsageStats::ToPOSIX(d), at.posix) << "told in another zone";
        }
        // With no argument ToPOSIX reads the current time, checked against time() within one
        // second.
        const double now = UsageStats::ToPOSIX();
        EXPECT_LE(std::abs(now - double(std::time(nullptr))), 1.0) << "now is the system clock's now";
    }
}

TEST_F(UsageStatsTest, FirstStartMakesTheFolderTheFileAndOneOpenRun) {
    ASSERT_FALSE(App::perUserFolder()->Exists());
    // The first start must create the missing folder as well as the file.
    UsageStats::startUsageStats();
    ASSERT_TRUE(App::perUserFolder()->Child("stat.dat")->Exists());
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].stopNull);
    // The open run's start is the current time in POSIX seconds, within five seconds.
    EXPECT_NEAR(Val(runs[0].start), UsageStats::ToPOSIX(), 5.0);
    // The shared connection that statsDB returns is left closed after each call.
    EXPECT_FALSE(UsageStats::statsDB()->IsConnected()) << "closed between calls";
}

// Trace: 100 to 200 is a finished run. Each later start deletes the open row before it, so 300 and
// 400 vanish, leaving 100|200 and the open 500.
TEST_F(UsageStatsTest, AStartDropsRunsThatNeverEndedAndAStopEndsTheOpenRun) {
    UsageStats::saveTime("start", 100);
    UsageStats::saveTime("stop", 200);
    UsageStats::saveTime("start", 300); // never ended
    UsageStats::saveTime("start", 400); // never ended
    UsageStats::saveTime("start", 500);
    auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start + "|" + runs[0].stop, "100|200");
    EXPECT_EQ(runs[1].start, "500");
    EXPECT_TRUE(runs[1].stopNull);
    // The stop fills only the open row, 500; the finished row keeps 200.
    UsageStats::saveTime("stop", 600);
    runs = storedRuns();
    EXPECT_EQ(runs[1].stop, "600");
    EXPECT_EQ(runs[0].stop, "200") << "a finished run keeps its end";
}

// The old table has no stop column. saveTime replaces it with one of the current shape, so the old
// row '1' is gone and only 42 remains.
TEST_F(UsageStatsTest, ATableOfAnotherShapeIsMadeAnew) {
    ASSERT_TRUE(App::perUserFolder()->CreateAsFolder());
    {
        SQLDatabase db;
        db.DatabaseFile = App::perUserFolder()->Child("stat.dat");
        db.EncryptionKey = "k3y-Test";
        ASSERT_TRUE(db.CreateDatabaseFile());
        db.SQLExecute("CREATE TABLE stats (id integer PRIMARY KEY, start text)");
        db.SQLExecute("insert into stats(start) values ('1')");
        db.Close();
    }
    UsageStats::saveTime("start", 42);
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].start, "42");
}

// The runs are the program's own: a file that the key does not open is kept beside under a dated
// name and a new one keeps the runs; anything else at the name is left as it is, and the run goes
// unstored. Either way one line on standard error names the file and the cause.
TEST_F(UsageStatsTest, AFileThatTheKeyDoesNotOpenIsSetAsideAndAFolderIsLeftAlone) {
    // setAside says whether the file is expected to be renamed to stat-unreadable-… rather than
    // left in place; said is text the single stderr line must contain.
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        bool setAside;
        const char* said;
    };
    const std::string bytes = "not a database at all, and not to be lost either";
    const std::vector<Case> cases = {
        {"no database", [&](const std::string& path) { writeFile(path, bytes); }, true,
         "the program's key does not open it"},
        {"another key's database",
         [](const std::string& path) {
             SQLDatabase db;
             db.DatabaseFile = std::make_shared<FolderItem>(path);
             db.EncryptionKey = "an0therK";
             ASSERT_TRUE(db.CreateDatabaseFile());
             db.SQLExecute(UsageStats::kCreateStatement);
         },
         true, "the program's key does not open it"},
        // A journal that the engine does not roll back (a persistent one, as a transaction leaves it)
        // belongs to the file set aside, never to the new one.
        {"another key's database, with a journal beside it",
         [](const std::string& path) {
             SQLDatabase db;
             db.DatabaseFile = std::make_shared<FolderItem>(path);
             db.EncryptionKey = "an0therK";
             ASSERT_TRUE(db.CreateDatabaseFile());
             // PERSIST mode leaves the -journal file in place after the table-creating
             // transaction, which the next line checks is non-empty.
             ASSERT_TRUE(db.Execute("PRAGMA journal_mode = PERSIST", {}));
             db.SQLExecute(UsageStats::kCreateStatement);
             ASSERT_FALSE(readFile(path + "-journal").empty());
         },
         true, "the program's key does not open it"},
        {"a folder", [](const std::string& path) { ASSERT_TRUE(FolderItem(path).CreateAsFolder()); }, false,
         "not a regular file but a folder; the statistics of this run are not kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh private folder per case, so files set aside by an earlier case are not counted
        // in this one.
        PrivateXdg own;
        auto folder = App::perUserFolder();
        ASSERT_TRUE(folder->CreateAsFolder());
        const std::string path = folder->Child("stat.dat")->AbsolutePath();
        c.make(path);
        // The contents are read before saveTime so they can be compared with the file that was set
        // aside.
        const std::string before = c.setAside ? readFile(path) : std::string();
        const std::string journal = c.setAside ? readFile(path + "-journal") : std::string();

        ::testing::internal::CaptureStderr();
        UsageStats::saveTime("start", 100);
        UsageStats::saveTime("stop", 200);
        const std::string said = ::testing::internal::GetCapturedStderr();

        // Two saveTime calls yield exactly one line: the second call finds the new file, or the
        // same folder, and prints nothing more.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // The line starts with the program name and the full path.
        EXPECT_EQ(said.rfind("conchiva: " + path + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        const auto kept = namesStartingWith(folder->AbsolutePath(), "stat-unreadable-");
        if (c.setAside) {
            // A journal is set aside with the file, under the same name plus "-journal".
            ASSERT_EQ(kept.size(), journal.empty() ? 1u : 2u);
            EXPECT_EQ(readFile(folder->Child(kept[0])->AbsolutePath()), before) << "kept as it was";
            EXPECT_FALSE(folder->Child("stat.dat-journal")->Exists()) << "a journal left for the new file";
            if (!journal.empty()) {
                EXPECT_EQ(kept[1], kept[0] + "-journal");
                EXPECT_TRUE(readFile(folder->Child(kept[0] + "-journal")->AbsolutePath()) == journal);
            }
            // The message also names where the file now lives.
            EXPECT_NE(said.find(kept[0]), std::string::npos) << said;
            const auto runs = storedRuns();
            ASSERT_EQ(runs.size(), 1u);
            // The new file, opened with the program's key, holds the run just made.
            EXPECT_EQ(runs[0].start + "|" + runs[0].stop, "100|200");
        } else {
            EXPECT_TRUE(kept.empty());
            EXPECT_TRUE(folder->Child("stat.dat")->Directory()) << "left as it was";
        }
    }
}

TEST_F(UsageStatsTest, TheInstallationKeepsOneIdentifier) {
    const std::string id = UsageStats::installationID();
    // The identifier is 32 characters and the same on every call.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(UsageStats::installationID(), id);
    UsageStats::startUsageStats();
    EXPECT_EQ(storedRuns().size(), 1u) << "the identifier does not disturb the runs";
}

// The web service on a TLS loopback server.
class UsageStatsSend : public UsageStatsTest {
protected:
    void SetUp() override {
        UsageStatsTest::SetUp();
        // Without the test certificates the whole fixture fails here rather than in each test.
        ASSERT_TRUE(testCertificates().ok) << kNeedsOpenssl;
        ASSERT_TRUE(startTrusted(server));
        // Both host variables point at the same loopback server, so the connection probe and the
        // send both reach it.
        web = std::make_unique<EnvVar>("CONCHIVA_WEB_HOST", server.hostAndPort());
        secure = std::make_unique<EnvVar>("CONCHIVA_SECURE_HOST", server.hostAndPort());
        server.setHandler([this](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Reply reply;
            // Parameters come from the body of a POST and from the query otherwise, so both
            // request forms are recognised.
            const auto params = parseUrlEncoded(r.method == "POST" ? r.body : r.query);
            for (const auto& [k, v] : params) {
                if (k == "request_type" && v == "authRequest")
                    reply.body = "abcdefghij";
                if (k == "request_type" && v == "sendUsageStats") {
                    reply.body = answer;
                    reply.status = answerStatus;
                    reply.drop = dropSend;
                    // Only sendUsageStats calls are recorded, one parameter list each, in arrival
                    // order.
                    sent.push_back(params);
                }
            }
            return reply;
        });
    }

    std::string sentValue(size_t i, const std::string& key) const {
        for (const auto& [k, v] : sent.at(i)) {
            if (k == key)
                return v;
        }
        // "<absent>" lets a missing key be told apart from an empty value.
        return "<absent>";
    }

    LoopbackHttpServer server;
    std::unique_ptr<EnvVar> web, secure;
    std::string answer = "OK";
    int answerStatus = 200;
    bool dropSend = false; // the connection of a send closes before any answer
    std::vector<std::vector<std::pair<std::string, std::string>>> sent;
};

// A service that would confirm at once hears nothing, not even the connection probe, while the
// identifier is empty; the runs pile up for a later send.
TEST_F(UsageStatsSend, WithoutAnIdentifierTimesAreStoredAndNothingIsSent) {
    // With an empty identifier both runs still get their stop, so neither is open.
    UsageStats::startUsageStats();
    UsageStats::finishUsageStats("");
    UsageStats::startUsageStats();
    UsageStats::finishUsageStats("");
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FALSE(runs[0].stopNull);
    EXPECT_FALSE(runs[1].stopNull);
    // The send is over when finishUsageStats returns: whatever it sent has arrived.
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(server.requests().empty());

    UsageStats::startUsageStats();
    // The single confirmed send carries all three stored runs and deletes them.
    UsageStats::finishUsageStats("install-1");
    EXPECT_EQ(sent.size(), 1u) << "the same set-up does reach the service once there is an identifier";
    EXPECT_TRUE(storedRuns().empty());
}

TEST_F(UsageStatsSend, UnsentRunsAreKeptAndGoOutTogetherOnceTheServiceConfirms) {
    // Three ends without a usable answer, then one with "OK".
    for (const std::string& reply : {std::string(""), std::string("OK please retry"), std::string("ERROR")}) {
        answer = reply;
        UsageStats::startUsageStats();
        UsageStats::finishUsageStats("install-1");
    }
    auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 3u) << "nothing is lost when the service does not confirm";
    ASSERT_EQ(sent.size(), 3u);

    answer = "OK";
    UsageStats::startUsageStats();
    UsageStats::finishUsageStats("install-1");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sentValue(3, UsageStats::kIdentifierParameter), "install-1");
    EXPECT_EQ(sentValue(3, "version").empty(), false);
    const std::string raw = DecodeBase64(sentValue(3, "statsData"));
    std::string expected;
    for (const auto& run : runs)
        expected += run.start + "|" + run.stop + "&";
    EXPECT_EQ(raw.substr(0, expected.size()), expected) << "earlier runs first, in table order";
    // Four runs: the three kept plus the one just finished.
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '&'), 4);
    EXPECT_TRUE(storedRuns().empty());
}

// The service confirms only with a success status: an error page that reads "OK" deletes nothing.
TEST_F(UsageStatsSend, AnOKWithAStatusThatIsNotASuccessDeletesNothing) {
    size_t kept = 0;
    // Trace: 301, 404, 500 and 503 keep 1, 2, 3, then 4 runs; the 200 send carries 5 and empties
    // the table.
    for (int status : {301, 404, 500, 503, 200}) {
        SCOPED_TRACE(status);
        answerStatus = status;
        UsageStats::startUsageStats();
        UsageStats::finishUsageStats("install-1");
        kept = status == 200 ? 0 : kept + 1;
        EXPECT_EQ(storedRuns().size(), kept);
    }
    ASSERT_EQ(sent.size(), 5u);
    const std::string raw = DecodeBase64(sentValue(4, "statsData"));
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '&'), 5) << "the runs kept went out with the confirmed send";
}

TEST_F(UsageStatsSend, AnUnreachableSiteSendsNothingAndKeepsTheRuns) {
    // Overrides the fixture's secure host for this test with a loopback port nothing listens on.
    EnvVar closed("CONCHIVA_SECURE_HOST", "127.0.0.1:" + std::to_string(closedLoopbackPort()));
    UsageStats::startUsageStats();
    UsageStats::finishUsageStats("install-1");
    EXPECT_TRUE(sent.empty());
    // Not even the probe reaches the loopback server, whose address is still the web host.
    EXPECT_TRUE(server.requests().empty());
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    // The run is stored finished, waiting for a later send.
    EXPECT_FALSE(runs[0].stopNull);
}

// Only the service itself can confirm a send: a reply that is cut off, at the cap or before its
// announced end, a compressed one, or one that redirects to another host deletes nothing.
TEST_F(UsageStatsSend, OnlyAConfirmationFromTheServiceItselfDeletesTheRuns) {
    LoopbackHttpServer other;
    ASSERT_TRUE(startTrusted(other));
    // The other host would confirm, so any request reaching it would be enough to fail the send
    // check at the end.
    other.setReply(kServicePath, "OK");
    const std::vector<std::pair<const char*, std::function<void(LoopbackHttpServer::Reply&)>>> cases = {
        {"OK and more than the cap",
         [](auto& r) {
             r.body = "OK";
             // A 1 MiB body with no length header, past the reply cap, even though it starts with
             // "OK".
             r.fillerBytes = 1 << 20;
             r.sendLength = false;
         }},
        {"redirect to another host",
         [&](auto& r) {
             r.status = 307;
             r.headers = {{"Location", "https://" + other.hostAndPort() + kServicePath}};
         }},
    };
    std::vector<std::pair<std::string, std::function<void(LoopbackHttpServer::Reply&)>>> all(cases.begin(),
                                                                                             cases.end());
    // The shared broken shapes of an "OK" reply from the support code are added to the two cases
    // above.
    for (const auto& broken : brokenReplies("OK"))
        all.emplace_back(broken.name, [reply = broken.reply](auto& r) { r = reply; });
    size_t runs = 0;
    for (const auto& [name, shape] : all) {
        SCOPED_TRACE(name);
        // The handler is replaced for each case; it captures shape by reference, and the loop
        // variable lives until finishUsageStats has returned.
        server.setHandler([&](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Reply reply;
            const auto params = parseUrlEncoded(r.method == "POST" ? r.body : r.query);
            const bool stats = std::count(params.begin(), params.end(),
                                          std::pair<std::string, std::string>("request_type", "sendUsageStats"));
            if (stats)
                shape(reply);
            else
                reply.body = "abcdefghij";
            return reply;
        });
        UsageStats::startUsageStats();
        UsageStats::finishUsageStats("install-1");
        // Every case leaves its run stored, so the count rises by one each time.
        EXPECT_EQ(storedRuns().size(), ++runs);
    }
    // The redirect was not followed to the other host.
    EXPECT_TRUE(other.requests().empty());
}

// A connection lost before the answer fails the send; the request is not sent again behind the
// program's back, and the runs wait for the next end.
TEST_F(UsageStatsSend, ARequestWhoseConnectionDropsIsSentOnce) {
    dropSend = true;
    UsageStats::startUsageStats();
    UsageStats::finishUsageStats("install-1");
    int sends = 0;
    // Counts sends however they were encoded; exactly one means no automatic retry after the drop.
    for (const auto& r : server.requests())
        sends += r.query.find("request_type=sendUsageStats") != std::string::npos ||
                 r.body.find("request_type=sendUsageStats") != std::string::npos;
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(storedRuns().size(), 1u);
}
