/*
 * Tests the update check: `parseReply`'s acceptance of reply texts against the maker hosts, the
 * URL opener's matching refusals, and the request and offer texts. A fixture then runs whole
 * checks against a trusted TLS loopback server and inspects the `UpdateCheck` singleton window.
 * `check` runs an `UpdateCheckThread` bound to the window's `awaitedCheck` and spins the event
 * loop until it finishes. A hidden window stands for the automatic check, and `waitingWindow` sets
 * up a manual one. Because the window outlives each test, SetUp restores it to the hidden
 * "checking" state each time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "common/TestSupport.h"
#include "online/UpdateCheck.h"
#include "online/UpdateCheckThread.h"
#include "online/VelmoraWS.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Label.h"
#include "common/LoopbackHttpServer.h"
#include "platform/ProgressWheel.h"
#include "platform/PushButton.h"
#include "platform/Thread.h"
#include "platform/Timer.h"

#include <QWidget>

namespace {

using Reply = UpdateCheckThread::Reply;
// The second host is accepted only with its port written out; the cases below refuse it without
// ":8443" but accept the first host with its scheme's own ":443".
const std::vector<std::string> kMakers = {"www.conchiva.example", "secure.conchiva.example:8443"};

// One reply text and the kind, URL and version that `parseReply` must return for it; Ignored cases
// expect both strings empty.
struct ParseCase {
    const char* name;
    std::string reply;
    Reply::Kind kind;
    std::string url;
    std::string version;
};

} // namespace

TEST(UpdateReply, RecognisesOnlyTheTwoFormsAndOnlyTheMakersPages) {
    const std::vector<ParseCase> cases = {
        {"up to date", "N/A", Reply::UpToDate, "", ""},
        {"offer", "http://www.conchiva.example/dl|2.0.1", Reply::Offer, "http://www.conchiva.example/dl", "2.0.1"},
        {"offer over https", "https://www.conchiva.example/dl|2.0.1", Reply::Offer, "https://www.conchiva.example/dl",
         "2.0.1"},
        {"offer on the secure host at its port", "https://secure.conchiva.example:8443/x|3", Reply::Offer,
         "https://secure.conchiva.example:8443/x", "3"},
        {"letter case of scheme and host", "HTTP://WWW.Conchiva.Example/dl|2", Reply::Offer,
         "http://www.conchiva.example/dl", "2"},
        {"the scheme's own port written out", "https://www.conchiva.example:443/dl|2", Reply::Offer,
         "https://www.conchiva.example:443/dl", "2"},
        {"empty version part", "http://www.conchiva.example/dl|", Reply::Offer, "http://www.conchiva.example/dl", ""},
        {"three parts: the first two count", "http://www.conchiva.example/dl|2.0|junk", Reply::Offer,
         "http://www.conchiva.example/dl", "2.0"},
        {"line end after the version is kept", "http://www.conchiva.example/dl|2.0\n", Reply::Offer,
         "http://www.conchiva.example/dl", "2.0\n"},
        {"N/A with a line end", "N/A\n", Reply::Ignored, "", ""},
        {"N/A after a blank", " N/A", Reply::Ignored, "", ""},
        {"empty", "", Reply::Ignored, "", ""},
        {"blanks and line ends", " \r\n\t ", Reply::Ignored, "", ""},
        {"garbage", "<html>500 Internal Server Error</html>", Reply::Ignored, "", ""},
        {"no bar", "http://www.conchiva.example/dl", Reply::Ignored, "", ""},
        {"empty first part", "|2.0", Reply::Ignored, "", ""},
        {"not a web URL", "file:///etc/passwd|2.0", Reply::Ignored, "", ""},
        {"another scheme on the maker's host", "ftp://www.conchiva.example/dl|2.0", Reply::Ignored, "", ""},
        {"javascript", "javascript:alert(1)|2.0", Reply::Ignored, "", ""},
        {"no scheme", "//www.conchiva.example/dl|2.0", Reply::Ignored, "", ""},
        {"another site", "http://downloads.elsewhere.example/setup|2.0", Reply::Ignored, "", ""},
        {"maker's name as a prefix of another host", "http://www.conchiva.example.evil.example/|2.0", Reply::Ignored,
         "", ""},
        {"user part that hides another host", "http://www.conchiva.example@evil.example/|2.0", Reply::Ignored, "", ""},
        {"backslash before a user part", "http://www.conchiva.example\\@evil.example/setup.exe|9.9.9", Reply::Ignored,
         "", ""},
        {"backslash in the path", "https://www.conchiva.example/dl\\x|2", Reply::Ignored, "", ""},
        {"user part on the maker's host", "https://user:pw@www.conchiva.example/dl|2", Reply::Ignored, "", ""},
        {"empty user part", "https://@www.conchiva.example/dl|2", Reply::Ignored, "", ""},
        {"encoded host of the maker", "https://www.conchiva.exampl%65/dl|2", Reply::Ignored, "", ""},
        {"encoded at sign", "https://www.conchiva.example%40evil.example/dl|2", Reply::Ignored, "", ""},
        {"encoded slash", "https://evil.example%2Fwww.conchiva.example/dl|2", Reply::Ignored, "", ""},
        {"look-alike letter in the host", "https://www.conchiv\xD0\xB0.example/dl|2", Reply::Ignored, "", ""},
        {"wide full stop that folds to a dot",
         "https://www.conchiva\xE3\x80\x82"
         "example/dl|2",
         Reply::Ignored, "", ""},
        {"unexpected port", "https://www.conchiva.example:8080/dl|2", Reply::Ignored, "", ""},
        {"the secure host without its port", "https://secure.conchiva.example/x|3", Reply::Ignored, "", ""},
        {"blank inside the URL", "http://www.conchiva.example/a b|2.0", Reply::Ignored, "", ""},
        {"control character", "http://www.conchiva.example/a\tb|2.0", Reply::Ignored, "", ""},
    };
    // SCOPED_TRACE tags each failed expectation with the case's name, so one table failure points
    // at its row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the reply text and the host list go in, so each case checks parsing alone, with no
        // network or window.
        const Reply r = UpdateCheckThread::parseReply(c.reply, kMakers);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.url, c.url);
        EXPECT_EQ(r.version, c.version);
    }
}

// What "Update Now" opens is what the check accepted, parsed once more by the opener: a URL that
// reaches the opener some other way gets the same check.
TEST(UpdateReply, TheOpenerRefusesWhatTheCheckRefuses) {
    // The opener is given the same two hosts here, so its refusals can be compared with
    // `parseReply`'s.
    EnvVar web("CONCHIVA_WEB_HOST", "www.conchiva.example");
    EnvVar secure("CONCHIVA_SECURE_HOST", "secure.conchiva.example");
    std::vector<std::string> opened;
    // The handler records URLs instead of launching a browser, so `opened` holds exactly what the
    // opener let through.
    Desktop::setShowURLHandler([&](const std::string& url) { opened.push_back(url); });
    EXPECT_FALSE(Desktop::ShowWebURL("http://www.conchiva.example\\@evil.example/setup.exe"));
    EXPECT_FALSE(Desktop::ShowWebURL("https://www.conchiva.example@evil.example/"));
    // Query and fragment pass through unchanged; only this one URL reaches the handler.
    EXPECT_TRUE(Desktop::ShowWebURL("https://secure.conchiva.example/get?v=2#top"));
    // The handler is cleared before the check so later tests get the default opener back.
    Desktop::setShowURLHandler(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://secure.conchiva.example/get?v=2#top"});
}

TEST(UpdateReply, RequestAndOfferTexts) {
    EnvVar host("CONCHIVA_WEB_HOST", "www.conchiva.example");
    const std::string tail = "www.conchiva.example/WebServices/conchivaInterface.php"
                             "?request_type=checkForUpdatesConchiva&version=1.2.3";
    {
        // An empty scheme variable still gives HTTPS.
        EnvVar scheme("CONCHIVA_UPDATE_SCHEME", "");
        EXPECT_EQ(UpdateCheckThread::requestURL("1.2.3"), "https://" + tail) << "HTTPS unless told otherwise";
    }
    {
        EnvVar scheme("CONCHIVA_UPDATE_SCHEME", "http");
        EXPECT_EQ(UpdateCheckThread::requestURL("1.2.3"), "http://" + tail);
    }
    // No blank between the first text and the running version; a full stop and two blanks before
    // the offered one. The tests' language table gives each key as its text.
    EXPECT_EQ(UpdateCheckThread::offerLine("1.0.0", "2.0"),
              "YOU_ARE_USING_VERSION1.0.0.  2.0 IS_NOW_AVAILABLE_WOULD_YOU_LIKE_TO_UPGRADE_NOW");
}

// The update service on a TLS loopback server that the program trusts through the test CA; the
// update window as the start-up leaves it: hidden, its timer off.
class UpdateCheckRun : public ::testing::Test {
protected:
    // The ASSERTs stop the test before any check runs when openssl is missing or the server cannot
    // start.
    void SetUp() override {
        ASSERT_TRUE(testCertificates().ok) << kNeedsOpenssl;
        ASSERT_TRUE(startTrusted(server));
        // Made after the server starts because the port is known only then; the unique_ptr keeps
        // the host variable set for the whole test.
        web = std::make_unique<EnvVar>("CONCHIVA_WEB_HOST", server.hostAndPort());
        UpdateCheck& w = UpdateCheck::instance();
        // The singleton keeps whatever the previous test left, so its labels, wheel, buttons and
        // offered URL are all put back to the start-up state here.
        w.button2_Action();
        w.TranslateUI();
        w.statusLabel->setText("CHECKING_FOR_UPDATES__PLEASE_WAIT");
        w.ProgressWheel1->setVisible(true);
        w.subStatusLabel->setVisible(false);
        w.button1->setVisible(false);
        w.button2->setVisible(true);
        w.newVersionURL.clear();
    }
    // Hides the window and restores the default URL opener, so neither carries over into the next
    // test.
    void TearDown() override {
        UpdateCheck::instance().Hide();
        Desktop::setShowURLHandler(nullptr);
    }

    // Runs one check to its end: the check the window waits for, or the automatic one.
    void check(int timeoutSeconds = UpdateCheckThread::kTimeoutSeconds) {
        // The thread is bound to the check the window awaits now. A result from a thread bound to
        // an older check is not meant to show, as
        // AStaleFailureDoesNotShowOverTheCheckThatIsWaiting tests.
        auto t = std::make_shared<UpdateCheckThread>(timeoutSeconds, UpdateCheck::instance().awaitedCheck());
        t->Run();
        // Up to 20 s of event processing; the ASSERT ends the calling test if the thread never
        // finishes.
        ASSERT_TRUE(Runtime::processEventsUntil([&] { return t->Finished(); }, 20000));
    }

    // Shows the window and lets its activation happen.
    static void showAndSettle(UpdateCheck& w) {
        // Waits up to 1 s for the activation count to change; a timeout is not treated as a
        // failure.
        const int before = w.activationCount();
        w.Show();
        Runtime::processEventsUntil([&] { return w.activationCount() != before; }, 1000);
    }

    // The window of a manual check that waits for its answer; the check is then made by hand.
    static UpdateCheck& waitingWindow() {
        // `startManualCheck` arms a 1 s timer that would make its own request. Disabling it leaves
        // the test's `check()` as the only request.
        UpdateCheck& w = UpdateCheck::instance();
        w.startManualCheck();
        w.Timer1.setEnabled(false);
        return w;
    }

    // Every part of the failed state must hold at once: visible, failure texts shown, wheel
    // hidden, "Update Now" hidden, "Close" shown and no URL kept.
    static bool showsFailure(const UpdateCheck& w) {
        return w.Visible() && w.statusLabel->Text() == "THE_UPDATE_CHECK_FAILED" && !w.ProgressWheel1->Visible() &&
               w.subStatusLabel->Visible() &&
               w.subStatusLabel->Text() == "NO_ANSWER_CAME_FROM_THE_UPDATE_SERVICE__PLEASE_TRY_AGAIN_LATER" &&
               !w.button1->Visible() && w.button2->Visible() && w.newVersionURL.empty();
    }

    // Points the offer at the loopback server itself, whose host and port are the web host for
    // these tests, so the offer passes the host check.
    std::string offer(const std::string& path, const std::string& version) {
        return "https://" + server.hostAndPort() + path + "|" + version;
    }

    LoopbackHttpServer server;
    std::unique_ptr<EnvVar> web;
};

TEST_F(UpdateCheckRun, AskTheServiceWithTheVersionAndShowsAnOfferInTheHiddenWindow) {
    server.setReply(kUpdatePath, offer("/download/conchiva", "9.9.9"));
    check();
    const auto requests = server.requests();
    // Exactly one GET, whose query carries the running version from `VelmoraWS::versionText()`.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query, "request_type=checkForUpdatesConchiva&version=" + VelmoraWS::versionText());

    UpdateCheck& w = UpdateCheck::instance();
    // The check ran with the window hidden, yet a real offer brings it up.
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.statusLabel->Text(), "NEW_VERSION_AVAILABLE");
    EXPECT_EQ(w.subStatusLabel->Text(), UpdateCheckThread::offerLine(VelmoraWS::versionText(), "9.9.9"));
    EXPECT_EQ(w.newVersionURL, "https://" + server.hostAndPort() + "/download/conchiva");
    EXPECT_TRUE(w.subStatusLabel->Visible());
    EXPECT_TRUE(w.button1->Visible());
    EXPECT_TRUE(w.button2->Visible());
    EXPECT_FALSE(w.ProgressWheel1->Visible());

    // Coming back to the window keeps the offer; only the captions follow the language.
    showAndSettle(w);
    w.Event_Activate();
    EXPECT_EQ(w.statusLabel->Text(), "NEW_VERSION_AVAILABLE");
    EXPECT_EQ(w.subStatusLabel->Text(), UpdateCheckThread::offerLine(VelmoraWS::versionText(), "9.9.9"));
    EXPECT_EQ(w.button1->Caption(), "UPDATE_NOW");

    // "Update Now" only hands the page to the browser, then closes the window.
    std::vector<std::string> opened;
    Desktop::setShowURLHandler([&](const std::string& url) { opened.push_back(url); });
    // Pushing "Update Now" sends the kept URL to the handler once, hides the window and turns its
    // timer fully off.
    w.button1->Push();
    EXPECT_EQ(opened, std::vector<std::string>{w.newVersionURL});
    EXPECT_FALSE(w.Visible());
    EXPECT_FALSE(w.Timer1.Enabled());
    EXPECT_EQ(w.Timer1.Mode(), Timer::ModeOff);
    // The server counts requests per path, so zero here shows the offered page was never
    // requested.
    EXPECT_EQ(server.requestCount("/download/conchiva"), 0) << "the offer is never fetched by the program";
}

TEST_F(UpdateCheckRun, UpToDateStaysSilentWhileHiddenAndSaysSoWhenShown) {
    server.setReply(kUpdatePath, "N/A");
    UpdateCheck& w = UpdateCheck::instance();
    // With the window hidden this is the automatic check: "N/A" changes nothing visible.
    check();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.statusLabel->Text(), "CHECKING_FOR_UPDATES__PLEASE_WAIT");
    EXPECT_TRUE(w.ProgressWheel1->Visible());

    waitingWindow();
    // The same "N/A" for a waiting manual check now shows the up-to-date state.
    check();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.statusLabel->Text(), "YOU_ARE_USING_THE_LATEST_VERSION_OF_CONCHIVA");
    EXPECT_FALSE(w.subStatusLabel->Visible());
    EXPECT_FALSE(w.button1->Visible());
    EXPECT_TRUE(w.button2->Visible());
    EXPECT_FALSE(w.ProgressWheel1->Visible());
    w.Event_Activate();
    EXPECT_EQ(w.statusLabel->Text(), "YOU_ARE_USING_THE_LATEST_VERSION_OF_CONCHIVA") << "activation keeps the result";
}

// Only a reply with a success status answers the check: an error page or a redirect that names no
// place is a failed check, even when its body reads as "N/A" or as an offer.
TEST_F(UpdateCheckRun, OnlyASuccessStatusAnswers) {
    UpdateCheck& w = UpdateCheck::instance();
    // Each status is tried twice, first with an offer body and then with "N/A", giving the 10
    // requests counted at the end.
    for (int status : {200, 301, 404, 500, 503}) {
        SCOPED_TRACE(status);
        w.newVersionURL.clear();
        LoopbackHttpServer::Reply reply;
        reply.status = status;
        reply.body = offer("/download", "9");
        server.setReply(kUpdatePath, reply);
        w.Hide();
        check();
        // Only status 200 may show the window, even though every status here carries an offer in
        // its body.
        EXPECT_EQ(w.Visible(), status == 200) << "the automatic check shows only a real offer";
        w.button2->Push();

        reply.body = "N/A";
        server.setReply(kUpdatePath, reply);
        waitingWindow();
        check();
        // With 200, "N/A" means up to date; any other status gives the failure view, whatever the
        // body says.
        if (status == 200)
            EXPECT_EQ(w.statusLabel->Text(), "YOU_ARE_USING_THE_LATEST_VERSION_OF_CONCHIVA");
        else
            EXPECT_TRUE(showsFailure(w));
        w.button2->Push();
    }
    EXPECT_EQ(server.requestCount(kUpdatePath), 10);
}

// Whatever keeps a usable answer from coming, a manual check ends by saying so; an automatic check
// (the window hidden) stays silent.
TEST_F(UpdateCheckRun, EveryKindOfFailureStopsTheWheelAndSaysTheCheckFailed) {
    // A second trusted server serves an offer on the update path; the redirect case points at it,
    // and it must get no request.
    LoopbackHttpServer other;
    ASSERT_TRUE(startTrusted(other));
    other.setReply(kUpdatePath, offer("/elsewhere", "9"));
    struct Case {
        const char* name;
        std::function<void(LoopbackHttpServer::Reply&)> reply;
        std::string host; // empty: the server's own
        // The default is the test CA; the untrusted-certificate case passes an empty string, so
        // the server's certificate has no trusted issuer.
        std::string caFile = testCertificates().caFile;
    };
    // A port where nothing listens, so the connection is refused.
    const std::string refused = "127.0.0.1:" + std::to_string(closedLoopbackPort());
    const std::vector<Case> cases = {
        {"garbage", [](auto& r) { r.body = "<html><body>Welcome</body></html>"; }, ""},
        {"malformed N/A", [](auto& r) { r.body = "N/A\n"; }, ""},
        {"offer of another site", [](auto& r) { r.body = "https://elsewhere.example/setup|2"; }, ""},
        {"offer that hides another host", [](auto& r) { r.body = "http://127.0.0.1\\@evil.example/setup.exe|9.9.9"; },
         ""},
        {"error page",
         [](auto& r) {
             r.status = 500;
             r.body = "Internal error";
         },
         ""},
        {"empty reply", [](auto& r) { r.body = ""; }, ""},
        {"over the size cap",
         [](auto& r) {
             r.body = "N/A";
             // 1 MiB of filler after "N/A" with no length sent, so the reply runs past the size
             // cap.
             r.fillerBytes = 1 << 20;
             r.sendLength = false;
         },
         ""},
        {"slow", [](auto& r) { r.hang = true; }, ""},
        {"redirected to another host",
         [&](auto& r) {
             r.status = 302;
             r.headers = {{"Location", "https://" + other.hostAndPort() + kUpdatePath}};
         },
         ""},
        {"refused", [](auto&) {}, refused},
        {"unresolvable", [](auto&) {}, "no-such-host.invalid"},
        {"untrusted certificate", [](auto& r) { r.body = "N/A"; }, "", ""},
    };
    // The table is copied so the broken replies can be appended without changing `cases`.
    std::vector<Case> all = cases;
    // A cut-off or compressed "N/A" is not "latest version".
    for (const auto& broken : brokenReplies("N/A"))
        all.push_back({broken.name, [reply = broken.reply](auto& r) { r = reply; }, ""});
    for (const auto& c : all) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer::Reply reply;
        c.reply(reply);
        server.setReply(kUpdatePath, reply);
        // An empty host means the loopback server; the refused and unresolvable cases replace it.
        EnvVar host("CONCHIVA_WEB_HOST", c.host.empty() ? server.hostAndPort() : c.host);
        EnvVar ca("CONCHIVA_EXTRA_CA_FILE", c.caFile);

        UpdateCheck& w = UpdateCheck::instance();
        w.Hide();
        // Every case runs twice: hidden as an automatic check, then as a manual check, each with a
        // 2 s timeout.
        check(2);
        EXPECT_FALSE(w.Visible()) << "the automatic check says nothing";

        waitingWindow();
        check(2);
        EXPECT_TRUE(showsFailure(w));
        w.Event_Activate();
        EXPECT_TRUE(showsFailure(w)) << "activation keeps the result";
        w.button2->Push();
    }
    // Across all cases, including the 302, the other server received nothing.
    EXPECT_EQ(other.requests().size(), 0u) << "no redirect leaves the update service's host";
}

// Reading stops at the cap: a reply of 200 MB costs the check next to no memory, and it fails.
TEST_F(UpdateCheckRun, AHugeReplyCostsNoMemory) {
    LoopbackHttpServer::Reply huge;
    huge.body = "N/A";
    // 200 MiB of filler, while the check may grow peak memory by at most 64 MiB.
    huge.fillerBytes = size_t(200) << 20;
    huge.sendLength = false;
    server.setReply(kUpdatePath, huge);
    waitingWindow();
    const long growthKb = peakMemoryGrowthKb([&] { check(); });
    EXPECT_TRUE(showsFailure(UpdateCheck::instance()));
    EXPECT_LT(growthKb, 64 * 1024) << "peak memory grew by " << growthKb << " KB";
}

// The user closed a waiting check and asked again: the first check's late failure shows nothing
// over the check the window now waits for, whose own answer then shows.
TEST_F(UpdateCheckRun, AStaleFailureDoesNotShowOverTheCheckThatIsWaiting) {
    LoopbackHttpServer::Reply silent;
    silent.hang = true;
    server.setReply(kUpdatePath, silent);
    UpdateCheck& w = waitingWindow();
    // The first thread has a 1 s timeout; the second uses the full one, so the first fails while
    // the second still waits.
    auto first = std::make_shared<UpdateCheckThread>(1, w.awaitedCheck());
    first->Run();
    // Waits until the first request has reached the server, so the first check is in flight when
    // the window is closed.
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return server.requestCount(kUpdatePath) == 1; }, 10000));
    // "Close" is pushed, then a new waiting window opens, and the second thread is bound to the
    // check awaited now.
    w.button2->Push();
    waitingWindow();
    auto second = std::make_shared<UpdateCheckThread>(UpdateCheckThread::kTimeoutSeconds, w.awaitedCheck());
    second->Run();
    // The first check's failure arrives here, but the window must still show "checking".
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return first->Finished(); }, 10000));
    EXPECT_FALSE(second->Finished());
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.statusLabel->Text(), "CHECKING_FOR_UPDATES__PLEASE_WAIT");
    EXPECT_TRUE(w.ProgressWheel1->Visible());
    EXPECT_FALSE(w.subStatusLabel->Visible());

    // Stopping the server ends the hanging request, so the second check fails, and that failure
    // does show.
    server.stop();
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return second->Finished(); }, 10000));
    EXPECT_TRUE(showsFailure(w));
}

// The same over plain HTTP when the settings ask for it: a head that never ends fails the check at
// its cap, with memory flat and little of the server's gigabyte sent.
TEST_F(UpdateCheckRun, AnEndlessHeadFailsTheCheckAtItsCap) {
    // A plain-HTTP server, reached through the http scheme setting.
    LoopbackHttpServer plain;
    ASSERT_TRUE(plain.start());
    EnvVar host("CONCHIVA_WEB_HOST", plain.hostAndPort());
    EnvVar scheme("CONCHIVA_UPDATE_SCHEME", "http");
    for (const auto& head : endlessHeads()) {
        SCOPED_TRACE(head.name);
        // Bytes sent are measured per head, since the server's counter runs across all four.
        const size_t sentBefore = plain.bytesSent();
        plain.setReply(kUpdatePath, head.reply);
        waitingWindow();
        const long growthKb = peakMemoryGrowthKb([&] { check(); });
        EXPECT_TRUE(showsFailure(UpdateCheck::instance()));
        EXPECT_LT(growthKb, 32 * 1024) << "peak memory grew by " << growthKb << " KB";
        // Each head may have sent less than 64 MiB of its gigabyte.
        EXPECT_LT(plain.bytesSent() - sentBefore, kSentBeforeGivingUp);
        UpdateCheck::instance().button2->Push();
    }
    // One request per head, four in all.
    EXPECT_EQ(plain.requestCount(kUpdatePath), int(endlessHeads().size()));
}

TEST_F(UpdateCheckRun, TheMenuChoiceChecksOneSecondLaterUnlessClosedFirst) {
    server.setReply(kUpdatePath, "N/A");
    UpdateCheck& w = UpdateCheck::instance();
    w.startManualCheck();
    EXPECT_TRUE(w.Visible());
    EXPECT_TRUE(w.ProgressWheel1->Visible());
    EXPECT_EQ(w.statusLabel->Text(), "CHECKING_FOR_UPDATES__PLEASE_WAIT");
    // The menu choice arms a 1000 ms timer, and the request happens when it fires.
    EXPECT_EQ(w.Timer1.Period(), 1000);
    ASSERT_TRUE(Runtime::processEventsUntil(
        [&] { return w.statusLabel->Text() == "YOU_ARE_USING_THE_LATEST_VERSION_OF_CONCHIVA"; }, 10000));
    // The timer made exactly one request.
    EXPECT_EQ(server.requestCount(kUpdatePath), 1);

    // A new check starts from the "checking" state again.
    w.startManualCheck();
    EXPECT_EQ(w.statusLabel->Text(), "CHECKING_FOR_UPDATES__PLEASE_WAIT");
    EXPECT_TRUE(w.ProgressWheel1->Visible());

    // Closed within the first second, by "Close" or by the title-bar close box: the timer is
    // stopped, no check is made and nothing brings the window back.
    server.setReply(kUpdatePath, offer("/download", "9"));
    // Both ways of closing must disarm the timer before it fires.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Close");
        server.clearRequests();
        w.startManualCheck();
        if (closeBox)
            w.widget()->close();
        else
            w.button2->Push();
        EXPECT_FALSE(w.Visible());
        EXPECT_FALSE(w.Timer1.Enabled());
        EXPECT_EQ(w.Timer1.Mode(), Timer::ModeOff);
        // Waits 1.5 s, longer than the 1 s period, so a timer left armed would have made its
        // request by now.
        Runtime::processEventsUntil([] { return false; }, 1500);
        EXPECT_EQ(server.requestCount(kUpdatePath), 0);
        EXPECT_FALSE(w.Visible());
    }
}
