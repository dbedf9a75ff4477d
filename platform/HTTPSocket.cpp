#include "platform/HTTPSocket.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/Dictionary.h"
#include "platform/Settings.h"
#include "platform/Thread.h"

namespace {
constexpr int kDefaultTimeoutSeconds = 60;
// Poll() sleeps at most this long for news of the connection, so the loops around it can look at
// their clocks.
constexpr int kPollSliceMs = 20;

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

// The framework's error codes for the toolkit's network errors.
int codeOf(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::NoError:
        return HTTPSocket::NoError;
    case QNetworkReply::HostNotFoundError:
        return HTTPSocket::NameResolution;
    case QNetworkReply::TimeoutError:
        return HTTPSocket::TimedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return HTTPSocket::LostConnection;
    case QNetworkReply::SslHandshakeFailedError:
        return HTTPSocket::SecurityError;
    case QNetworkReply::OperationCanceledError:
        return HTTPSocket::Cancelled;
    case QNetworkReply::ProtocolUnknownError:
        return HTTPSocket::BadRequest;
    default:
        return HTTPSocket::OtherError;
    }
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
} // namespace

struct HTTPSocket::Impl {
    std::unique_ptr<QNetworkAccessManager> nam;
    QPointer<QNetworkReply> reply;
    // The raw connection of an asynchronous GET or a connect-only request.
    QPointer<QSslSocket> link;
    QTimer* connectTimer = nullptr;
    QTimer* replyTimer = nullptr;

    std::string body;
    std::string postBody;
    std::string postType;
    QList<QSslCertificate> extraCAs;
    QUrl pendingURL;
    int status = 0;
    int error = 0;
    std::string errorText;
    bool finished = true;
    bool connected = false;
    bool tooLarge = false;
    // Counts what Poll() waits for: connected, failed, answered, closed.
    uint64_t news = 0;

    void tellNews() {
        ++news;
        WakeWaiters();
    }

    QNetworkAccessManager& manager() {
        if (!nam)
            nam = std::make_unique<QNetworkAccessManager>();
        return *nam;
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

    // Timers may be dropped from their own time-out.
    static void dropTimer(QTimer*& t) {
        if (t) {
            t->stop();
            t->deleteLater();
        }
        t = nullptr;
    }

    void reset() {
        body.clear();
        status = 0;
        error = 0;
        errorText.clear();
    }

    void dropReply() {
        dropTimer(replyTimer);
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
        reply = nullptr;
    }

    // Closed on a later turn: the link may be inside one of its own signals now.
    void dropLink() {
        dropTimer(connectTimer);
        if (link) {
            QSslSocket* s = link;
            s->disconnect();
            QTimer::singleShot(0, s, [s] {
                s->abort();
                s->deleteLater();
            });
        }
        link = nullptr;
        connected = false;
    }

    // What every request of the socket shares: the TLS settings and the redirect rule.
    QNetworkRequest makeRequest(const QUrl& url) const {
        QNetworkRequest request(url);
        request.setSslConfiguration(tlsConfig());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        request.setMaximumRedirectsAllowed(HTTPSocket::kMaxRedirects);
        return request;
    }

    // Stops a reply as soon as it announces or delivers more than the cap; the abort finishes it.
    void capReply(QNetworkReply* r, size_t cap) {
        tooLarge = false;
        const qint64 limit = qint64(std::min<size_t>(cap, size_t(std::numeric_limits<qint64>::max())));
        auto check = [this, r, limit] {
            if (reply != r || tooLarge)
                return;
            const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
            if (r->bytesAvailable() > limit || (announced.isValid() && announced.toLongLong() > limit)) {
                tooLarge = true;
                r->abort();
            }
        };
        // Also keeps the toolkit from reading far ahead of the check.
        r->setReadBufferSize(limit < std::numeric_limits<qint64>::max() ? limit + 1 : 0);
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, check);
        QObject::connect(r, &QNetworkReply::readyRead, r, check);
    }

    void takeReply(QNetworkReply* r) {
        if (tooLarge) {
            error = HTTPSocket::ReplyTooLarge;
            errorText = "reply too large";
            return;
        }
        status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect that was not followed leaves a request without its answer, whatever its status.
        if (r->error() == QNetworkReply::InsecureRedirectError || r->error() == QNetworkReply::TooManyRedirectsError) {
            status = 0;
            error = HTTPSocket::RedirectRefused;
            errorText = r->errorString().toStdString();
            return;
        }
        body = r->readAll().toStdString();
        // A reply with an HTTP status is a success of the socket whatever the status says.
        if (r->error() != QNetworkReply::NoError && status == 0) {
            error = codeOf(r->error());
            errorText = r->errorString().toStdString();
            body.clear();
        }
    }
};

HTTPSocket::HTTPSocket() : m_impl(std::make_unique<Impl>()) {}

HTTPSocket::~HTTPSocket() {
    m_impl->dropReply();
    m_impl->dropLink();
}

// Makes the URL of a request: http or https only; Secure upgrades http.
static bool requestURL(const std::string& text, bool secure, QUrl& url) {
    url = QUrl(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return false;
    if (secure && scheme == "http")
        url.setScheme("https");
    return true;
}

namespace {
std::string synchronous(HTTPSocket::Impl& d, bool secure, bool post, const std::string& urlText, int timeoutSeconds,
                        size_t maxReplySize) {
    d.dropReply();
    d.reset();
    d.finished = false;
    QUrl url;
    if (!requestURL(urlText, secure, url)) {
        d.error = HTTPSocket::BadRequest;
        d.errorText = "bad URL";
        d.finished = true;
        return {};
    }
    QNetworkRequest request = d.makeRequest(url);
    QNetworkReply* reply;
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(d.postType));
        reply = d.manager().post(request, QByteArray::fromStdString(d.postBody));
    } else {
        reply = d.manager().get(request);
    }
    d.reply = reply;
    d.capReply(reply, maxReplySize);
    const int timeoutMs = (timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds) * 1000;
    QPointer<QNetworkReply> watched = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [] { WakeWaiters(); });
    const bool done = WaitForNetwork([watched] { return !watched || watched->isFinished(); }, timeoutMs);
    if (!watched) { // Close() during the wait
        d.error = HTTPSocket::Cancelled;
        d.finished = true;
        return {};
    }
    if (!done) {
        d.dropReply();
        d.error = HTTPSocket::TimedOut;
        d.errorText = "timed out";
    } else {
        d.takeReply(reply);
        reply->deleteLater();
        d.reply = nullptr;
    }
    d.finished = true;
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
    QUrl u;
    if (!requestURL(url, Secure, u)) {
        m_impl->dropReply();
        m_impl->dropLink();
        m_impl->reset();
        m_impl->error = BadRequest;
        m_impl->errorText = "bad URL";
        m_impl->finished = true;
        Event_Error(BadRequest);
        return;
    }
    const bool tls = u.scheme() == "https";
    Connect(u.host().toStdString(), u.port(tls ? 443 : 80));
    m_impl->pendingURL = u;
}

bool HTTPSocket::IsFinished() const { return m_impl->finished; }
const std::string& HTTPSocket::Body() const { return m_impl->body; }

void HTTPSocket::Connect(const std::string& host, int port) {
    Impl& d = *m_impl;
    d.dropReply();
    d.dropLink();
    d.reset();
    d.pendingURL = QUrl();
    d.finished = false;

    auto* s = new QSslSocket;
    d.link = s;
    const bool tls = Secure;
    auto fail = [this, s](int code, const QString& text) {
        Impl& d = *m_impl;
        if (d.link != s)
            return;
        d.dropLink();
        d.error = code;
        d.errorText = text.toStdString();
        d.finished = true;
        d.tellNews();
        Event_Error(code);
    };
    QObject::connect(s, &QAbstractSocket::errorOccurred, s, [s, fail](QAbstractSocket::SocketError e) {
        fail(codeOf(e), s->errorString());
    });
    auto stands = [this, s] {
        Impl& d = *m_impl;
        if (d.link != s)
            return;
        Impl::dropTimer(d.connectTimer);
        d.connected = true;
        d.tellNews();
        Event_Connected();
    };
    if (tls) {
        s->setSslConfiguration(d.tlsConfig());
        QObject::connect(s, &QSslSocket::encrypted, s, stands);
        // Any certificate fault ends the handshake: the errors are never ignored.
        QObject::connect(s, &QSslSocket::sslErrors, s, [s, fail](const QList<QSslError>& errors) {
            fail(SecurityError, errors.isEmpty() ? s->errorString() : errors.first().errorString());
        });
        s->connectToHostEncrypted(QString::fromStdString(host), quint16(port));
    } else {
        QObject::connect(s, &QAbstractSocket::connected, s, stands);
        s->connectToHost(QString::fromStdString(host), quint16(port));
    }
    d.connectTimer = new QTimer;
    d.connectTimer->setSingleShot(true);
    QObject::connect(d.connectTimer, &QTimer::timeout, [fail] { fail(TimedOut, QStringLiteral("timed out")); });
    d.connectTimer->start(kDefaultTimeoutSeconds * 1000);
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
    m_impl->pendingURL = QUrl();
    m_impl->dropLink();
    if (m_impl->reply) {
        m_impl->dropReply();
        m_impl->error = Cancelled;
    }
    m_impl->finished = true;
    m_impl->tellNews();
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

// The connection that Connected reported only showed the host can be reached; the request itself
// goes through the toolkit's HTTP client on a connection of its own.
void HTTPSocket::sendPendingRequest() {
    Impl& d = *m_impl;
    if (d.pendingURL.isEmpty())
        return;
    const QUrl url = d.pendingURL;
    d.pendingURL = QUrl();
    d.dropLink();
    QNetworkReply* reply = d.manager().get(d.makeRequest(url));
    d.reply = reply;
    d.capReply(reply, MaxReplySize);
    d.finished = false;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url] {
        Impl& d = *m_impl;
        if (d.reply != reply)
            return;
        Impl::dropTimer(d.replyTimer);
        d.takeReply(reply);
        reply->deleteLater();
        d.reply = nullptr;
        d.finished = true;
        d.tellNews();
        if (d.error)
            Event_Error(d.error);
        else
            Event_PageReceived(url.toString().toStdString(), d.status, d.body);
    });
    d.replyTimer = new QTimer;
    d.replyTimer->setSingleShot(true);
    QObject::connect(d.replyTimer, &QTimer::timeout, [this] {
        Impl& d = *m_impl;
        d.dropReply();
        d.error = TimedOut;
        d.errorText = "timed out";
        d.finished = true;
        d.tellNews();
        Event_Error(TimedOut);
    });
    d.replyTimer->start(kDefaultTimeoutSeconds * 1000);
}

std::string URLEncodeQuery(const Dictionary& d) { return joined(d, false); }
std::string URLEncodeForm(const Dictionary& d) { return joined(d, true); }
