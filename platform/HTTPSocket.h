// HTTP/1.1 requests in the framework's style. A synchronous request blocks its caller cooperatively:
// in a thread (fiber) it suspends the thread until the reply is in or the time-out passed; on the main
// thread it runs a nested event loop, during which threads keep running. Every request has a
// time-out: a synchronous one its argument (0 or less: 60 seconds), an asynchronous one 60 seconds.
// A request is sent once, on a connection of its own: a lost connection fails it, and sending it
// again is the caller's decision. Only a reply received whole, with a success status (2xx), is an
// answer: the body of any other reply is the server's error page, never handed on.
//
// LastErrorCode after a request:
//   0   success: a whole reply with a 2xx status (HTTPStatusCode says which)
//   2   time-out
//   100 the request could not be started (bad URL, unsupported scheme)
//   102 connection lost or refused by the server's side, or the reply cut off before its end
//   103 host name not resolved
//   104 TLS failure (certificate not trusted, host name mismatch, handshake failure)
//   105 the request was cancelled (Close or Disconnect during the request)
//   106 any other network error, or a reply that is malformed, compressed, or tells no end
//   107 the reply was longer than MaxReplySize (reading stopped there; the body is empty)
//   108 a redirect that would leave the request's scheme, host or port, or too many redirects
//   109 a whole reply whose status is not a success (HTTPStatusCode says which; the body is empty)
#pragma once

#include <functional>
#include <memory>
#include <string>

class Dictionary;

class HTTPSocket {
public:
    enum ErrorCode {
        NoError = 0,
        TimedOut = 2,
        BadRequest = 100,
        LostConnection = 102,
        NameResolution = 103,
        SecurityError = 104,
        Cancelled = 105,
        OtherError = 106,
        ReplyTooLarge = 107,
        RedirectRefused = 108,
        StatusNotSuccess = 109,
    };

    // Redirects are followed only within the request's own scheme, host and port, at most this often.
    static constexpr int kMaxRedirects = 5;

    HTTPSocket();
    virtual ~HTTPSocket();
    HTTPSocket(const HTTPSocket&) = delete;
    HTTPSocket& operator=(const HTTPSocket&) = delete;

    // Synchronous requests; the reply body (bytes as received), empty on failure, time-out or a
    // status that is not a success.
    std::string Get(const std::string& url, int timeoutSeconds);
    std::string Post(const std::string& url, int timeoutSeconds);
    // The form of the next POST, sent as application/x-www-form-urlencoded with keys and values
    // percent-encoded, in the dictionary's order.
    void SetFormData(const Dictionary& form);

    // Asynchronous GET: returns at once. First the socket connects to the URL's host (for an https
    // URL the TLS handshake included) and runs Event_Connected, whose default sends the request.
    // Poll with IsFinished(); the body is Body().
    void Get(const std::string& url);
    bool IsFinished() const;
    const std::string& Body() const;

    // Connect-only: opens a connection to host:port (TLS when the socket is Secure) and runs the
    // Connected event when it stands; no request is sent.
    void Connect(const std::string& host, int port);
    bool IsConnected() const;

    // Lets the socket deliver its events; on the main thread it processes pending events, in a
    // thread the events arrive while the thread yields.
    void Poll();
    // Drops the connection without cancelling the socket's state (a pending request is abandoned).
    void Disconnect();
    // Ends everything the socket does.
    void Close();

    int HTTPStatusCode() const; // of the last whole reply, a failed status too; 0 when none came
    int LastErrorCode() const;
    std::string LastErrorText() const;

    // Whether requests use TLS: an http URL is upgraded to https while it is set. An HTTPSocket
    // starts plain, an HTTPSecureSocket secure.
    bool Secure = false;

    // The most bytes that a request reads, counted as they arrive: status lines, headers, chunk
    // framing and bodies, of every redirect on the way too. The first byte past it, or a length
    // announced past it, fails the request (ReplyTooLarge), so a hostile server cannot fill the memory.
    size_t MaxReplySize = 1024 * 1024;

    // Trusts the certificates of a PEM file besides the system store and Settings::ExtraCAFile();
    // false when the file holds none.
    bool addCACertificates(const std::string& pemPath);

    // The connection stands. The default of an asynchronous GET sends the request; a subclass that
    // overrides it takes the place of that and may Disconnect.
    virtual void Event_Connected();
    virtual void Event_Error(int code);
    virtual void Event_PageReceived(const std::string& url, int httpStatus, const std::string& body);
    std::function<void()> Connected;
    std::function<void(int)> Error;
    std::function<void(const std::string&, int, const std::string&)> PageReceived;

    struct Impl;

protected:
    // Sends the pending asynchronous request (what Event_Connected does by default).
    void sendPendingRequest();

private:
    std::unique_ptr<Impl> m_impl;
};

// "key=value&key=value" with keys and values percent-encoded (RFC 3986 unreserved characters kept;
// a blank becomes %20), in the dictionary's order; empty for an empty dictionary.
std::string URLEncodeQuery(const Dictionary& d);
// The same for the body of an application/x-www-form-urlencoded form (a blank becomes "+").
std::string URLEncodeForm(const Dictionary& d);
