#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "core/App.h"
#include "online/ConnectionCheckSocket.h"
#include "online/ConnectionCheckThread.h"
#include "online/VelmoraWS.h"
#include "platform/Application.h"
#include "platform/CriticalSection.h"
#include "platform/Dictionary.h"
#include "common/LoopbackHttpServer.h"
#include "platform/Thread.h"

#include <QTimer>

namespace {

std::string valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key) {
    for (const auto& [k, v] : pairs) {
        if (k == key)
            return v;
    }
    return "<absent>";
}

} // namespace

TEST(VelmoraWSQuery, KeysAndValuesArePercentEncodedInOrder) {
    EXPECT_EQ(VelmoraWS::convertDictToURL(nullptr), "");
    Dictionary d;
    EXPECT_EQ(VelmoraWS::convertDictToURL(&d), "");
    d.SetValue("a", "b");
    EXPECT_EQ(VelmoraWS::convertDictToURL(&d), "&a=b");
    // A value cannot add parameters of its own or change the meaning of the query.
    d.SetValue("x&token=1", "1&2=3+4 5\n/\xC3\xB1~");
    EXPECT_EQ(VelmoraWS::convertDictToURL(&d), "&a=b&x%26token%3D1=1%262%3D3%2B4%205%0A%2F%C3%B1~");
}

TEST(VelmoraWSToken, OnlyATenCharacterKeyGivesATokenOfTenNumbers) {
    const std::vector<std::pair<std::string, bool>> keys = {
        {"", false},
        {"No Connection", false},
        {"123456789", false},
        {"12345678901", false},
        {"abcdefghij", true},
        // Ten characters, fourteen bytes: the length counts characters.
        {"\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1"
         "abcdef",
         true},
    };
    for (const auto& [key, usable] : keys) {
        SCOPED_TRACE(key);
        const std::string token = VelmoraWS::deriveTokenFromKey(key);
        if (!usable) {
            EXPECT_EQ(token, VelmoraWS::kNoConnection);
            continue;
        }
        EXPECT_GE(token.size(), 10u);
        EXPECT_EQ(token.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_NE(token[0], '0');
    }
    EXPECT_EQ(VelmoraWS::deriveTokenFromKey("abcdefghij"), VelmoraWS::deriveTokenFromKey("abcdefghij"));
    EXPECT_NE(VelmoraWS::deriveTokenFromKey("abcdefghij"), VelmoraWS::deriveTokenFromKey("abcdefghik"));
}

// The whole URL counts, scheme and host included: 256 characters still go as a GET.
TEST(VelmoraWSRequest, LongRequestsGoAsAFormPost) {
    const std::string host = "h.example";
    const std::string fixed = "https://h.example/WebServices/interface.php?request_type=t&p=";
    for (size_t length : {size_t(256), size_t(257)}) {
        SCOPED_TRACE(length);
        Dictionary params;
        params.SetValue("p", std::string(length - fixed.size(), 'v'));
        const auto request = VelmoraWS::buildRequest(host, "t", params);
        if (length == 256) {
            EXPECT_FALSE(request.post);
            EXPECT_EQ(request.url.size(), 256u);
            EXPECT_FALSE(params.HasKey("request_type"));
        } else {
            EXPECT_TRUE(request.post);
            EXPECT_EQ(request.url, "https://h.example/WebServices/interface.php");
            EXPECT_EQ(params.Value("request_type"), "t");
        }
    }
    // Encoding counts: one blank is three characters of the URL.
    Dictionary blanks;
    blanks.SetValue("p", std::string((256 - fixed.size()) / 3 + 1, ' '));
    EXPECT_TRUE(VelmoraWS::buildRequest(host, "t", blanks).post);
}

// A TLS server on loopback that the program trusts through the test CA.
class WebService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testCertificates().ok) << kNeedsOpenssl;
        ASSERT_TRUE(startTrusted(server));
        web = std::make_unique<EnvVar>("CONCHIVA_WEB_HOST", server.hostAndPort());
        secure = std::make_unique<EnvVar>("CONCHIVA_SECURE_HOST", server.hostAndPort());
    }

    // The requests' parameters, query or form.
    static std::vector<std::pair<std::string, std::string>> paramsOf(const LoopbackHttpServer::Request& r) {
        return parseUrlEncoded(r.method == "POST" ? r.body : r.query);
    }

    LoopbackHttpServer server;
    std::unique_ptr<EnvVar> web, secure;
};

TEST_F(WebService, AGetCarriesTypeVersionAndAFreshTokenAndReturnsTheBody) {
    int keys = 0;
    server.setHandler([&](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Reply reply;
        const auto params = parseUrlEncoded(r.query);
        if (valueOf(params, "request_type") == "authRequest")
            reply.body = ++keys == 1 ? "abcdefghij" : "klmnopqrst";
        else
            reply.body = "reply of " + valueOf(params, "request_type");
        return reply;
    });
    Dictionary params;
    params.SetValue("q", "a&b=c");
    EXPECT_EQ(VelmoraWS::performWSRequest("ping", params), "reply of ping");
    EXPECT_EQ(VelmoraWS::performWSRequest("ping", params), "reply of ping");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, kServicePath + "?request_type=authRequest") << "the key request carries nothing else";
    const auto first = paramsOf(requests[1]);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, kServicePath);
    EXPECT_EQ(first.front().first, "request_type");
    EXPECT_EQ(valueOf(first, "q"), "a&b=c");
    EXPECT_EQ(valueOf(first, "version"), VelmoraWS::versionText());
    EXPECT_EQ(valueOf(first, "token"), VelmoraWS::deriveTokenFromKey("abcdefghij"));
    // The second request asked for its own key and carries its own token.
    EXPECT_EQ(valueOf(paramsOf(requests[3]), "token"), VelmoraWS::deriveTokenFromKey("klmnopqrst"));
    EXPECT_EQ(params.Value("token"), VelmoraWS::deriveTokenFromKey("klmnopqrst"));
}

TEST_F(WebService, AnUnusableKeyIsSentAsNoConnectionAndALongRequestAsAForm) {
    server.setHandler([&](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Reply reply;
        reply.body = r.method == "GET" ? "123456789" : "OK";
        return reply;
    });
    Dictionary params;
    params.SetValue("data", std::string(300, 'x') + "&=+\n");
    EXPECT_EQ(VelmoraWS::performWSRequest("sendUsageStats", params), "OK");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, kServicePath);
    const auto form = paramsOf(requests[1]);
    EXPECT_EQ(valueOf(form, "token"), "No Connection");
    EXPECT_EQ(valueOf(form, "request_type"), "sendUsageStats");
    EXPECT_EQ(valueOf(form, "data"), std::string(300, 'x') + "&=+\n");
}

// A refused connection ends both the token request and the request at once, not at their
// time-outs of 30 and 15 seconds: the program's shutdown waits for them.
TEST_F(WebService, AFailedRequestGivesTheEmptyTextWithoutWaitingForTheTimeOuts) {
    Dictionary params;
    EnvVar closed("CONCHIVA_WEB_HOST", "127.0.0.1:" + std::to_string(closedLoopbackPort()));
    const double started = Microseconds();
    EXPECT_EQ(VelmoraWS::performWSRequest("ping", params), "");
    EXPECT_LT((Microseconds() - started) / 1e6, 5.0);
    EXPECT_EQ(params.Value("token"), "No Connection");
}

// A reply longer than the program reads is an unusable reply, and it is not read to its end: the
// key request and the request itself each meet a server that would send 200 MB.
TEST_F(WebService, AnOverlongReplyIsUnusableAndCostsNoMemory) {
    for (const std::string hugeType : {"authRequest", "ping"}) {
        SCOPED_TRACE(hugeType);
        server.setHandler([&](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Reply reply;
            const std::string type = valueOf(parseUrlEncoded(r.query), "request_type");
            reply.body = type == "authRequest" ? "abcdefghij" : "OK";
            if (type == hugeType) {
                reply.fillerBytes = size_t(200) << 20;
                reply.sendLength = false;
            }
            return reply;
        });
        Dictionary params;
        std::string result;
        const long growthKb = peakMemoryGrowthKb([&] { result = VelmoraWS::performWSRequest("ping", params); });
        EXPECT_LT(growthKb, 64 * 1024) << "peak memory grew by " << growthKb << " KB";
        if (hugeType == "authRequest") {
            EXPECT_EQ(params.Value("token"), VelmoraWS::kNoConnection);
            EXPECT_EQ(result, "OK");
        } else {
            EXPECT_EQ(params.Value("token"), VelmoraWS::deriveTokenFromKey("abcdefghij"));
            EXPECT_EQ(result, "");
        }
    }
    // The cap counts the whole reply, its head too: a reply that just fits is read, one byte more
    // is refused, before its body comes when its length says so.
    LoopbackHttpServer::Reply fits;
    fits.body = "OK";
    fits.fillerBytes = VelmoraWS::kMaxReplyBytes - LoopbackHttpServer::replySize(fits);
    fits.fillerBytes -= LoopbackHttpServer::replySize(fits) - VelmoraWS::kMaxReplyBytes; // the length's digits
    ASSERT_EQ(LoopbackHttpServer::replySize(fits), VelmoraWS::kMaxReplyBytes);
    server.setHandler(nullptr);
    server.setReply(kServicePath, fits);
    Dictionary params;
    EXPECT_EQ(VelmoraWS::performWSRequest("ping", params).size(), fits.body.size() + fits.fillerBytes);
    LoopbackHttpServer::Reply over = fits;
    over.fillerBytes += 1;
    server.setReply(kServicePath, over);
    EXPECT_EQ(VelmoraWS::performWSRequest("ping", params), "");
}

// A head that never ends fails the request at the cap, whether it comes to the key request or to
// the request itself: memory stays flat and the server gets to send little of its gigabyte.
TEST_F(WebService, AnEndlessHeadFailsAtTheCap) {
    for (const auto& head : endlessHeads()) {
        for (const std::string endlessType : {"authRequest", "ping"}) {
            SCOPED_TRACE(std::string(head.name) + " to " + endlessType);
            LoopbackHttpServer server;
            ASSERT_TRUE(startTrusted(server));
            EnvVar web("CONCHIVA_WEB_HOST", server.hostAndPort());
            server.setHandler([&](const LoopbackHttpServer::Request& r) {
                const std::string type = valueOf(parseUrlEncoded(r.query), "request_type");
                LoopbackHttpServer::Reply reply;
                reply.body = type == "authRequest" ? "abcdefghij" : "OK";
                return type == endlessType ? head.reply : reply;
            });
            Dictionary params;
            std::string result;
            const long growthKb = peakMemoryGrowthKb([&] { result = VelmoraWS::performWSRequest("ping", params); });
            EXPECT_LT(growthKb, 32 * 1024) << "peak memory grew by " << growthKb << " KB";
            EXPECT_LT(server.bytesSent(), kSentBeforeGivingUp);
            EXPECT_EQ(result, endlessType == "ping" ? "" : "OK");
            EXPECT_EQ(params.Value("token"), endlessType == "authRequest"
                                                 ? VelmoraWS::kNoConnection
                                                 : VelmoraWS::deriveTokenFromKey("abcdefghij"));
        }
    }
}

// Only a reply with a success status is an answer, to the key request and to the request alike: an
// error page that reads like a key gives no key, one that reads "OK" gives the empty text.
TEST_F(WebService, OnlyASuccessStatusIsAnAnswer) {
    for (int status : {200, 301, 404, 500, 503}) {
        for (const std::string failing : {"authRequest", "sendUsageStats"}) {
            SCOPED_TRACE(std::to_string(status) + " to " + failing);
            server.setHandler([&](const LoopbackHttpServer::Request& r) {
                LoopbackHttpServer::Reply reply;
                const std::string type = valueOf(paramsOf(r), "request_type");
                reply.body = type == "authRequest" ? "abcdefghij" : "OK";
                if (type == failing)
                    reply.status = status;
                return reply;
            });
            Dictionary params;
            const bool fails = status != 200;
            EXPECT_EQ(VelmoraWS::performWSRequest("sendUsageStats", params),
                      fails && failing == "sendUsageStats" ? "" : "OK");
            EXPECT_EQ(params.Value("token"), fails && failing == "authRequest"
                                                 ? VelmoraWS::kNoConnection
                                                 : VelmoraWS::deriveTokenFromKey("abcdefghij"));
        }
    }
}

// A key that is cut off or compressed is no key.
TEST_F(WebService, OnlyAWholeReplyGivesAKey) {
    for (const auto& broken : brokenReplies("abcdefghij")) {
        SCOPED_TRACE(broken.name);
        server.setReply(kServicePath, broken.reply);
        EXPECT_EQ(VelmoraWS::getFreshToken(), VelmoraWS::kNoConnection);
    }
}

// A redirect is followed only on the service's own scheme, host and port; any other is a failed
// request, and the other host hears nothing, neither the token nor the parameters.
TEST_F(WebService, RedirectsStayOnTheServicesOwnHost) {
    LoopbackHttpServer other;
    ASSERT_TRUE(startTrusted(other));
    other.setReply(kServicePath, "OK");
    LoopbackHttpServer plain;
    ASSERT_TRUE(plain.start());
    plain.setReply(kServicePath, "OK");
    struct Case {
        const char* name;
        int status;
        std::string location;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"307 to another port", 307, "https://" + other.hostAndPort() + kServicePath + "?x=1", ""},
        {"302 to another host name", 302, "https://localhost:" + std::to_string(other.port()) + kServicePath, ""},
        {"302 to plain http", 302, "http://" + plain.hostAndPort() + kServicePath, ""},
        {"301 to the same host over http", 301, "http://" + server.hostAndPort() + "/moved", ""},
        {"302 within the service", 302, "https://" + server.hostAndPort() + "/moved", "OK moved"},
        {"302 to a relative path", 302, "/moved", "OK moved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler([&](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Reply reply;
            if (r.path == "/moved") {
                reply.body = "OK moved";
            } else if (valueOf(parseUrlEncoded(r.query), "request_type") == "authRequest") {
                reply.body = "abcdefghij";
            } else {
                reply.status = c.status;
                reply.headers = {{"Location", c.location}};
            }
            return reply;
        });
        Dictionary params;
        EXPECT_EQ(VelmoraWS::performWSRequest("sendUsageStats", params), c.expected);
    }
    // A key request that is sent away gives no key.
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply reply;
        reply.status = 302;
        reply.headers = {{"Location", "https://" + other.hostAndPort() + kServicePath}};
        return reply;
    });
    EXPECT_EQ(VelmoraWS::getFreshToken(), VelmoraWS::kNoConnection);
    EXPECT_TRUE(other.requests().empty());
    EXPECT_TRUE(plain.requests().empty());
}

TEST_F(WebService, TheProbeConnectsWithoutSendingARequest) {
    EXPECT_TRUE(VelmoraWS::checkConnection());
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return server.connectionCount() >= 1; }, 2000));
    EXPECT_TRUE(server.requests().empty()) << "the probe only connects";
}

// A probe ends as soon as its answer is known: a refused connection or a refused certificate ends it
// before its limit would.
TEST_F(WebService, TheProbeFailsAtOnceWhereNothingListensOrTheCertificateIsNotTrusted) {
    struct Case {
        const char* name;
        std::string host;
        std::string caFile;
    };
    const std::vector<Case> cases = {
        {"nothing listens", "127.0.0.1:" + std::to_string(closedLoopbackPort()), testCertificates().caFile},
        {"certificate not trusted", server.hostAndPort(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvVar host("CONCHIVA_SECURE_HOST", c.host);
        EnvVar ca("CONCHIVA_EXTRA_CA_FILE", c.caFile);
        bool limitReached = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&] { limitReached = true; });
        limit.start(int(ConnectionCheckThread::kLimitTicks * 1000 / 60));
        EXPECT_FALSE(VelmoraWS::checkConnection());
        EXPECT_FALSE(limitReached) << "the probe waited for its limit";
    }
}

// The caller learns the verdict only after the probe ends, and a second probe waits for the first.
TEST_F(WebService, CheckConnectionWaitsForTheProbeThatHoldsTheLock) {
    auto lock = std::make_shared<CriticalSection>();
    App::get().connectionCheckCriticalSection = lock;
    bool released = false;
    auto holder = std::make_shared<Thread>();
    holder->Body = [&] {
        lock->Enter();
        const int64_t start = Ticks();
        while (Ticks() - start < 30)
            YieldPoint();
        released = true;
        lock->Leave();
    };
    holder->Run();
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return lock->IsHeld(); }, 2000));
    EXPECT_TRUE(VelmoraWS::checkConnection());
    EXPECT_TRUE(released);
    EXPECT_FALSE(lock->IsHeld());

    // A probe's own result is false until it has run.
    ConnectionCheckThread probe(lock);
    probe.s = std::make_shared<ConnectionCheckSocket>();
    EXPECT_FALSE(probe.connected);
}
