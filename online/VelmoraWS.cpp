#include "online/VelmoraWS.h"

#include "core/App.h"
#include "online/ConnectionCheckSocket.h"
#include "online/ConnectionCheckThread.h"
#include "platform/CriticalSection.h"
#include "platform/Dictionary.h"
#include "platform/HTTPSecureSocket.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Thread.h"

#include <memory>

namespace {

constexpr size_t kKeyLength = 10;
// checkConnection has no limit of its own in principle (the probe's ends it); this one only keeps a
// lost probe from hanging the program's shutdown.
constexpr int64_t kConnectionWaitLimitTicks = 30 * 60;

} // namespace

namespace VelmoraWS {

std::string versionText() {
    const App& app = App::get();
    return std::to_string(app.MajorVersion()) + "." + std::to_string(app.MinorVersion()) + "." +
           std::to_string(app.BugVersion());
}

std::string serviceBase() { return "https://" + Settings::WebHost(); }

std::string convertDictToURL(const Dictionary* params) {
    std::string tail;
    if (!params)
        return tail;
    for (const auto& [key, value] : params->entries()) {
        tail += "&" + EncodeURLComponent(key) + "=" + EncodeURLComponent(value);
        YieldPoint();
    }
    return tail;
}

WSRequest buildRequest(const std::string& host, const std::string& requestType, Dictionary& params) {
    WSRequest request;
    request.url = "https://" + host + kServicePath + "?request_type=" + EncodeURLComponent(requestType) +
                  convertDictToURL(&params);
    if (request.url.size() <= kMaxGetURLLength)
        return request;
    params.SetValue("request_type", requestType);
    request.post = true;
    request.url = "https://" + host + kServicePath;
    return request;
}

std::string performWSRequest(const std::string& requestType, Dictionary& params) {
    HTTPSecureSocket socket;
    socket.Secure = true;
    socket.MaxReplySize = kMaxReplyBytes;
    params.SetValue("version", versionText());
    params.SetValue("token", getFreshToken());
    const WSRequest request = buildRequest(Settings::WebHost(), requestType, params);
    if (!request.post)
        return socket.Get(request.url, kRequestTimeoutSeconds);
    socket.SetFormData(params);
    return socket.Post(request.url, kRequestTimeoutSeconds);
}

std::string getFreshToken() {
    const std::string key = makeAuthRequest();
    if (key == kNoConnection)
        return kNoConnection;
    return deriveTokenFromKey(key);
}

std::string makeAuthRequest() {
    HTTPSecureSocket socket;
    socket.Secure = true;
    socket.MaxReplySize = kMaxKeyReplyBytes;
    const std::string body =
        socket.Get(serviceBase() + kServicePath + "?request_type=authRequest", kTokenTimeoutSeconds);
    if (socket.LastErrorCode() == HTTPSocket::NameResolution)
        return kNoConnection;
    return body;
}

// The web service applies the same arithmetic to the key it handed out; change both or neither.
std::string deriveTokenFromKey(const std::string& key) {
    if (size_t(Len(key)) != kKeyLength)
        return kNoConnection;
    std::string token;
    for (int i = 1; i <= int(kKeyLength); ++i) {
        const uint64_t code = Asc(Mid(key, i, 1));
        token += std::to_string((code + 17) * uint64_t(i + 3) + 7 * uint64_t(i));
    }
    return token;
}

bool checkConnection() {
    App& app = App::get();
    if (!app.connectionCheckCriticalSection)
        app.connectionCheckCriticalSection = std::make_shared<CriticalSection>();
    const auto lock = app.connectionCheckCriticalSection;

    auto probe = std::make_shared<ConnectionCheckThread>(lock);
    probe->s = std::make_shared<ConnectionCheckSocket>();
    probe->Run();

    // Taking the lock says the verdict is final only once the probe has taken it first; a started
    // thread runs at the next turn, so wait for that before trying.
    const int64_t start = Ticks();
    bool took = false;
    while (Ticks() - start < kConnectionWaitLimitTicks) {
        if ((probe->hasEnteredLock() || probe->Finished()) && lock->TryEnter()) {
            took = true;
            break;
        }
        if (probe->s)
            probe->s->Poll();
        YieldPoint();
    }
    if (!took)
        return false;
    lock->Leave();
    return probe->connected;
}

} // namespace VelmoraWS
