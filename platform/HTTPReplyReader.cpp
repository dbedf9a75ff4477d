/*
 * Parses one HTTP reply from bytes pushed in through feed. Until a body part is reached, feed cuts
 * the bytes into lines and hands each to takeLine, which dispatches on m_part to the status,
 * header, chunk-size or framing handlers. headersDone chooses the body's framing: chunked,
 * Content-Length, or none for 204 and 304. Every byte consumed, framing included, adds to m_read,
 * which is kept at or below m_cap. fail and complete end the reading, after which feed takes no
 * more bytes.
 */
#include "platform/HTTPReplyReader.h"

#include "platform/Text.h"

#include <algorithm>

namespace {

char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerASCII(x) == lowerASCII(y); });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A header name is a token: no blanks, no control characters, no separators the grammar reserves.
bool isHeaderName(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Codes up to 32 cover control characters and the space; 127 and above cover DEL and every
        // non-ASCII byte.
        if (u <= 32 || u >= 127 || std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

// Decimal digits only; false past 18 digits, which is beyond any cap anyway.
bool parseLength(std::string_view text, uint64_t& out) {
    // Eighteen decimal digits stay below 10^18, well under 2^64, so v cannot overflow.
    if (text.empty() || text.size() > 18)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (!isDigit(c))
            return false;
        v = v * 10 + uint64_t(c - '0');
    }
    out = v;
    return true;
}

} // namespace

HTTPReplyReader::HTTPReplyReader(size_t cap) : m_cap(cap) {}

HTTPReplyReader::State HTTPReplyReader::feed(std::string_view bytes) {
    while (!bytes.empty() && m_state == State::Reading) {
        // Each step adds at most allowed.size() bytes to m_read, so m_read never passes m_cap and
        // room cannot wrap.
        const size_t room = m_cap - m_read;
        if (room == 0) {
            fail(Fault::TooLarge);
            break;
        }
        // Bytes past the cap stay in bytes; the next pass finds room 0 and fails the reply with
        // TooLarge.
        const std::string_view allowed = bytes.substr(0, room);
        if (m_part == Part::Body || m_part == Part::ChunkData) {
            // With m_left 5 and 8 bytes allowed, n is 5; the other 3 stay in bytes for the part
            // that follows, such as the chunk's closing line.
            const size_t n = size_t(std::min<uint64_t>(allowed.size(), m_left));
            m_body.append(allowed.data(), n);
            m_read += n;
            m_left -= n;
            bytes.remove_prefix(n);
            if (m_left > 0)
                continue;
            // Once the reply is complete, the loop stops because m_state is no longer Reading, so
            // trailing bytes are left unread.
            if (m_part == Part::Body)
                complete();
            else
                m_part = Part::ChunkEnd;
            continue;
        }
        // A bare LF ends a line too; a trailing CR is removed below.
        const size_t lf = allowed.find('\n');
        if (lf == std::string_view::npos) {
            m_line.append(allowed.data(), allowed.size());
            m_read += allowed.size();
            bytes.remove_prefix(allowed.size());
            continue;
        }
        m_line.append(allowed.data(), lf);
        // The extra 1 counts the LF, which is consumed but not kept.
        m_read += lf + 1;
        bytes.remove_prefix(lf + 1);
        std::string line;
        // The swap hands over the finished line and leaves m_line empty for the next one.
        line.swap(m_line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        takeLine(line);
    }
    return m_state;
}

HTTPReplyReader::State HTTPReplyReader::end() {
    if (m_state == State::Reading)
        fail(Fault::CutOff);
    return m_state;
}

std::vector<std::string_view> HTTPReplyReader::headerValues(std::string_view name) const {
    std::vector<std::string_view> values;
    std::string_view rest = m_headers;
    while (!rest.empty()) {
        // Every stored header ends in '\n', and no name can hold ':', so the first colon always
        // splits name from value.
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        const size_t colon = line.find(':');
        if (equalsIgnoringCase(line.substr(0, colon), name))
            values.push_back(line.substr(colon + 1));
    }
    return values;
}

std::string HTTPReplyReader::header(std::string_view name) const {
    const auto values = headerValues(name);
    return values.empty() ? std::string() : std::string(values.front());
}

void HTTPReplyReader::takeLine(std::string_view line) {
    switch (m_part) {
    case Part::StatusLine:
        takeStatusLine(line);
        break;
    case Part::InterimHeaders:
        // An interim reply's headers say nothing about the final one.
        if (line.empty())
            m_part = Part::StatusLine;
        break;
    case Part::Headers:
        takeHeaderLine(line);
        break;
    case Part::ChunkSize:
        takeChunkSize(line);
        break;
    case Part::ChunkEnd:
        // Each chunk's data must be followed by an empty line.
        if (!line.empty())
            fail(Fault::Malformed);
        else
            m_part = Part::ChunkSize;
        break;
    case Part::Trailers:
        // Trailer lines are read but not kept.
        if (line.empty())
            complete();
        break;
    case Part::Body:
    case Part::ChunkData:
        break;
    }
}

// "HTTP/1.x NNN reason"
void HTTPReplyReader::takeStatusLine(std::string_view line) {
    // Accepts "HTTP/1.1 200 OK" (line[12] is a space) and "HTTP/1.1 204" (exactly 12 characters);
    // "HTTP/1.1 200OK" fails.
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || !isDigit(line[7]) || line[8] != ' ' ||
        !isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11]) || (line.size() > 12 && line[12] != ' ')) {
        fail(Fault::Malformed);
        return;
    }
    const int status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    if (status < 100) {
        fail(Fault::Malformed);
    } else if (status == 101) {
        fail(Fault::Unsupported);
    } else if (status < 200) {
        m_part = Part::InterimHeaders;
    } else {
        m_status = status;
        m_part = Part::Headers;
    }
}

void HTTPReplyReader::takeHeaderLine(std::string_view line) {
    if (line.empty()) {
        headersDone();
        return;
    }
    const size_t colon = line.find(':');
    // A folded line (one that starts with a blank) is refused with the rest.
    if (colon == std::string_view::npos || !isHeaderName(line.substr(0, colon))) {
        fail(Fault::Malformed);
        return;
    }
    // The name is kept as sent; matching ignores letter case later.
    m_headers.append(line.substr(0, colon));
    m_headers += ':';
    m_headers.append(trimmed(line.substr(colon + 1)));
    m_headers += '\n';
}

void HTTPReplyReader::headersDone() {
    // Requests never ask for a compressed reply, and nothing here could decode one.
    const std::string coding = header("Content-Encoding");
    // Only the first Content-Encoding header is looked at.
    if (!coding.empty() && !equalsIgnoringCase(coding, "identity")) {
        fail(Fault::Unsupported);
        return;
    }
    const std::string transfer = header("Transfer-Encoding");
    // Transfer-Encoding wins over Content-Length, and only a first value of exactly "chunked"
    // (letter case ignored) is accepted.
    if (!transfer.empty()) {
        if (!equalsIgnoringCase(transfer, "chunked"))
            fail(Fault::Unsupported);
        else
            m_part = Part::ChunkSize;
        return;
    }
    // These replies carry no body, whatever length they announce.
    if (m_status == 204 || m_status == 304) {
        complete();
        return;
    }
    // Every Content-Length line, and every value of a list, must say the same.
    bool found = false;
    uint64_t length = 0;
    for (std::string_view values : headerValues("Content-Length")) {
        while (true) {
            const size_t comma = values.find(',');
            uint64_t v = 0;
            // "10, 10" gives length 10, while "10, 12" or "10," (an empty item) fails.
            if (!parseLength(trimmed(values.substr(0, comma)), v) || (found && v != length)) {
                fail(Fault::Malformed);
                return;
            }
            found = true;
            length = v;
            if (comma == std::string_view::npos)
                break;
            values.remove_prefix(comma + 1);
        }
    }
    if (!found) {
        fail(Fault::NoEnd);
    } else if (length > m_cap - m_read) {
        fail(Fault::TooLarge);
    } else if (length == 0) {
        complete();
    } else {
        m_left = length;
        m_part = Part::Body;
    }
}

// Hexadecimal digits, then perhaps ";extensions".
void HTTPReplyReader::takeChunkSize(std::string_view line) {
    // Without a ';', find returns npos and the whole line is taken. Fifteen hex digits are at most
    // 60 bits, so size cannot overflow.
    const std::string_view digits = trimmed(line.substr(0, line.find(';')));
    if (digits.empty() || digits.size() > 15) {
        fail(Fault::Malformed);
        return;
    }
    uint64_t size = 0;
    for (char c : digits) {
        // A negative result from HexDigit rejects any character that is not a hexadecimal digit.
        const int v = HexDigit(c);
        if (v < 0) {
            fail(Fault::Malformed);
            return;
        }
        size = size * 16 + uint64_t(v);
    }
    // A zero-size chunk is the last one; trailers follow.
    if (size == 0) {
        m_part = Part::Trailers;
    } else if (size > m_cap - m_read) {
        fail(Fault::TooLarge);
    } else {
        m_left = size;
        m_part = Part::ChunkData;
    }
}

void HTTPReplyReader::fail(Fault f) {
    m_state = State::Failed;
    m_fault = f;
    // The body and the partial line are freed; the status and headers stay as read.
    m_body.clear();
    m_body.shrink_to_fit();
    m_line.clear();
    m_line.shrink_to_fit();
}

void HTTPReplyReader::complete() { m_state = State::Complete; }
