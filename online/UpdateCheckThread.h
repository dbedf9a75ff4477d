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

    explicit UpdateCheckThread(int timeoutSeconds = kTimeoutSeconds);

    void Event_Run() override;

    struct Reply {
        enum Kind { Ignored, UpToDate, Offer };
        Kind kind = Ignored;
        std::string url;     // the download page of an offer
        std::string version; // the offered version's text, exactly as received
    };
    // "N/A" exactly (untrimmed) is up to date; "http://...|version[|...]" is an offer when the URL
    // names one of `makerHosts`' hosts; anything else is ignored.
    static Reply parseReply(const std::string& reply, const std::vector<std::string>& makerHosts);
    // The host of an http(s) URL without user part and port, lower-cased; empty when there is none
    // or the URL holds blanks or control characters.
    static std::string urlHost(const std::string& url);
    // The update service's URL for this program's version.
    static std::string requestURL(const std::string& versionText);
    // The version line of an offer.
    static std::string offerLine(const std::string& versionText, const std::string& offeredVersion);

private:
    int m_timeoutSeconds;
};
