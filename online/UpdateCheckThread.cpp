#include "online/UpdateCheckThread.h"

#include "core/Strings.h"
#include "online/UpdateCheck.h"
#include "online/VelmoraWS.h"
#include "platform/HTTPSocket.h"
#include "platform/Label.h"
#include "platform/ProgressWheel.h"
#include "platform/PushButton.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace {

const std::string kUpToDate = "N/A";
const std::string kOfferScheme = "http://";
const std::string kUpdatePath = "/WebServices/conchivaInterface.php";
constexpr int kActivationWaitMs = 500;

// The host part of a "host[:port]" setting, lower-cased.
std::string settingHost(const std::string& hostAndPort) {
    std::string host = hostAndPort.substr(0, hostAndPort.find(':'));
    return Lowercase(host);
}

} // namespace

UpdateCheckThread::UpdateCheckThread(int timeoutSeconds) : m_timeoutSeconds(timeoutSeconds) {}

std::string UpdateCheckThread::requestURL(const std::string& versionText) {
    std::string scheme = Settings::UpdateScheme();
    if (scheme.empty())
        scheme = "http";
    return scheme + "://" + Settings::WebHost() + kUpdatePath +
           "?request_type=checkForUpdatesConchiva&version=" + EncodeURLComponent(versionText);
}

std::string UpdateCheckThread::offerLine(const std::string& versionText, const std::string& offeredVersion) {
    // No blank after the first text: the language file's text ends with its own.
    return Strings::translate("YOU_ARE_USING_VERSION") + versionText + ".  " + offeredVersion + " " +
           Strings::translate("IS_NOW_AVAILABLE_WOULD_YOU_LIKE_TO_UPGRADE_NOW");
}

std::string UpdateCheckThread::urlHost(const std::string& url) {
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F)
            return {};
    }
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return {};
    const std::string scheme = Lowercase(url.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https")
        return {};
    const size_t start = schemeEnd + 3;
    const size_t end = url.find_first_of("/?#\\", start);
    const std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // "http://maker@elsewhere/" goes to elsewhere: a user part is refused, not skipped.
    if (authority.find('@') != std::string::npos)
        return {};
    return settingHost(authority);
}

UpdateCheckThread::Reply UpdateCheckThread::parseReply(const std::string& reply,
                                                       const std::vector<std::string>& makerHosts) {
    Reply r;
    if (reply == kUpToDate) {
        r.kind = Reply::UpToDate;
        return r;
    }
    if (Trim(reply).empty())
        return r;
    // Split untrimmed: a line end after the version stays part of it.
    const std::vector<std::string> parts = Split(reply, "|");
    if (parts.size() < 2 || parts[0].rfind(kOfferScheme, 0) != 0)
        return r;
    // The reply comes over plain HTTP: an offer may only send the user to the maker's own site.
    const std::string host = urlHost(parts[0]);
    bool known = false;
    for (const auto& maker : makerHosts) {
        if (!host.empty() && host == settingHost(maker))
            known = true;
    }
    if (!known)
        return r;
    r.kind = Reply::Offer;
    r.url = parts[0];
    r.version = parts[1];
    return r;
}

void UpdateCheckThread::Event_Run() {
    const std::string version = VelmoraWS::versionText();
    std::string reply;
    {
        HTTPSocket socket;
        socket.Secure = Lowercase(Settings::UpdateScheme()) == "https";
        reply = socket.Get(requestURL(version), m_timeoutSeconds);
    }
    const Reply r = parseReply(reply, {Settings::WebHost(), Settings::SecureHost()});
    UpdateCheck& window = UpdateCheck::instance();
    switch (r.kind) {
    case Reply::Ignored:
        return;
    case Reply::UpToDate:
        // The automatic check stays silent when the program is current.
        if (!window.Visible())
            return;
        window.statusLabel->setText(Strings::translate("YOU_ARE_USING_THE_LATEST_VERSION_OF_CONCHIVA"));
        window.subStatusLabel->setVisible(false);
        window.button1->setVisible(false);
        window.button2->setVisible(true);
        window.ProgressWheel1->setVisible(false);
        return;
    case Reply::Offer:
        if (!window.Visible()) {
            // Showing activates the window, and activation puts the "checking" texts back; let that
            // happen first so the offer is what stays on screen.
            const int activations = window.activationCount();
            window.Show();
            WaitUntil([&] { return window.activationCount() != activations; }, kActivationWaitMs);
        }
        window.ProgressWheel1->setVisible(false);
        window.statusLabel->setText(Strings::translate("NEW_VERSION_AVAILABLE"));
        window.subStatusLabel->setText(offerLine(version, r.version));
        window.newVersionURL = r.url;
        window.subStatusLabel->setVisible(true);
        window.button1->setVisible(true);
        window.button2->setVisible(true);
        return;
    }
}
