/*
 * Serves scripted HTTP replies on the loopback address from Qt's event loop. start or startTls
 * builds a QTcpServer or QSslServer whose pendingConnectionAvailable signal calls Impl::accept.
 * Each accepted socket gets its own byte buffer, from which takeRequest cuts whole requests; each
 * one is recorded, then answered through replyFor and send. Replies with filler are written in
 * chunks driven by the socket's written signals, so only a bounded amount waits in the socket at
 * once. stop aborts and deletes every live socket and drops the server, and start and startTls
 * call it first, so the object can be restarted.
 */
#include "common/LoopbackHttpServer.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Lower-cases byte by byte; the cast to unsigned char keeps bytes above 127 out of the range where
// tolower is undefined.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// One request parsed from the front of `buffer`; false while it is incomplete.
bool takeRequest(std::string& buffer, LoopbackHttpServer::Request& out) {
    // Nothing is parsed until the blank line that ends the headers has arrived; a partial request
    // stays in the buffer for the next readyRead.
    size_t headerEnd = buffer.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return false;
    std::string head = buffer.substr(0, headerEnd);
    LoopbackHttpServer::Request r;
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t s1 = requestLine.find(' ');
    // The second blank is searched after the first, so "GET /a?b=1 HTTP/1.1" gives method "GET"
    // and target "/a?b=1"; a request line with fewer than two blanks returns false without
    // consuming anything.
    size_t s2 = requestLine.find(' ', s1 == std::string::npos ? 0 : s1 + 1);
    if (s1 == std::string::npos || s2 == std::string::npos)
        return false;
    r.method = requestLine.substr(0, s1);
    r.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    // With no "?", substr(0, npos) keeps the whole target as path and query stays empty; "/a?b=1"
    // gives path "/a" and query "b=1".
    size_t q = r.target.find('?');
    r.path = r.target.substr(0, q);
    r.query = q == std::string::npos ? std::string() : r.target.substr(q + 1);
    // Header lines start after the request line's CRLF; a head that is only the request line has
    // none.
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            // Only leading blanks after the colon are stripped, so a value of only blanks becomes
            // empty; a repeated header name keeps its last value.
            value.erase(0, value.find_first_not_of(' '));
            r.headers[lower(line.substr(0, colon))] = value;
        }
        pos = end + 2;
    }
    size_t length = 0;
    // Without Content-Length the body is empty; strtoul reads leading digits only, so a non-number
    // counts as 0.
    if (auto it = r.headers.find("content-length"); it != r.headers.end())
        length = size_t(std::strtoul(it->second.c_str(), nullptr, 10));
    // Complete only once headerEnd + 4 (the CRLFCRLF) + length bytes are buffered: a 30-byte head
    // with Content-Length 5 needs 39 bytes.
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    r.body = buffer.substr(headerEnd + 4, length);
    // Removes exactly this request, so the bytes of a pipelined next request stay for the next
    // turn of the loop in readyRead.
    buffer.erase(0, headerEnd + 4 + length);
    out = std::move(r);
    return true;
}

} // namespace

// State shared by the public methods and the per-socket lambdas, which capture this; it lives as
// long as the owning LoopbackHttpServer.
struct LoopbackHttpServer::Impl {
    std::unique_ptr<QTcpServer> server;
    std::map<std::string, Reply> replies;
    Handler handler;
    // Every parsed request in arrival order, including those answered with hang or drop.
    std::vector<Request> requests;
    // Counted in accept for plain servers and on the handshake signal for TLS, never both.
    int connections = 0;
    // Head, body and filler bytes handed to write, summed over all connections.
    size_t sent = 0;
    bool tls = false;
    // QPointer entries turn null once their socket is deleted, so stop touches only live ones;
    // entries are removed only by stop.
    std::vector<QPointer<QTcpSocket>> sockets;

    // A handler, once set, answers every path; otherwise the exact path is looked up, and an
    // unknown one gets 404 with body "not found".
    Reply replyFor(const Request& r) {
        if (handler)
            return handler(r);
        auto it = replies.find(r.path);
        if (it != replies.end())
            return it->second;
        Reply notFound;
        notFound.status = 404;
        notFound.body = "not found";
        return notFound;
    }

    // A raw reply is returned verbatim; otherwise status line, Content-Type, optional
    // Content-Length counting body plus filler, extra headers in order, then Connection: close and
    // the body. Status 200 with body "hi" and no filler gives Content-Length: 2.
    static std::string head(const Reply& reply) {
        if (!reply.raw.empty())
            return reply.raw;
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        if (reply.sendLength)
            out += "Content-Length: " + std::to_string(reply.body.size() + reply.fillerBytes) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "Connection: close\r\n\r\n";
        return out + reply.body;
    }

    void send(QTcpSocket* socket, const Reply& reply) {
        // drop aborts before anything is written, so the client gets no reply bytes at all.
        if (reply.drop) {
            socket->abort();
            return;
        }
        const std::string out = head(reply);
        socket->write(out.data(), qint64(out.size()));
        sent += out.size();
        // Without filler everything is queued already; disconnectFromHost closes only after the
        // pending bytes are written.
        if (reply.fillerBytes == 0) {
            socket->disconnectFromHost();
            return;
        }
        // Tops the filler up whenever the client has taken what was written.
        auto left = std::make_shared<size_t>(reply.fillerBytes);
        // A TLS socket also holds encrypted bytes that bytesToWrite does not count, so pending
        // adds both queues.
        auto* tls = qobject_cast<QSslSocket*>(socket);
        QByteArray chunk;
        // The pattern repeats until the chunk reaches at least 64 KiB, "x" standing in for an
        // empty pattern; a 3-byte pattern gives a 65538-byte chunk.
        while (chunk.size() < 64 * 1024)
            chunk += QByteArray::fromStdString(reply.fillerPattern.empty() ? "x" : reply.fillerPattern);
        // left is shared, so every call of topUp, from either signal, continues one countdown.
        auto topUp = [this, socket, tls, left, chunk] {
            auto pending = [&] { return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
            // At most about four chunks stay queued: with 64 KiB chunks writing pauses once 256
            // KiB wait and resumes on the next written signal; the last write is cut to what is
            // left.
            while (*left > 0 && pending() < 4 * chunk.size()) {
                const qint64 n = qint64(std::min<size_t>(*left, size_t(chunk.size())));
                socket->write(chunk.constData(), n);
                *left -= size_t(n);
                sent += size_t(n);
            }
            // Closes once the last filler byte is queued; disconnectFromHost still lets the queue
            // drain first.
            if (*left == 0)
                socket->disconnectFromHost();
        };
        // The socket is the context object, so these connections end when it is deleted.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
        if (tls)
            QObject::connect(tls, &QSslSocket::encryptedBytesWritten, socket, topUp);
        // The first call fills the queue at once; later calls come from the written signals.
        topUp();
    }

    void accept() {
        // Drains every pending connection in one call, since one signal may stand for several.
        while (server && server->hasPendingConnections()) {
            QTcpSocket* socket = server->nextPendingConnection();
            if (!socket)
                break;
            // For TLS the connection was counted already when its handshake began.
            if (!tls)
                ++connections;
            sockets.emplace_back(socket);
            // Each connection has its own buffer, held by its readyRead lambda, so partial
            // requests of different clients never mix.
            auto buffer = std::make_shared<std::string>();
            // A socket deletes itself once closed by either side; its QPointer in sockets then
            // turns null.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                const QByteArray data = socket->readAll();
                buffer->append(data.constData(), size_t(data.size()));
                Request r;
                // Loops so that several requests arriving in one read are all recorded and
                // answered in order.
                while (takeRequest(*buffer, r)) {
                    requests.push_back(r);
                    Reply reply = replyFor(r);
                    // hang records the request and sends nothing; the socket stays open until the
                    // peer closes it or stop aborts it.
                    if (reply.hang)
                        continue;
                    if (reply.delayMs > 0) {
                        // The guard lets the delayed send skip a socket deleted while waiting; the
                        // timer also ends with the socket, its context.
                        QPointer<QTcpSocket> guard(socket);
                        QTimer::singleShot(reply.delayMs, socket, [this, guard, reply] {
                            if (guard)
                                send(guard, reply);
                        });
                    } else {
                        send(socket, reply);
                    }
                }
            });
        }
    }
};

LoopbackHttpServer::LoopbackHttpServer() : m_impl(std::make_unique<Impl>()) {}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

// stop first, so a second start drops the earlier server and its connections; port 0 lets the
// system pick a free port, read back through port().
bool LoopbackHttpServer::start() {
    stop();
    m_impl->tls = false;
    m_impl->server = std::make_unique<QTcpServer>();
    // The lambda captures this; the server it is connected to is destroyed in stop, which the
    // destructor calls, so it does not outlive this object.
    QObject::connect(m_impl->server.get(), &QTcpServer::pendingConnectionAvailable, [this] { m_impl->accept(); });
    return m_impl->server->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

bool LoopbackHttpServer::startTls(const std::string& certPemPath, const std::string& keyPemPath) {
    stop();
    // Reads every certificate in the file, giving the chain; a missing or unreadable file gives an
    // empty list and false.
    const auto chain = QSslCertificate::fromPath(QString::fromStdString(certPemPath), QSsl::Pem);
    QFile keyFile(QString::fromStdString(keyPemPath));
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = keyFile.readAll();
    // The key is tried as RSA, then as EC; if neither reads, startTls returns false.
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    // VerifyNone: the server asks for no client certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(config);
    // Set before listening, so accept leaves counting to the handshake signal for this server.
    m_impl->tls = true;
    // A client that only probes may hang up right after its side of the handshake, before the
    // server would hand the connection on: count it when it arrives.
    QObject::connect(server.get(), &QSslServer::startedEncryptionHandshake,
                     [this](QSslSocket*) { ++m_impl->connections; });
    m_impl->server = std::move(server);
    QObject::connect(m_impl->server.get(), &QTcpServer::pendingConnectionAvailable, [this] { m_impl->accept(); });
    return m_impl->server->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

// Sockets are deleted here directly rather than left to deleteLater, so none outlives this call;
// the QPointer check skips those already gone.
void LoopbackHttpServer::stop() {
    for (auto& s : m_impl->sockets) {
        if (s) {
            s->abort();
            delete s.data();
        }
    }
    m_impl->sockets.clear();
    // close stops listening, and reset deletes the server along with its connection to the accept
    // lambda.
    if (m_impl->server) {
        m_impl->server->close();
        m_impl->server.reset();
    }
}

// 0 while not listening or after stop.
int LoopbackHttpServer::port() const { return m_impl->server ? int(m_impl->server->serverPort()) : 0; }

std::string LoopbackHttpServer::hostAndPort() const { return "127.0.0.1:" + std::to_string(port()); }

// Replaces any reply already set for the path; it holds for requests parsed after this call.
void LoopbackHttpServer::setReply(const std::string& path, const Reply& reply) { m_impl->replies[path] = reply; }

// A reply with the defaults of Reply (200, text/plain) and the given body.
void LoopbackHttpServer::setReply(const std::string& path, const std::string& body) {
    Reply r;
    r.body = body;
    m_impl->replies[path] = r;
}

void LoopbackHttpServer::setHandler(Handler handler) { m_impl->handler = std::move(handler); }

// Returns a copy, so the caller's vector does not grow as more requests arrive.
std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const { return m_impl->requests; }

// Counts by exact path, the query playing no part; clearRequests sets it back to 0.
int LoopbackHttpServer::requestCount(const std::string& path) const {
    return int(std::count_if(m_impl->requests.begin(), m_impl->requests.end(),
                             [&](const Request& r) { return r.path == path; }));
}

void LoopbackHttpServer::clearRequests() { m_impl->requests.clear(); }

int LoopbackHttpServer::connectionCount() const { return m_impl->connections; }

size_t LoopbackHttpServer::bytesSent() const { return m_impl->sent; }

// Computed without any socket, from the same head() that send writes, plus the filler.
size_t LoopbackHttpServer::replySize(const Reply& reply) { return Impl::head(reply).size() + reply.fillerBytes; }

// Splits at each "&", skipping empty pieces, and each piece at its first "="; "+" becomes a blank
// before percent-decoding, so "%2B" stays a plus. "a=1+2&b&&c=%41" gives (a, "1 2"), (b, ""), (c,
// "A").
std::vector<std::pair<std::string, std::string>> parseUrlEncoded(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    if (text.empty())
        return out;
    auto decode = [](std::string s) {
        std::replace(s.begin(), s.end(), '+', ' ');
        return QUrl::fromPercentEncoding(QByteArray::fromStdString(s)).toStdString();
    };
    size_t pos = 0;
    // The <= lets the piece after the last "&" be read; "a&b" reads "a", then "b" with amp at
    // size(), and pos then passes size().
    while (pos <= text.size()) {
        size_t amp = text.find('&', pos);
        if (amp == std::string::npos)
            amp = text.size();
        std::string pair = text.substr(pos, amp - pos);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            if (eq == std::string::npos)
                out.emplace_back(decode(pair), std::string());
            else
                out.emplace_back(decode(pair.substr(0, eq)), decode(pair.substr(eq + 1)));
        }
        pos = amp + 1;
    }
    return out;
}

int closedLoopbackPort() {
    // Bound without SO_REUSEADDR and never listened on, for the rest of the run: the kernel refuses
    // every connection there, and no server or outgoing connection of any process can take the port.
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // sin_port is 0 from value-initialisation, so bind takes a free port that getsockname
        // reads back; any failure gives 0, and the static makes the choice once per process.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        return int(ntohs(address.sin_port));
    }();
    return port;
}
