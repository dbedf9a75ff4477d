// The update check: one request to the maker's update service and the settings of the update window
// that follow from its reply. The service decides whether an update is offered; the program shows
// what it is told and compares no versions.
#pragma once

#include <string>
#include <vector>

#include "platform/Thread.h"

class UpdateCheckThread : public Thread {
public:
    static constexpr int kTimeoutSeconds = 15;
    // Either reply form fits in a few hundred bytes, head included; a bigger reply is not read to
    // its end.
    static constexpr size_t kMaxReplyBytes = 4096;

    // `checkNumber`: the manual check of the update window that this thread makes (its
    // awaitedCheck() when the timer fired); 0 for the automatic check.
    explicit UpdateCheckThread(int timeoutSeconds = kTimeoutSeconds, int checkNumber = 0);

    void Event_Run() override;

    struct Reply {
        enum Kind { Ignored, UpToDate, Offer };
        Kind kind = Ignored;
        std::string url;     // the download page of an offer
        std::string version; // the offered version's text, exactly as received
    };
    // "N/A" exactly (untrimmed) is up to date; "http(s)://...|version[|...]" is an offer when the
    // URL passes Desktop::CheckedWebURL for `makerHosts`; anything else is ignored.
    static Reply parseReply(const std::string& reply, const std::vector<std::string>& makerHosts);
    // Whether the update service is asked over HTTPS: always, unless the settings say "http".
    static bool secureService();
    // The update service's URL for this program's version.
    static std::string requestURL(const std::string& versionText);
    // The version line of an offer.
    static std::string offerLine(const std::string& versionText, const std::string& offeredVersion);

private:
    int m_timeoutSeconds;
    int m_checkNumber;
};
