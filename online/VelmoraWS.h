// The client of the maker's web service: one script on the web host, reached over HTTPS, answering
// requests named by a request type. Every call runs on the caller's thread and blocks it (yielding)
// until it has its answer; nothing is kept between calls.
#pragma once

#include <string>

class Dictionary;

namespace VelmoraWS {

// What the token routine yields when no usable key came; it is then sent as the token.
inline const std::string kNoConnection = "No Connection";
inline const std::string kServicePath = "/WebServices/interface.php";
// A URL longer than this goes as a form POST instead of a GET.
inline constexpr size_t kMaxGetURLLength = 256;
inline constexpr int kRequestTimeoutSeconds = 15;
inline constexpr int kTokenTimeoutSeconds = 30;
// The most the program reads of a reply, its head included: a key has ten characters, the other
// replies are short answers such as "OK". A longer reply is an unusable one.
inline constexpr size_t kMaxKeyReplyBytes = 4096;
inline constexpr size_t kMaxReplyBytes = 16 * 1024;

// One request: adds `version` and a fresh `token` to `params` (replacing entries of those names),
// sends it and returns the reply body, empty when the request failed.
std::string performWSRequest(const std::string& requestType, Dictionary& params);
// Whether the maker's secure web site answers a TLS connection now; waits for the probe's verdict.
bool checkConnection();

std::string getFreshToken();
// The web service's key as received, or kNoConnection when the host name could not be resolved.
std::string makeAuthRequest();
// Ten whole numbers, one per character of a ten-character key; kNoConnection for any other key.
std::string deriveTokenFromKey(const std::string& key);
// "&key=value" for each entry, keys and values percent-encoded; empty for none.
std::string convertDictToURL(const Dictionary* params);

// The program's version: major, minor and patch joined by ".".
std::string versionText();
// "https://" and the web host.
std::string serviceBase();

// How a request goes out: a GET of `url`, or a POST of `params` as a form to `url`.
struct WSRequest {
    bool post = false;
    std::string url;
};
// Builds the request of a type from parameters that already hold `version` and `token`; for a
// POST it also sets `request_type` in the parameters, which then are the form.
WSRequest buildRequest(const std::string& host, const std::string& requestType, Dictionary& params);

} // namespace VelmoraWS
