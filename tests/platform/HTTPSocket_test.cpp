/*
 * Exercises the HTTP and HTTPS sockets against a loopback server started per test, checking URL
 * encoding, request contents, status handling, error codes, time-outs, asynchronous polling,
 * threads, the busy cursor and certificate checks. Each test builds a Server, which wraps
 * LoopbackHttpServer with one fixed Reply for every path and records the requests it receives. It
 * then drives an HTTPSocket or HTTPSecureSocket in one of two ways: with the blocking Get or Post
 * that takes a time-out argument, or with the asynchronous Get followed by
 * Runtime::processEventsUntil or Poll until IsFinished. The Server constructor only records in ok
 * whether starting succeeded, so every test asserts ok before using port().
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "common/LoopbackHttpServer.h"
#include "common/TestCertificates.h"
#include "common/TestSupport.h"
#include "platform/Application.h"
#include "platform/Dictionary.h"
#include "platform/HTTPSecureSocket.h"
#include "platform/HTTPSocket.h"
#include "platform/Thread.h"

namespace {
using Reply = LoopbackHttpServer::Reply;

// Builds a Reply with the given body, status and answer delay; the defaults give an immediate 200.
Reply reply(const std::string& body, int status = 200, int delayMs = 0) {
    Reply r;
    r.body = body;
    r.status = status;
    r.delayMs = delayMs;
    return r;
}

// A loopback server that answers every path alike; on TLS with a test certificate when `tls`, the
// trusted server certificate unless another is given.
struct Server : LoopbackHttpServer {
    // Installs the handler before starting the listener. With tls set, it serves certFile when one
    // is given and the trusted test certificate otherwise, always with the shared test key.
    explicit Server(Reply answer = reply("hello"), bool tls = false, const std::string& certFile = {}) {
        answerWith(answer);
        const auto& certs = testCertificates();
        ok = tls ? startTls(certFile.empty() ? certs.certFile : certFile, certs.keyFile) : start();
    }
    // Replaces the handler with one that returns the same Reply for any request. The Reply is
    // captured by value, so the caller's argument need not outlive the call, and the status test
    // can swap replies between cases.
    void answerWith(const Reply& answer) {
        setHandler([answer](const Request&) { return answer; });
    }
    // True only if start or startTls succeeded.
    bool ok = false;
};

// A Reply marked hang, used wherever a test needs a server that accepts the connection but gives
// no answer.
Reply silence() {
    Reply r;
    r.hang = true;
    return r;
}

std::string url(int port, const std::string& path = "/x", const char* scheme = "http") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
}

} // namespace

// Both encoders keep the Dictionary's insertion order ("b key" before "a") and percent-encode
// reserved bytes and each UTF-8 byte of é. They differ only in the space, which becomes %20 in a
// query and + in a form body.
TEST(URLEncode, KeysAndValuesArePercentEncodedInOrder) {
    Dictionary d;
    d.SetValue("b key", "a&b=c+d/é");
    d.SetValue("a", "line\nbreak");
    EXPECT_EQ(URLEncodeQuery(d), "b%20key=a%26b%3Dc%2Bd%2F%C3%A9&a=line%0Abreak");
    EXPECT_EQ(URLEncodeForm(d), "b+key=a%26b%3Dc%2Bd%2F%C3%A9&a=line%0Abreak");
    EXPECT_EQ(URLEncodeQuery(Dictionary()), "");
}

TEST(HTTPSocket, GetReturnsBodyAndStatus) {
    Server server;
    ASSERT_TRUE(server.ok);
    HTTPSocket s;
    // The recorded target keeps the query string exactly as given in the URL.
    EXPECT_EQ(s.Get(url(server.port(), "/a?b=1"), 5), "hello");
    EXPECT_EQ(s.LastErrorCode(), 0);
    EXPECT_EQ(s.HTTPStatusCode(), 200);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/a?b=1");
}

// Only a success status makes an answer: any other reply's body is the server's page about its
// trouble, and a caller that compares bodies must never see it. The status stays readable.
TEST(HTTPSocket, AReplyWhoseStatusIsNotASuccessIsAFailedRequest) {
    Server server;
    ASSERT_TRUE(server.ok);
    struct Case {
        int status;
        bool answer;
    };
    // 2xx statuses count as answers. Redirects, client errors, server errors and the out-of-range
    // 999 all count as failures, for Get and for Post alike.
    const std::vector<Case> cases = {{200, true},  {201, true},  {203, true},  {301, false}, {302, false}, {400, false},
                                     {404, false}, {500, false}, {503, false}, {599, false}, {999, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.answerWith(reply("OK", c.status));
        for (bool post : {false, true}) {
            HTTPSocket s;
            const std::string body = post ? s.Post(url(server.port()), 5) : s.Get(url(server.port()), 5);
            EXPECT_EQ(body, c.answer ? "OK" : "");
            // The status is kept even on failure, so a caller can still tell 404 from 500 although
            // the body is empty.
            EXPECT_EQ(s.HTTPStatusCode(), c.status);
            EXPECT_EQ(s.LastErrorCode(), c.answer ? int(HTTPSocket::NoError) : int(HTTPSocket::StatusNotSuccess));
        }
        // The asynchronous request reports the failure, not a page.
        HTTPSocket s;
        std::vector<int> errors, pages;
        s.Error = [&](int code) { errors.push_back(code); };
        s.PageReceived = [&](const std::string&, int status, const std::string&) { pages.push_back(status); };
        // Get without a time-out starts an asynchronous request; the test processes events until
        // IsFinished.
        s.Get(url(server.port()));
        ASSERT_TRUE(Runtime::processEventsUntil([&] { return s.IsFinished(); }, 5000));
        // Exactly one callback fires: PageReceived with the status on success, or Error with
        // StatusNotSuccess otherwise.
        EXPECT_EQ(pages, c.answer ? std::vector<int>{c.status} : std::vector<int>{});
        EXPECT_EQ(errors, c.answer ? std::vector<int>{} : std::vector<int>{HTTPSocket::StatusNotSuccess});
        EXPECT_EQ(s.Body(), c.answer ? "OK" : "");
    }
}

TEST(HTTPSocket, PostSendsTheFormEncoded) {
    Server server;
    ASSERT_TRUE(server.ok);
    HTTPSocket s;
    Dictionary form;
    form.SetValue("request_type", "sendUsageStats");
    form.SetValue("data", "a b&c");
    s.SetFormData(form);
    EXPECT_EQ(s.Post(url(server.port(), "/WebServices/interface.php"), 5), "hello");
    ASSERT_EQ(server.requests().size(), 1u);
    const auto request = server.requests()[0];
    // The form goes out in insertion order, with the space as + and & as %26, the same as
    // URLEncodeForm produces.
    EXPECT_EQ(request.body, "request_type=sendUsageStats&data=a+b%26c");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/WebServices/interface.php");
    // Header names are looked up in lower case; at() throws if the header is missing, which fails
    // the test instead of comparing against an empty value.
    EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
}

TEST(HTTPSocket, FailuresGiveEmptyBodyAndTheirCode) {
    Server silent(silence());
    ASSERT_TRUE(silent.ok);
    HTTPSocket s;
    // With the hanging server and a time-out of 1, the call must end as TimedOut in under 4e6
    // microseconds, so the wait ends at the time-out.
    const double start = Microseconds();
    EXPECT_EQ(s.Get(url(silent.port()), 1), "");
    EXPECT_EQ(s.LastErrorCode(), HTTPSocket::TimedOut);
    EXPECT_LT(Microseconds() - start, 4e6) << "the time-out ends the wait";

    // A port with no listener ends as LostConnection, with status 0 because no reply arrived.
    EXPECT_EQ(s.Get(url(closedLoopbackPort()), 5), "");
    EXPECT_EQ(s.LastErrorCode(), HTTPSocket::LostConnection);
    EXPECT_EQ(s.HTTPStatusCode(), 0);

    // Unparseable text, an unsupported scheme and a URL with no host are all reported as
    // BadRequest.
    for (const char* bad : {"not a url", "ftp://127.0.0.1/x", "http:///nohost"}) {
        EXPECT_EQ(s.Get(bad, 5), "") << bad;
        EXPECT_EQ(s.LastErrorCode(), HTTPSocket::BadRequest) << bad;
    }
}

// A request made in a thread suspends only that thread: the main thread's timers keep firing.
TEST(HTTPSocket, RequestInAThreadLetsTheMainThreadRun) {
    // The server delays its answer by 300, so the 10 ms ticker can fire many times while the
    // thread waits; at least 5 ticks shows that the main loop kept running.
    Server server(reply("hello", 200, 300));
    ASSERT_TRUE(server.ok);
    std::string body;
    int ticksDuringRequest = 0;
    bool inRequest = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksDuringRequest += inRequest ? 1 : 0; });
    ticker.start(10);
    auto t = std::make_shared<Thread>();
    t->Body = [&] {
        HTTPSecureSocket s;
        // Secure is switched off so that the secure socket speaks plain http, which this server
        // expects.
        s.Secure = false;
        // inRequest brackets only the Get, so ticks are counted only while the thread is inside
        // the request.
        inRequest = true;
        body = s.Get(url(server.port()), 5);
        inRequest = false;
    };
    t->Run();
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return t->Finished(); }, 5000));
    EXPECT_EQ(body, "hello");
    EXPECT_GE(ticksDuringRequest, 5);
}

TEST(HTTPSocket, AsyncGetIsPolledToTheEnd) {
    Server server(reply("async"));
    ASSERT_TRUE(server.ok);
    HTTPSocket s;
    int connectedEvents = 0;
    s.Connected = [&] { ++connectedEvents; };
    s.Get(url(server.port()));
    // Right after an asynchronous Get the request is still pending; the test then polls until
    // IsFinished and checks that Connected fired exactly once.
    EXPECT_FALSE(s.IsFinished());
    ASSERT_TRUE(Runtime::processEventsUntil(
        [&] {
            s.Poll();
            return s.IsFinished();
        },
        5000));
    EXPECT_EQ(s.Body(), "async");
    EXPECT_EQ(s.HTTPStatusCode(), 200);
    EXPECT_EQ(connectedEvents, 1);
}

// A loop that polls an idle connection sleeps between its passes instead of spinning, and wakes as
// soon as the connection has news.
TEST(HTTPSocket, PollSleepsUntilTheConnectionHasNews) {
    Server silent(silence());
    ASSERT_TRUE(silent.ok);
    HTTPSocket s;
    // First waits until the silent server has accepted the connection, so that the later passes
    // poll a connection that is open but idle.
    s.Get(url(silent.port()));
    ASSERT_TRUE(Runtime::processEventsUntil(
        [&] {
            s.Poll();
            return silent.connectionCount() > 0;
        },
        5000));
    for (bool inFiber : {false, true}) {
        SCOPED_TRACE(inFiber ? "in a thread" : "on the main thread");
        int passes = 0;
        auto idle = [&] {
            const double t0 = Microseconds();
            // Polls for 200000 microseconds. A Poll that sleeps gives a handful of passes, while
            // one that spins would give thousands, hence the bounds of 3 to 40.
            while (Microseconds() - t0 < 200000) {
                s.Poll();
                ++passes;
            }
        };
        // The same idle loop runs on the main thread and inside a Thread, so the sleep is checked
        // in both places.
        if (inFiber) {
            auto t = std::make_shared<Thread>();
            t->Body = idle;
            t->Run();
            ASSERT_TRUE(Runtime::processEventsUntil([&] { return t->Finished(); }, 5000));
        } else {
            idle();
        }
        EXPECT_GE(passes, 3);
        EXPECT_LE(passes, 40) << "a pass per slice of sleep, not thousands";
    }
    // News ends the sleep: a closed connection is seen at the next pass.
    QTimer::singleShot(30, [&] { s.Close(); });
    // Close comes from a 30 ms timer. Nothing else in this loop runs events, so the timer can only
    // fire inside Poll, and the loop must then see IsFinished well before its 2e6 cap.
    const double t0 = Microseconds();
    while (Microseconds() - t0 < 2e6 && !s.IsFinished())
        s.Poll();
    EXPECT_TRUE(s.IsFinished());
}

// While the main thread waits for the network, the windows show the wait cursor and the user's
// clicks and keys wait too; timers and the fibers go on. A plain wait shows nothing.
TEST(HTTPSocket, AWaitForTheNetworkOnTheMainThreadShowsItIsBusy) {
    Server server(reply("hello", 200, 300));
    ASSERT_TRUE(server.ok);
    // Returns the override cursor's shape as an int, or -1 when no override cursor is set.
    auto cursorShape = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    int shapeDuringWait = -1;
    bool timerRan = false;
    // Fires partway through the server's 300 delay, so it samples the cursor during the blocking
    // Get and also proves that timers run then.
    QTimer::singleShot(100, [&] {
        shapeDuringWait = cursorShape();
        timerRan = true;
    });
    HTTPSocket s;
    EXPECT_EQ(s.Get(url(server.port()), 5), "hello");
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(shapeDuringWait, int(Qt::WaitCursor));
    // The override is removed after Get returns, possibly only after further events, so the test
    // polls for it.
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return cursorShape() == -1; }, 2000)) << "the cursor comes back";

    // -2 marks the timer as not yet run, kept apart from -1 (no override); a plain WaitUntil that
    // times out must leave the cursor alone.
    shapeDuringWait = -2;
    QTimer::singleShot(20, [&] { shapeDuringWait = cursorShape(); });
    EXPECT_FALSE(WaitUntil([] { return false; }, 60));
    EXPECT_EQ(shapeDuringWait, -1);
}

namespace {
// The connection probe's kind of socket: the connection is all it wants.
struct ProbeSocket : HTTPSecureSocket {
    bool connected = false;
    // Records that the connection came up and drops it at once, so the server sees no request.
    void Event_Connected() override {
        connected = true;
        Disconnect();
    }
};
} // namespace

TEST(HTTPSecureSocket, TrustedServerAnswersOverTLS) {
    // Fails with the kNeedsOpenssl message when the test certificates are not available.
    ASSERT_TRUE(testCertificates().ok) << kNeedsOpenssl;
    Server server(reply("secure"), true);
    ASSERT_TRUE(server.ok);
    HTTPSecureSocket s;
    ASSERT_TRUE(s.addCACertificates(testCertificates().caFile));
    EXPECT_EQ(s.Get(url(server.port(), "/x", "https"), 5), "secure") << s.LastErrorText();
    EXPECT_EQ(s.LastErrorCode(), 0);

    Dictionary form;
    form.SetValue("k", "v");
    s.SetFormData(form);
    EXPECT_EQ(s.Post(url(server.port(), "/x", "https"), 5), "secure");
    // back() is the request just posted, because the earlier Get was recorded first.
    EXPECT_EQ(server.requests().back().body, "k=v");

    // The framework's Secure switch turns an http URL into https.
    EXPECT_EQ(s.Get(url(server.port()), 5), "secure");
}

TEST(HTTPSecureSocket, ConnectOnlyProbeSendsNoRequest) {
    ASSERT_TRUE(testCertificates().ok) << kNeedsOpenssl;
    Server server(reply("hello"), true);
    ASSERT_TRUE(server.ok);
    ProbeSocket probe;
    probe.addCACertificates(testCertificates().caFile);
    // An https URL with an empty path; the probe disconnects as soon as it connects.
    probe.Get(url(server.port(), "", "https"));
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return probe.connected || probe.IsFinished(); }, 5000));
    EXPECT_TRUE(probe.connected) << probe.LastErrorText();
    probe.Close();
    // Gives the server time to record any stray request before checking that none arrived.
    Runtime::processEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(server.requests().empty());

    HTTPSecureSocket plainConnect;
    plainConnect.addCACertificates(testCertificates().caFile);
    // Connect alone opens the TLS connection without a request; IsConnected becomes true once the
    // connection is up and false after Close.
    plainConnect.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return plainConnect.IsConnected(); }, 5000));
    plainConnect.Close();
    EXPECT_FALSE(plainConnect.IsConnected());
}

// Certificates are checked: an unknown CA, a certificate for another host name, and a refused
// port all fail, both for a request and for a connect-only probe.
TEST(HTTPSecureSocket, UntrustedOrMismatchedServersAreRefused) {
    ASSERT_TRUE(testCertificates().ok) << kNeedsOpenssl;
    struct Case {
        const char* what;
        std::string cert;
    };
    // Each case serves a certificate the client must reject: one signed by a CA that was never
    // added, and one issued for another host name.
    const std::vector<Case> cases = {{"unknown CA", testCertificates().untrustedCertFile},
                                     {"other host name", testCertificates().otherHostCertFile}};
    for (const auto& c : cases) {
        Server server(reply("hello"), true, c.cert);
        ASSERT_TRUE(server.ok) << c.what;
        HTTPSecureSocket s;
        s.addCACertificates(testCertificates().caFile);
        EXPECT_EQ(s.Get(url(server.port(), "/x", "https"), 5), "") << c.what;
        EXPECT_EQ(s.LastErrorCode(), HTTPSocket::SecurityError) << c.what;
        // The check fails before any request is written, so the server records nothing.
        EXPECT_TRUE(server.requests().empty()) << c.what;

        ProbeSocket probe;
        probe.addCACertificates(testCertificates().caFile);
        probe.Get(url(server.port(), "", "https"));
        ASSERT_TRUE(Runtime::processEventsUntil([&] { return probe.IsFinished(); }, 5000)) << c.what;
        EXPECT_FALSE(probe.connected) << c.what;
        EXPECT_EQ(probe.LastErrorCode(), HTTPSocket::SecurityError) << c.what;
    }

    // A port with no listener gives LostConnection rather than SecurityError, so the two failures
    // stay distinguishable.
    ProbeSocket refused;
    refused.Get(url(closedLoopbackPort(), "", "https"));
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return refused.IsFinished(); }, 5000));
    EXPECT_FALSE(refused.connected);
    EXPECT_EQ(refused.LastErrorCode(), HTTPSocket::LostConnection);
}
