#include "platform/HTTPSocket.h"

#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Dictionary.h"
#include "platform/HTTPReplyReader.h"
#include "platform/Settings.h"
#include "platform/Thread.h"

namespace {
constexpr int kDefaultTimeoutSeconds = 60;
// Poll() sleeps at most this long for news of the connection, so the loops around it can look at
// their clocks.
constexpr int kPollSliceMs = 20;
// What the toolkit may hold of a connection's unread bytes; the reader takes them from there.
constexpr qint64 kReadBufferBytes = 16 * 1024;
// The toolkit's HTTP client said this, and some hosts turn away a request that names no agent.
constexpr const char* kUserAgent = "Mozilla/5.0";

QByteArray encoded(const std::string& s, bool form) {
    QByteArray e = QUrl::toPercentEncoding(QByteArray::fromStdString(s), form ? QByteArray(" ") : QByteArray());
    if (form)
        e.replace(' ', '+');
    return e;
}

std::string joined(const Dictionary& d, bool form) {
    QByteArray out;
    for (const auto& [key, value] : d.entries()) {
        if (!out.isEmpty())
            out += '&';
        out += encoded(key, form) + '=' + encoded(value, form);
    }
    return out.toStdString();
}

int codeOf(QAbstractSocket::SocketError e) {
    switch (e) {
    case QAbstractSocket::HostNotFoundError:
        return HTTPSocket::NameResolution;
    case QAbstractSocket::SocketTimeoutError:
        return HTTPSocket::TimedOut;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::NetworkError:
        return HTTPSocket::LostConnection;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return HTTPSocket::SecurityError;
    default:
        return HTTPSocket::OtherError;
    }
}

int codeOf(HTTPReplyReader::Fault f) {
    switch (f) {
    case HTTPReplyReader::Fault::TooLarge:
        return HTTPSocket::ReplyTooLarge;
    case HTTPReplyReader::Fault::CutOff:
        return HTTPSocket::LostConnection;
    default:
        return HTTPSocket::OtherError;
    }
}

const char* textOf(HTTPReplyReader::Fault f) {
    switch (f) {
    case HTTPReplyReader::Fault::TooLarge:
        return "reply too large";
    case HTTPReplyReader::Fault::Malformed:
        return "malformed reply";
    case HTTPReplyReader::Fault::Unsupported:
        return "reply in a coding that was not asked for";
    case HTTPReplyReader::Fault::NoEnd:
        return "reply without a length";
    case HTTPReplyReader::Fault::CutOff:
        return "reply cut off";
    default:
        return "";
    }
}

int defaultPort(const QUrl& url) { return url.scheme() == "https" ? 443 : 80; }

// Makes the URL of a request: http or https only; Secure upgrades http.
bool requestURL(const std::string& text, bool secure, QUrl& url) {
    url = QUrl(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return false;
    url.setScheme(scheme);
    if (secure && scheme == "http")
        url.setScheme("https");
    return true;
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

struct HTTPSocket::Impl {
    HTTPSocket* owner = nullptr;
    // The connection of the request under way, or of a connect-only request.
    QPointer<QSslSocket> link;
    QTimer* timer = nullptr;

    // The request as it goes out now; a redirect changes the URL (and a POST may become a GET).
    QUrl url;
    bool post = false;
    std::string postBody;
    std::string postType;
    QList<QSslCertificate> extraCAs;
    // Whether the connection, once it stands, goes to Event_Connected (asynchronous Get, Connect)
    // or straight to sending the request (synchronous requests).
    bool viaConnectedEvent = false;
    bool requestPending = false;
    bool sent = false;
    bool reportEvents = false;
    int redirects = 0;
    size_t cap = 0;
    size_t readBefore = 0; // by the redirects on the way
    std::optional<HTTPReplyReader> reader;

    std::string body;
    int status = 0;
    int error = 0;
    std::string errorText;
    bool finished = true;
    bool connected = false;
    // Counts what Poll() waits for: connected, failed, answered, closed.
    uint64_t news = 0;

    void tellNews() {
        ++news;
        WakeWaiters();
    }

    // The system's certificates, the configured extra CA file and the socket's own.
    QSslConfiguration tlsConfig() const {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = config.caCertificates();
        const std::string extra = Settings::ExtraCAFile();
        if (!extra.empty())
            cas += QSslCertificate::fromPath(QString::fromStdString(extra), QSsl::Pem);
        cas += extraCAs;
        config.setCaCertificates(cas);
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        return config;
    }

    void reset() {
        body.clear();
        status = 0;
        error = 0;
        errorText.clear();
    }

    void stopTimer() {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        timer = nullptr;
    }

    void startTimer(int ms, int code) {
        stopTimer();
        timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [this, code] { fail(code, "timed out"); });
        timer->start(ms);
    }

    // The link and its reply let go of; closed on a later turn, as the link may be inside one of its
    // own signals now.
    void releaseLink() {
        if (link) {
            QSslSocket* s = link;
            s->disconnect();
            QTimer::singleShot(0, s, [s] {
                s->abort();
                s->deleteLater();
            });
        }
        link = nullptr;
        reader.reset();
    }

    void dropLink() {
        stopTimer();
        releaseLink();
        connected = false;
        requestPending = false;
    }

    void finish() {
        dropLink();
        finished = true;
        tellNews();
        if (!reportEvents)
            return;
        if (error)
            owner->Event_Error(error);
        else
            owner->Event_PageReceived(url.toString().toStdString(), status, body);
    }

    void fail(int code, const std::string& text) {
        if (finished)
            return;
        status = 0;
        body.clear();
        error = code;
        errorText = text;
        finish();
    }

    // Opens the connection of the current URL; what follows once it stands depends on the request.
    void open(const std::string& host, int port, bool tls) {
        auto* s = new QSslSocket;
        link = s;
        connected = false;
        s->setReadBufferSize(kReadBufferBytes);
        QObject::connect(s, &QAbstractSocket::errorOccurred, s, [this, s](QAbstractSocket::SocketError e) {
            if (link != s)
                return;
            // A server that closes after its reply: what it sent is judged first.
            if (e == QAbstractSocket::RemoteHostClosedError && reader) {
                ended();
                return;
            }
            fail(codeOf(e), s->errorString().toStdString());
        });
        QObject::connect(s, &QAbstractSocket::disconnected, s, [this, s] {
            if (link == s)
                ended();
        });
        QObject::connect(s, &QIODevice::readyRead, s, [this, s] {
            if (link == s)
                readAvailable();
        });
        auto stands = [this, s] {
            if (link != s)
                return;
            connected = true;
            tellNews();
            if (viaConnectedEvent)
                owner->Event_Connected();
            else
                send();
        };
        if (tls) {
            s->setSslConfiguration(tlsConfig());
            QObject::connect(s, &QSslSocket::encrypted, s, stands);
            // Any certificate fault ends the handshake: the errors are never ignored.
            QObject::connect(s, &QSslSocket::sslErrors, s, [this, s](const QList<QSslError>& errors) {
                if (link == s)
                    fail(SecurityError,
                         (errors.isEmpty() ? s->errorString() : errors.first().errorString()).toStdString());
            });
            s->connectToHostEncrypted(QString::fromStdString(host), quint16(port));
        } else {
            QObject::connect(s, &QAbstractSocket::connected, s, stands);
            s->connectToHost(QString::fromStdString(host), quint16(port));
        }
    }

    void openURL() { open(url.host().toStdString(), url.port(defaultPort(url)), url.scheme() == "https"); }

    QByteArray requestBytes() const {
        QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (!target.startsWith('/'))
            target.prepend('/');
        QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
        if (host.contains(':'))
            host = '[' + host + ']';
        if (url.port() != -1 && url.port() != defaultPort(url))
            host += ':' + QByteArray::number(url.port());
        QByteArray out = (post ? "POST " : "GET ") + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
        // Nothing here decodes a compressed reply, so none is asked for.
        out += "Accept-Encoding: identity\r\n";
        out += QByteArray("User-Agent: ") + kUserAgent + "\r\n";
        if (post) {
            out += "Content-Type: " + QByteArray::fromStdString(postType) + "\r\n";
            out += "Content-Length: " + QByteArray::number(qsizetype(postBody.size())) + "\r\n";
        }
        out += "\r\n";
        if (post)
            out += QByteArray::fromStdString(postBody);
        return out;
    }

    void send() {
        if (!link || !requestPending)
            return;
        requestPending = false;
        sent = true;
        reader.emplace(cap - readBefore);
        link->write(requestBytes());
        readAvailable();
    }

    void readAvailable() {
        if (!link || !reader)
            return;
        char buffer[8192];
        while (reader->state() == HTTPReplyReader::State::Reading && link && link->bytesAvailable() > 0) {
            const qint64 n = link->read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            reader->feed(std::string_view(buffer, size_t(n)));
        }
        judge();
    }

    // The connection ended: whatever it left unread is the end of the reply.
    void ended() {
        if (finished)
            return;
        if (!reader) {
            fail(connected ? LostConnection : OtherError, "connection closed");
            return;
        }
        readAvailable();
        if (reader && reader->state() == HTTPReplyReader::State::Reading) {
            reader->end();
            judge();
        }
    }

    void judge() {
        if (!reader || reader->state() == HTTPReplyReader::State::Reading)
            return;
        if (reader->state() == HTTPReplyReader::State::Failed) {
            const HTTPReplyReader::Fault f = reader->fault();
            fail(codeOf(f), textOf(f));
            return;
        }
        HTTPReplyReader& r = *reader;
        if (isRedirect(r.status()) && !r.header("Location").empty()) {
            follow(r.header("Location"), r.status(), r.bytesRead());
            return;
        }
        // An error page, or a redirect that names no place, says nothing the caller asked for.
        status = r.status();
        if (!isSuccess(status)) {
            body.clear();
            error = StatusNotSuccess;
            errorText = "HTTP status " + std::to_string(status);
        } else {
            body = r.body();
            error = 0;
        }
        finish();
    }

    // Only within the request's own scheme, host and port, and only so often.
    void follow(const std::string& location, int code, size_t read) {
        const QUrl next = url.resolved(QUrl(QString::fromStdString(location), QUrl::StrictMode));
        if (!next.isValid() || next.scheme() != url.scheme() ||
            next.host().compare(url.host(), Qt::CaseInsensitive) != 0 ||
            next.port(defaultPort(next)) != url.port(defaultPort(url)) || !next.userInfo().isEmpty() ||
            redirects >= HTTPSocket::kMaxRedirects) {
            fail(RedirectRefused, "redirect refused");
            return;
        }
        ++redirects;
        readBefore += read;
        // As browsers do: these turn a POST into a GET of the new place.
        if (code == 301 || code == 302 || code == 303)
            post = false;
        url = next;
        // The request's time-out runs on across its redirects.
        releaseLink();
        requestPending = true;
        viaConnectedEvent = false;
        openURL();
    }

    // Starts a request: false (and the error set) when it cannot go out at all.
    bool start(const std::string& urlText, bool secure, bool isPost, size_t maxReply) {
        dropLink();
        reset();
        finished = false;
        sent = false;
        redirects = 0;
        readBefore = 0;
        cap = maxReply;
        post = isPost;
        if (!requestURL(urlText, secure, url)) {
            fail(BadRequest, "bad URL");
            return false;
        }
        requestPending = true;
        return true;
    }
};

HTTPSocket::HTTPSocket() : m_impl(std::make_unique<Impl>()) { m_impl->owner = this; }

HTTPSocket::~HTTPSocket() {
    m_impl->reportEvents = false;
    m_impl->dropLink();
}

namespace {
std::string synchronous(HTTPSocket::Impl& d, bool secure, bool post, const std::string& urlText, int timeoutSeconds,
                        size_t maxReplySize) {
    d.reportEvents = false;
    d.viaConnectedEvent = false;
    if (!d.start(urlText, secure, post, maxReplySize))
        return {};
    d.openURL();
    const int timeoutMs = (timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds) * 1000;
    if (!WaitForNetwork([&d] { return d.finished; }, timeoutMs))
        d.fail(HTTPSocket::TimedOut, "timed out");
    return d.body;
}
} // namespace

std::string HTTPSocket::Get(const std::string& url, int timeoutSeconds) {
    return synchronous(*m_impl, Secure, false, url, timeoutSeconds, MaxReplySize);
}

std::string HTTPSocket::Post(const std::string& url, int timeoutSeconds) {
    return synchronous(*m_impl, Secure, true, url, timeoutSeconds, MaxReplySize);
}

void HTTPSocket::SetFormData(const Dictionary& form) {
    m_impl->postBody = URLEncodeForm(form);
    m_impl->postType = "application/x-www-form-urlencoded";
}

void HTTPSocket::Get(const std::string& url) {
    Impl& d = *m_impl;
    d.reportEvents = true;
    d.viaConnectedEvent = true;
    if (!d.start(url, Secure, false, MaxReplySize))
        return;
    d.openURL();
    d.startTimer(kDefaultTimeoutSeconds * 1000, TimedOut);
}

bool HTTPSocket::IsFinished() const { return m_impl->finished; }
const std::string& HTTPSocket::Body() const { return m_impl->body; }

void HTTPSocket::Connect(const std::string& host, int port) {
    Impl& d = *m_impl;
    d.dropLink();
    d.reset();
    d.finished = false;
    d.sent = false;
    d.reportEvents = true;
    d.viaConnectedEvent = true;
    d.open(host, port, Secure);
    d.startTimer(kDefaultTimeoutSeconds * 1000, TimedOut);
}

bool HTTPSocket::IsConnected() const { return m_impl->connected; }

// Sleeps until the connection has news, or for a short slice: the loops that poll a connection wait
// asleep, not spinning. On the main thread the wait takes no user input.
void HTTPSocket::Poll() {
    Impl& d = *m_impl;
    const uint64_t seen = d.news;
    WaitForNetwork([&d, seen] { return d.news != seen; }, kPollSliceMs);
}

void HTTPSocket::Disconnect() {
    Impl& d = *m_impl;
    if (d.sent && !d.finished) {
        d.error = Cancelled;
        d.errorText = "cancelled";
        d.body.clear();
    }
    d.dropLink();
    d.finished = true;
    d.tellNews();
}

void HTTPSocket::Close() { Disconnect(); }

int HTTPSocket::HTTPStatusCode() const { return m_impl->status; }
int HTTPSocket::LastErrorCode() const { return m_impl->error; }
std::string HTTPSocket::LastErrorText() const { return m_impl->errorText; }

bool HTTPSocket::addCACertificates(const std::string& pemPath) {
    const auto certs = QSslCertificate::fromPath(QString::fromStdString(pemPath), QSsl::Pem);
    m_impl->extraCAs += certs;
    return !certs.isEmpty();
}

void HTTPSocket::Event_Connected() {
    if (Connected)
        Connected();
    sendPendingRequest();
}

void HTTPSocket::Event_Error(int code) {
    if (Error)
        Error(code);
}

void HTTPSocket::Event_PageReceived(const std::string& url, int httpStatus, const std::string& body) {
    if (PageReceived)
        PageReceived(url, httpStatus, body);
}

// The request goes out on the connection that Connected reported.
void HTTPSocket::sendPendingRequest() {
    Impl& d = *m_impl;
    if (!d.link || !d.requestPending)
        return;
    d.startTimer(kDefaultTimeoutSeconds * 1000, TimedOut);
    d.send();
}

std::string URLEncodeQuery(const Dictionary& d) { return joined(d, false); }
std::string URLEncodeForm(const Dictionary& d) { return joined(d, true); }
