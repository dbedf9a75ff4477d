// A small HTTP/1.1 server on 127.0.0.1 for tests: scripted replies per path, every request recorded,
// optionally TLS with a certificate and key given as PEM files. It runs in the event loop of the
// main thread, so it answers while a test waits in processEventsUntil or while a blocking request
// runs its nested loop. Test code only; it never listens on any other address.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;                         // path and query as sent
        std::string path;                           // without the query
        std::string query;                          // after "?", still encoded
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        int delayMs = 0;   // wait this long before answering
        bool hang = false; // never answer (the connection stays open until the server stops)
        std::vector<std::pair<std::string, std::string>> headers; // more header lines, e.g. Location
        // This many more bytes of filler after `body`, written only as fast as the client reads them,
        // so a huge reply costs the server no memory.
        size_t fillerBytes = 0;
        // False: no Content-Length; the body ends when the server closes the connection.
        bool sendLength = true;
        // Written instead of the status line, the headers and the body (the filler still follows):
        // a reply of any shape, broken ones included.
        std::string raw;
        // What the filler repeats.
        std::string fillerPattern = "x";
        // Close the connection without a word once the request is in.
        bool drop = false;
    };

    // The bytes a reply puts on the wire, filler included.
    static size_t replySize(const Reply& reply);

    using Handler = std::function<Reply(const Request&)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Listens on 127.0.0.1 at a free port; false when that fails.
    bool start();
    // The same with TLS, the certificate chain and key read from PEM files.
    bool startTls(const std::string& certPemPath, const std::string& keyPemPath);
    void stop();

    int port() const;
    // "127.0.0.1:<port>", the form a host setting takes.
    std::string hostAndPort() const;

    // The reply for a path (query ignored); a path without reply or handler gets 404.
    void setReply(const std::string& path, const Reply& reply);
    void setReply(const std::string& path, const std::string& body);
    // Called for every request before the fixed replies; when it returns nothing useful, set it to
    // null again. A handler wins over setReply for every path.
    void setHandler(Handler handler);

    std::vector<Request> requests() const;
    int requestCount(const std::string& path) const;
    void clearRequests();
    // Connections accepted (for TLS: handshakes begun).
    int connectionCount() const;
    // Bytes written to clients so far, over every connection.
    size_t bytesSent() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// A port on 127.0.0.1 where nothing listens, held so for the whole run: a connection there is
// refused at once. 0 when no port could be held.
int closedLoopbackPort();

// Parses "a=b&c=d" (form or query) into decoded key/value pairs, "+" read as a blank.
std::vector<std::pair<std::string, std::string>> parseUrlEncoded(const std::string& text);
