// URLs of the host: a text as given (RFC 3986), relative to an optional base URL.
#include <QString>
#include <QStringList>

#include <unistd.h>

#include <cstring>
#include <optional>

#include "platform/FolderItem.h"
#include "platform/cf/CFHost.h"
#include "platform/cf/CFHostObjects.h"
#include "platform/cf/Gestalt.h"
#include "platform/Text.h"

namespace cfhost {
using namespace detail;

namespace {
// Keeps a URL's text exactly as given, plus an optional base that it retains. Resolution against
// the base happens only when asked for, through absoluteString. stringObject is filled only by
// CFURLGetString.
struct URL : Object {
    URL() : Object(kURLTypeID) {}
    ~URL() override {
        CFRelease(base);
        CFRelease(stringObject);
    }
    QString string;
    CFTypeRef stringObject = nullptr;
    CFTypeRef base = nullptr;
    bool equal(const Object& o) const override {
        const auto& u = static_cast<const URL&>(o);
        return string == u.string && CFEqual(base, u.base);
    }
    // The hash comes from the text alone. This agrees with equal, which requires equal texts.
    CFHashCode hash() const override { return qHash(string); }
    std::string contents() const override {
        std::string s = "string = " + string.toStdString() + ", base = ";
        if (!base)
            return s + "(null)";
        // The base's own description includes its base in turn, so the whole chain is shown.
        CFTypeRef d = CFCopyDescription(base);
        s += CFStringGetUTF8(d);
        CFRelease(d);
        return s;
    }
};

URL* url(CFTypeRef r) { return as<URL>(r, kURLTypeID); }

struct Parts {
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
    QString scheme, authority, path, query, fragment;

    QString compose() const {
        QString s;
        if (hasScheme)
            s += scheme + ':';
        if (hasAuthority)
            s += "//" + authority;
        s += path;
        if (hasQuery)
            s += '?' + query;
        if (hasFragment)
            s += '#' + fragment;
        return s;
    }
};

bool isSchemeChar(QChar c, bool first) {
    if (c.unicode() > 127)
        return false;
    char a = char(c.unicode());
    bool alpha = (a >= 'A' && a <= 'Z') || (a >= 'a' && a <= 'z');
    return first ? alpha : alpha || (a >= '0' && a <= '9') || a == '+' || a == '-' || a == '.';
}

// Splits text in the manner of RFC 3986 without checking it. A scheme is taken only when the first
// colon is not at position 0 and every character before it is a scheme character. For example,
// "a/b:c" has no scheme and is all path, while "C:x" has the scheme "C".
Parts parse(const QString& s) {
    Parts p;
    qsizetype at = 0;
    qsizetype colon = s.indexOf(':');
    if (colon > 0) {
        bool ok = true;
        for (qsizetype k = 0; k < colon && ok; ++k)
            ok = isSchemeChar(s[k], k == 0);
        if (ok) {
            p.hasScheme = true;
            p.scheme = s.left(colon);
            at = colon + 1;
        }
    }
    // The authority runs from "//" to the next '/', '?' or '#', or to the end of the text.
    if (s.mid(at, 2) == "//") {
        p.hasAuthority = true;
        qsizetype end = at + 2;
        while (end < s.size() && s[end] != '/' && s[end] != '?' && s[end] != '#')
            ++end;
        p.authority = s.mid(at + 2, end - at - 2);
        at = end;
    }
    qsizetype end = at;
    while (end < s.size() && s[end] != '?' && s[end] != '#')
        ++end;
    p.path = s.mid(at, end - at);
    at = end;
    // The query runs to '#' or to the end. The fragment is whatever remains after '#'.
    if (at < s.size() && s[at] == '?') {
        end = s.indexOf('#', at);
        if (end < 0)
            end = s.size();
        p.hasQuery = true;
        p.query = s.mid(at + 1, end - at - 1);
        at = end;
    }
    if (at < s.size() && s[at] == '#') {
        p.hasFragment = true;
        p.fragment = s.mid(at + 1);
    }
    return p;
}

// Removes "." and ".." segments. For example, "/a/b/../c": "/a" and "/b" go out, then "/../c"
// becomes "/c" and cuts out back to "/a", which gives "/a/c".
QString removeDotSegments(QString in) {
    QString out;
    while (!in.isEmpty()) {
        if (in.startsWith("../"))
            in.remove(0, 3);
        else if (in.startsWith("./"))
            in.remove(0, 2);
        else if (in.startsWith("/./"))
            in.remove(0, 2);
        else if (in == "/.")
            in = "/";
        else if (in.startsWith("/../") || in == "/..") {
            in = in == "/.." ? QString("/") : in.mid(3);
            qsizetype last = out.lastIndexOf('/');
            out.truncate(last < 0 ? 0 : last);
        } else if (in == "." || in == "..")
            in.clear();
        else {
            // Moves one segment, with its leading slash, from in to out.
            qsizetype next = in.indexOf('/', in.startsWith('/') ? 1 : 0);
            if (next < 0)
                next = in.size();
            out += in.left(next);
            in.remove(0, next);
        }
    }
    return out;
}

// RFC 3986, 5.2.2.
Parts resolve(const Parts& base, const Parts& r) {
    Parts t;
    if (r.hasScheme) {
        t = r;
        t.path = removeDotSegments(r.path);
        return t;
    }
    if (r.hasAuthority) {
        t = r;
        t.path = removeDotSegments(r.path);
    } else {
        if (r.path.isEmpty()) {
            t.path = base.path;
            t.hasQuery = r.hasQuery ? true : base.hasQuery;
            t.query = r.hasQuery ? r.query : base.query;
        } else {
            if (r.path.startsWith('/')) {
                t.path = removeDotSegments(r.path);
            } else {
                QString merged;
                // Otherwise everything after the base path's last '/' is replaced. For example,
                // base "/x/y" with "z" gives "/x/z".
                if (base.hasAuthority && base.path.isEmpty())
                    merged = "/" + r.path;
                else
                    merged = base.path.left(base.path.lastIndexOf('/') + 1) + r.path;
                t.path = removeDotSegments(merged);
            }
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        }
        t.hasAuthority = base.hasAuthority;
        t.authority = base.authority;
    }
    t.hasScheme = base.hasScheme;
    t.scheme = base.scheme;
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    return t;
}

// Walks the whole chain of bases. Each base is turned into text and then parsed again before the
// next step.
QString absoluteString(const URL* u) {
    if (!u->base)
        return u->string;
    URL* b = url(u->base);
    return resolve(parse(absoluteString(b)), parse(u->string)).compose();
}

// Non-ASCII characters answer -1 without reaching HexDigit.
int hexValue(QChar c) { return c.unicode() < 128 ? HexDigit(char(c.unicode())) : -1; }

// A percent sign followed by two hexadecimal digits.
bool escapeAt(const QString& s, qsizetype k) {
    // Both digits must lie inside the text, so "%4" at the end is no escape.
    return s[k] == '%' && k + 2 < s.size() && hexValue(s[k + 1]) >= 0 && hexValue(s[k + 2]) >= 0;
}

// Percent escapes decoded as UTF-8 bytes, except those of the characters to keep.
QString decode(const QString& s, const QString& keepEscaped = {}) {
    QByteArray bytes;
    for (qsizetype k = 0; k < s.size(); ++k) {
        if (escapeAt(s, k)) {
            // A decoded byte stays escaped only when it is ASCII and is listed in keepEscaped.
            // Bytes of 128 and above are always decoded, because they belong to UTF-8 sequences.
            // For example, "a%2Fb" with "/" listed stays as it is, and without it becomes "a/b".
            char c = char(hexValue(s[k + 1]) * 16 + hexValue(s[k + 2]));
            if (!keepEscaped.contains(QChar::fromLatin1(c)) || (uchar(c) >= 128)) {
                bytes += c;
                k += 2;
                continue;
            }
        }
        bytes += s[k].toLatin1();
    }
    return QString::fromUtf8(bytes);
}

// Accepts only ASCII letters and digits, the listed punctuation, and well-formed escapes. For
// example, a space, "%zz" or a lone "%" makes the text invalid.
bool validURLText(const QString& s) {
    static const QString allowed = ":/?#[]@!$&'()*+,;=-._~";
    for (qsizetype k = 0; k < s.size(); ++k) {
        QChar c = s[k];
        if (c.unicode() > 127)
            return false;
        char a = char(c.unicode());
        if ((a >= 'A' && a <= 'Z') || (a >= 'a' && a <= 'z') || (a >= '0' && a <= '9') || allowed.contains(c))
            continue;
        if (escapeAt(s, k))
            continue;
        return false;
    }
    return true;
}

// Works byte by byte on UTF-8. For example, "é" becomes "%C3%A9" and a space becomes "%20".
QString encodePath(const QByteArray& path) {
    static const QByteArray keep = "/-._~!$&'()*+,;=:@";
    QString out;
    for (char c : path) {
        uchar u = uchar(c);
        bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || keep.contains(c);
        out += plain ? QString(QChar::fromLatin1(c)) : QString::asprintf("%%%02X", u);
    }
    return out;
}

// The base is retained, so the caller still owns and releases its own reference.
CFTypeRef makeURL(const QString& string, CFTypeRef base) {
    auto* u = new URL();
    u->string = string;
    u->base = CFRetain(base);
    return ref(u);
}

// The user-info, host and port of an authority.
struct Authority {
    bool hasUser = false, hasPassword = false;
    QString user, password, host, port;
};

Authority splitAuthority(const QString& a) {
    Authority r;
    QString hostPort = a;
    // The user info ends at the last '@'. A password is whatever follows the first colon in it.
    qsizetype atSign = a.lastIndexOf('@');
    if (atSign >= 0) {
        QString info = a.left(atSign);
        hostPort = a.mid(atSign + 1);
        qsizetype colon = info.indexOf(':');
        r.hasUser = true;
        r.user = colon < 0 ? info : info.left(colon);
        if (colon >= 0) {
            r.hasPassword = true;
            r.password = info.mid(colon + 1);
        }
    }
    qsizetype close = hostPort.lastIndexOf(']');
    qsizetype colon = hostPort.lastIndexOf(':');
    // A port counts only after the last ']'. So "[::1]:80" gives host "::1" and port "80", while
    // "[::1]" has no port.
    if (colon > close) {
        r.port = hostPort.mid(colon + 1);
        hostPort = hostPort.left(colon);
    }
    if (hostPort.startsWith('[') && hostPort.endsWith(']'))
        hostPort = hostPort.mid(1, hostPort.size() - 2);
    r.host = hostPort;
    return r;
}

Parts absoluteParts(CFTypeRef r) { return parse(absoluteString(url(r))); }

// The decoded file-system path of a URL, or nothing when it names none.
std::optional<QByteArray> fileSystemPath(CFTypeRef r, bool resolveAgainstBase) {
    URL* u = url(r);
    if (!u)
        return std::nullopt;
    Parts p = resolveAgainstBase ? absoluteParts(r) : parse(u->string);
    // Text without a scheme is accepted as a path. So is an empty authority or "localhost".
    if (p.hasScheme && p.scheme.compare("file", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (p.hasAuthority && !p.authority.isEmpty() && p.authority != "localhost")
        return std::nullopt;
    QString path = decode(p.path);
    if (path.isEmpty())
        return std::nullopt;
    if (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path.toUtf8();
}
} // namespace

CFTypeRef CFURLCreateWithString(CFAllocatorRef, CFTypeRef string, CFTypeRef baseURL) {
    Call call("CFURLCreateWithString");
    call.expect(string, kStringTypeID);
    if (baseURL)
        call.expect(baseURL, kURLTypeID);
    // Null for a non-string or for invalid text. A baseURL that is not a URL is ignored instead of
    // refused.
    if (!as<String>(string, kStringTypeID))
        return nullptr;
    QString text = textOf(string);
    if (!validURLText(text))
        return nullptr;
    return makeURL(text, url(baseURL) ? baseURL : nullptr);
}

CFTypeRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFTypeRef path, CFIndex pathStyle, bool isDirectory) {
    Call call("CFURLCreateWithFileSystemPath");
    call.expect(path, kStringTypeID);
    QString p = textOf(path);
    if (p.isEmpty() || (pathStyle != kCFURLPOSIXPathStyle && pathStyle != kCFURLHFSPathStyle))
        return nullptr;
    if (pathStyle == kCFURLHFSPathStyle) {
        // "Volume:folder:file": the first component names the volume, which is the root here; a leading
        // ":" makes the path relative.
        QStringList parts = p.split(':');
        // For example, "Disk:Users:me" becomes "/Users/me" and ":a:b" becomes the relative "a/b".
        // A lone ":" leaves nothing and gives null.
        if (p.startsWith(':')) {
            parts.removeFirst();
            p = parts.join('/');
        } else {
            parts.removeFirst();
            p = "/" + parts.join('/');
        }
        if (p.isEmpty())
            return nullptr;
    }
    QString encoded = encodePath(p.toUtf8());
    // The trailing slash makes later relative resolution keep the last component as a folder.
    if (isDirectory && !encoded.endsWith('/'))
        encoded += '/';
    if (p.startsWith('/'))
        return makeURL("file://" + encoded, nullptr);
    // A relative path is fixed to the working directory at this moment, as the base. A later
    // change of directory does not affect it.
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return nullptr;
    QString baseText = "file://" + encodePath(QByteArray(cwd));
    if (!baseText.endsWith('/'))
        baseText += '/';
    CFTypeRef base = makeURL(baseText, nullptr);
    CFTypeRef result = makeURL(encoded, base);
    // makeURL retained the base, so after this release the result holds the only reference.
    CFRelease(base);
    return result;
}

CFTypeRef CFURLCopyAbsoluteURL(CFTypeRef u) {
    Call call("CFURLCopyAbsoluteURL");
    URL* x = call.take<URL>(u, kURLTypeID);
    // The base is folded into the text, so the copy has no base.
    return x ? makeURL(absoluteString(x), nullptr) : nullptr;
}

CFTypeRef CFURLCopyScheme(CFTypeRef u) {
    Call call("CFURLCopyScheme");
    if (!call.take<URL>(u, kURLTypeID))
        return nullptr;
    Parts p = absoluteParts(u);
    return p.hasScheme ? newString(p.scheme) : nullptr;
}

CFTypeRef CFURLCopyHostName(CFTypeRef u) {
    Call call("CFURLCopyHostName");
    if (!call.take<URL>(u, kURLTypeID))
        return nullptr;
    Parts p = absoluteParts(u);
    QString host = p.hasAuthority ? decode(splitAuthority(p.authority).host) : QString();
    return host.isEmpty() ? nullptr : newString(host);
}

CFTypeRef CFURLCopyNetLocation(CFTypeRef u) {
    Call call("CFURLCopyNetLocation");
    if (!call.take<URL>(u, kURLTypeID))
        return nullptr;
    Parts p = absoluteParts(u);
    return p.hasAuthority && !p.authority.isEmpty() ? newString(p.authority) : nullptr;
}

CFTypeRef CFURLCopyUserName(CFTypeRef u) {
    Call call("CFURLCopyUserName");
    if (!call.take<URL>(u, kURLTypeID))
        return nullptr;
    Authority a = splitAuthority(absoluteParts(u).authority);
    return a.hasUser ? newString(decode(a.user)) : nullptr;
}

CFTypeRef CFURLCopyPassword(CFTypeRef u) {
    Call call("CFURLCopyPassword");
    if (!call.take<URL>(u, kURLTypeID))
        return nullptr;
    Authority a = splitAuthority(absoluteParts(u).authority);
    return a.hasPassword ? newString(decode(a.password)) : nullptr;
}

CFTypeRef CFURLCopyQueryString(CFTypeRef u, CFTypeRef charactersToLeaveEscaped) {
    Call call("CFURLCopyQueryString");
    URL* x = call.take<URL>(u, kURLTypeID);
    if (charactersToLeaveEscaped)
        call.expect(charactersToLeaveEscaped, kStringTypeID);
    if (!x)
        return nullptr;
    Parts p = absoluteParts(u);
    if (!p.hasQuery)
        return nullptr;
    // Without a set of characters to leave escaped, the query comes back raw, with no decoding at
    // all.
    if (!charactersToLeaveEscaped)
        return newString(p.query);
    return newString(decode(p.query, textOf(charactersToLeaveEscaped)));
}

int32_t CFURLGetPortNumber(CFTypeRef u) {
    Call call("CFURLGetPortNumber");
    if (!call.take<URL>(u, kURLTypeID))
        return -1;
    Parts p = absoluteParts(u);
    if (!p.hasAuthority)
        return -1;
    bool ok = false;
    int port = splitAuthority(p.authority).port.toInt(&ok);
    return ok ? port : -1;
}

bool CFURLCanBeDecomposed(CFTypeRef u) {
    Call call("CFURLCanBeDecomposed");
    if (!call.take<URL>(u, kURLTypeID))
        return false;
    Parts p = absoluteParts(u);
    // For example, "mailto:x" has a scheme, no authority and a path without a leading '/', so it
    // cannot be decomposed.
    return !p.hasScheme || p.hasAuthority || p.path.startsWith('/');
}

namespace {
// One flag for the whole process, off until CFURLSetPartialRepresentationOnFailure turns it on.
bool& partialRepresentation() {
    static bool on = false;
    return on;
}
} // namespace

void CFURLSetPartialRepresentationOnFailure(bool on) { partialRepresentation() = on; }

bool CFURLGetFileSystemRepresentation(CFTypeRef u, bool resolveAgainstBase, uint8_t* buffer, CFIndex maxBufLen) {
    Call call("CFURLGetFileSystemRepresentation");
    call.expect(u, kURLTypeID);
    auto path = fileSystemPath(u, resolveAgainstBase);
    if (!path || !buffer || maxBufLen <= 0)
        return false;
    // Room is needed for the terminating zero. For example, "/tmp" needs maxBufLen 5. With 4, and
    // the flag on, the buffer gets "/tm" plus a zero, and the call still answers false.
    if (CFIndex(path->size()) + 1 > maxBufLen) {
        if (partialRepresentation()) {
            std::memcpy(buffer, path->constData(), size_t(maxBufLen - 1));
            buffer[maxBufLen - 1] = 0;
        }
        return false;
    }
    std::memcpy(buffer, path->constData(), size_t(path->size()));
    buffer[path->size()] = 0;
    return true;
}

CFTypeRef CFURLGetBaseURL(CFTypeRef u) {
    Call call("CFURLGetBaseURL");
    URL* x = call.take<URL>(u, kURLTypeID);
    // The base is answered without a retain, so it is valid only while the URL holds it.
    return x ? x->base : nullptr;
}

CFTypeRef CFURLGetString(CFTypeRef u) {
    Call call("CFURLGetString");
    URL* x = call.take<URL>(u, kURLTypeID);
    if (!x)
        return nullptr;
    // The string belongs to the URL: it is made once and lives as long as the URL.
    if (!x->stringObject)
        x->stringObject = newString(x->string);
    return x->stringObject;
}

// *properties is always left null. Only file URLs are read, through the host path mapping, and the
// whole file becomes the data.
bool CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef, CFTypeRef u, CFTypeRef* resourceData,
                                              CFTypeRef* properties, CFTypeRef, int32_t* errorCode) {
    Call call("CFURLCreateDataAndPropertiesFromResource");
    call.expect(u, kURLTypeID);
    if (properties)
        *properties = nullptr;
    if (resourceData)
        *resourceData = nullptr;
    auto path = fileSystemPath(u, true);
    if (!path) {
        if (errorCode)
            *errorCode = -10; // unknown error: not a file URL
        return false;
    }
    const auto bytes = FolderItem(System::HostPath(path->toStdString())).ReadAllText();
    if (!bytes) {
        if (errorCode)
            *errorCode = -12; // resource not found
        return false;
    }
    if (resourceData)
        *resourceData = newData(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (errorCode)
        *errorCode = 0;
    return true;
}

namespace detail {
std::optional<std::string> pathOfFileURL(const std::string& text) {
    CFTypeRef s = newString(QString::fromStdString(text));
    CFTypeRef u = CFURLCreateWithString(nullptr, s, nullptr);
    CFRelease(s);
    std::optional<std::string> result;
    if (u && absoluteParts(u).hasScheme) {
        if (auto p = fileSystemPath(u, true))
            result = p->toStdString();
    }
    CFRelease(u);
    return result;
}
} // namespace detail

} // namespace cfhost
