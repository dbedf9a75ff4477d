#include "mainwindow/PrintText.h"

#include <cstdint>
#include <vector>

#include "platform/Text.h"

namespace PrintText {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAlnum(char c) {
    return isAlpha(c) || (c >= '0' && c <= '9');
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The text of the entity that starts at html[at] ('&'), and its length; nothing when it is none of
// the entities we decode.
bool decodeEntity(const std::string& html, size_t at, std::string& text, size_t& length) {
    const size_t semi = html.find(';', at + 1);
    if (semi == std::string::npos || semi - at > 12)
        return false;
    const std::string name = html.substr(at + 1, semi - at - 1);
    length = semi - at + 1;
    static const struct {
        const char* name;
        const char* text;
    } kNamed[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    for (const auto& e : kNamed) {
        if (name == e.name) {
            text = e.text;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#')
        return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const size_t first = hex ? 2 : 1;
    if (first >= name.size())
        return false;
    uint32_t cp = 0;
    for (size_t i = first; i < name.size(); ++i) {
        const char c = lower(name[i]);
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else
            return false;
        cp = cp * (hex ? 16 : 10) + digit;
        if (cp > 0x10FFFF)
            return false;
    }
    // No NUL and no lone surrogate halves in the printed text.
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    text = Chr(cp);
    return true;
}

class Builder {
  public:
    void text(const std::string& t) {
        if (m_pendingSpace && !m_out.empty() && m_out.back() != ' ' && m_out.back() != '\n')
            m_out += ' ';
        m_pendingSpace = false;
        m_out += t;
    }
    void space() { m_pendingSpace = true; }
    void lineBreak() {
        while (!m_out.empty() && m_out.back() == ' ')
            m_out.pop_back();
        m_out += '\n';
        m_pendingSpace = false;
    }
    void blockBreak() {
        if (!m_out.empty() && m_out.back() != '\n')
            lineBreak();
    }

    // At most one blank line in a row, none at the start or the end.
    std::string finish() {
        lineBreak();
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t nl = m_out.find('\n'); nl != std::string::npos; nl = m_out.find('\n', start)) {
            lines.push_back(m_out.substr(start, nl - start));
            start = nl + 1;
        }
        std::string result;
        bool blankPending = false;
        for (const auto& line : lines) {
            if (line.empty()) {
                blankPending = !result.empty();
                continue;
            }
            if (!result.empty())
                result += blankPending ? "\n\n" : "\n";
            result += line;
            blankPending = false;
        }
        return result;
    }

  private:
    std::string m_out;
    bool m_pendingSpace = false;
};

} // namespace

std::string plainText(const std::string& html) {
    Builder out;
    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            // A comment is dropped whole.
            if (html.compare(i, 4, "<!--") == 0) {
                const size_t end = html.find("-->", i + 4);
                i = end == std::string::npos ? html.size() : end + 3;
                continue;
            }
            const bool closing = i + 1 < html.size() && html[i + 1] == '/';
            const size_t nameStart = i + (closing ? 2 : 1);
            const size_t gt = html.find('>', i + 1);
            // "<" not followed by a tag name is text, as a browser shows it ("a < b").
            if (gt == std::string::npos || nameStart >= html.size() ||
                !(isAlpha(html[nameStart]) || html[nameStart] == '!')) {
                out.text("<");
                ++i;
                continue;
            }
            std::string name;
            for (size_t k = nameStart; k < gt && isAlnum(html[k]); ++k)
                name += lower(html[k]);
            i = gt + 1;
            // What a style or script element holds is no text of the page.
            if (!closing && (name == "style" || name == "script")) {
                const std::string endTag = "</" + name;
                size_t k = i;
                for (; k + endTag.size() <= html.size(); ++k) {
                    bool match = true;
                    for (size_t m = 0; m < endTag.size() && match; ++m)
                        match = lower(html[k + m]) == endTag[m];
                    if (match)
                        break;
                }
                const size_t endGt = html.find('>', k);
                i = endGt == std::string::npos ? html.size() : endGt + 1;
                continue;
            }
            const bool heading = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
            const bool block = name == "p" || name == "div" || name == "tr" || heading;
            if (name == "br") {
                out.lineBreak();
            } else if (name == "li" && !closing) {
                out.blockBreak();
                out.text("\xE2\x80\xA2 ");
            } else if (closing && (block || name == "li")) {
                out.lineBreak();
            } else if (block || name == "ul" || name == "ol" || name == "table") {
                // A block that opens (or a list that ends) mid-line starts a line of its own, as
                // in the page; it adds no blank line.
                out.blockBreak();
            } else if (name == "td" || name == "th") {
                out.space();
            }
            // Any other tag is dropped.
            continue;
        }
        if (c == '&') {
            std::string decoded;
            size_t length = 0;
            if (decodeEntity(html, i, decoded, length)) {
                out.text(decoded);
                i += length;
                continue;
            }
            out.text("&");
            ++i;
            continue;
        }
        if (isSpace(c)) {
            out.space();
            ++i;
            continue;
        }
        // One UTF-8 sequence at a time, so a multi-byte character is never split.
        size_t n = 1;
        while (i + n < html.size() && (static_cast<unsigned char>(html[i + n]) & 0xC0) == 0x80)
            ++n;
        out.text(html.substr(i, n));
        i += n;
    }
    return out.finish();
}

std::string plainHeading(const std::string& heading) {
    for (const char* marker : {"<h2>", "<h3>"}) {
        if (heading.rfind(marker, 0) == 0)
            return marker + plainText(heading.substr(4));
    }
    return plainText(heading);
}

} // namespace PrintText
