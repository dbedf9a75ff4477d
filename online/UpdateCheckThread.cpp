#include "online/UpdateCheckThread.h"

#include "core/Strings.h"
#include "online/UpdateCheck.h"
#include "online/VelmoraWS.h"
#include "platform/Desktop.h"
#include "platform/HTTPSocket.h"
#include "platform/Label.h"
#include "platform/ProgressWheel.h"
#include "platform/PushButton.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace {

const std::string kUpToDate = "N/A";
const std::string kUpdatePath = "/WebServices/conchivaInterface.php";

} // namespace

UpdateCheckThread::UpdateCheckThread(int timeoutSeconds, int checkNumber)
    : m_timeoutSeconds(timeoutSeconds), m_checkNumber(checkNumber) {}

// The update service is reached over HTTPS unless the settings say "http" outright.
bool UpdateCheckThread::secureService() { return Lowercase(Settings::UpdateScheme()) != "http"; }

std::string UpdateCheckThread::requestURL(const std::string& versionText) {
    return std::string(secureService() ? "https" : "http") + "://" + Settings::WebHost() + kUpdatePath +
           "?request_type=checkForUpdatesConchiva&version=" + EncodeURLComponent(versionText);
}

std::string UpdateCheckThread::offerLine(const std::string& versionText, const std::string& offeredVersion) {
    // No blank after the first text: the language file's text ends with its own.
    return Strings::translate("YOU_ARE_USING_VERSION") + versionText + ".  " + offeredVersion + " " +
           Strings::translate("IS_NOW_AVAILABLE_WOULD_YOU_LIKE_TO_UPGRADE_NOW");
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
    if (parts.size() < 2)
        return r;
    // An offer may only send the user to the maker's own site; the URL kept is the one the browser
    // will be given.
    const std::string url = Desktop::CheckedWebURL(parts[0], makerHosts);
    if (url.empty())
        return r;
    r.kind = Reply::Offer;
    r.url = url;
    r.version = parts[1];
    return r;
}

void UpdateCheckThread::Event_Run() {
    const std::string version = VelmoraWS::versionText();
    std::string reply;
    {
        HTTPSocket socket;
        socket.Secure = secureService();
        socket.MaxReplySize = kMaxReplyBytes;
        reply = socket.Get(requestURL(version), m_timeoutSeconds);
    }
    const Reply r = parseReply(reply, Desktop::MakerHosts());
    UpdateCheck& window = UpdateCheck::instance();
    // Only the check the window waits for may end the wait with its failure or "latest version";
    // any other (the automatic check, one the user closed or started again) stays silent then.
    const bool awaited = m_checkNumber != 0 && window.awaitedCheck() == m_checkNumber && window.Visible();
    if (awaited)
        window.stopAwaiting();
    switch (r.kind) {
    case Reply::Ignored:
        // A window that still waits for this answer says that none came.
        if (awaited && window.ProgressWheel1->Visible())
            window.showFailure();
        return;
    case Reply::UpToDate:
        if (!awaited)
            return;
        window.statusLabel->setText(Strings::translate("YOU_ARE_USING_THE_LATEST_VERSION_OF_CONCHIVA"));
        window.subStatusLabel->setVisible(false);
        window.button1->setVisible(false);
        window.button2->setVisible(true);
        window.ProgressWheel1->setVisible(false);
        return;
    case Reply::Offer:
        // An offer is news whichever check brings it: it ends any wait.
        window.stopAwaiting();
        if (!window.Visible())
            window.Show();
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
