#include "mainwindow/PrintText.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "content/DescriptionPage.h"
#include "platform/Text.h"

namespace PrintText {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlnum(char c) { return isAlpha(c) || (c >= '0' && c <= '9'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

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
        const int digit = HexDigit(name[i]);
        if (digit < 0 || digit >= (hex ? 16 : 10))
            return false;
        cp = cp * (hex ? 16 : 10) + uint32_t(digit);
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
            // Tags are read as the page reads them; a "<" that starts none is text ("a < b").
            const size_t end = DescriptionPage::tagEnd(html, i);
            if (end == std::string::npos) {
                out.text("<");
                ++i;
                continue;
            }
            const bool closing = html[i + 1] == '/';
            std::string name;
            for (size_t k = i + (closing ? 2 : 1); k < end && isAlnum(html[k]); ++k)
                name += lower(html[k]);
            i = end;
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

namespace {
// Where the UTF-8 character after the one at `i` starts.
size_t nextChar(const std::string& s, size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

bool breaksAfter(char c) { return c == '/' || c == '-' || c == '?' || c == '&'; }

std::vector<std::string> paragraphsOf(const std::string& text) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out.emplace_back();
        } else {
            out.back() += text[i];
        }
    }
    return out;
}

class LineLayout {
public:
    LineLayout(double width, double tabStop, const std::function<double(const std::string&)>& measure)
        : m_width(width), m_tabStop(tabStop), m_measure(measure), m_blank(std::max(0.5, measure(" "))) {}

    void paragraph(const std::string& p) {
        std::string line, gap;
        bool hasWord = false;
        size_t i = 0;
        while (i < p.size()) {
            if (p[i] == ' ' || p[i] == '\t') {
                gap += p[i++];
                continue;
            }
            const size_t start = i;
            while (i < p.size() && p[i] != ' ' && p[i] != '\t')
                ++i;
            const std::string word = p.substr(start, i - start);
            const std::string candidate = blanks(line, gap) + word;
            gap.clear();
            if (hasWord && fits(candidate)) {
                line = candidate;
                continue;
            }
            if (hasWord) {
                m_lines.push_back(line);
                line = place("", word);
            } else {
                // The paragraph's first word, after its indent.
                line = place(candidate.substr(0, candidate.size() - word.size()), word);
            }
            hasWord = true;
        }
        m_lines.push_back(hasWord ? line : blanks(line, gap));
    }
    std::vector<std::string> take() { return std::move(m_lines); }

private:
    bool fits(const std::string& line) const { return m_measure(line) <= m_width; }

    // `line` followed by the blanks of `gap`, each tab reaching the next tab stop.
    std::string blanks(std::string line, const std::string& gap) const {
        for (const char c : gap) {
            if (c == ' ') {
                line += ' ';
                continue;
            }
            const double at = line.empty() ? 0 : m_measure(line);
            const double stop = (std::floor(at / m_tabStop + 1e-6) + 1) * m_tabStop;
            const long count = std::max(1L, std::lround((stop - at) / m_blank));
            line.append(size_t(count), ' ');
        }
        return line;
    }

    // Puts `word` after `prefix` (an indent, or nothing), breaking it over lines while it is too
    // wide; the line it ends on is returned, the lines before it are laid.
    std::string place(std::string prefix, std::string word) {
        while (!fits(prefix + word)) {
            const size_t cut = piece(prefix, word);
            if (cut == 0) {
                // Nothing fits after the indent: the word starts at the margin instead.
                if (!prefix.empty()) {
                    prefix.clear();
                    continue;
                }
                const size_t one = nextChar(word, 0);
                if (one >= word.size())
                    break;
                m_lines.push_back(word.substr(0, one));
                word = word.substr(one);
                continue;
            }
            m_lines.push_back(prefix + word.substr(0, cut));
            prefix.clear();
            word = word.substr(cut);
        }
        return prefix + word;
    }

    // The bytes of `word` that go on the line after `prefix`: the longest start that fits, cut after
    // its last break character when it holds one; 0 when not even one character fits.
    size_t piece(const std::string& prefix, const std::string& word) const {
        std::vector<size_t> ends;
        for (size_t i = 0; i < word.size(); i = nextChar(word, i))
            ends.push_back(nextChar(word, i));
        size_t lo = 0, hi = ends.size(); // the longest fitting start has lo characters
        while (lo < hi) {
            const size_t mid = (lo + hi + 1) / 2;
            if (fits(prefix + word.substr(0, ends[mid - 1])))
                lo = mid;
            else
                hi = mid - 1;
        }
        if (lo == 0)
            return 0;
        const size_t cut = ends[lo - 1];
        for (size_t k = cut; k > 0; --k)
            if (breaksAfter(word[k - 1]))
                return k;
        return cut;
    }

    double m_width, m_tabStop;
    const std::function<double(const std::string&)>& m_measure;
    double m_blank;
    std::vector<std::string> m_lines;
};
} // namespace

std::vector<std::string> layLines(const std::string& text, double width, double tabStop,
                                  const std::function<double(const std::string&)>& measure) {
    LineLayout layout(width, tabStop, measure);
    for (const auto& p : paragraphsOf(text))
        layout.paragraph(p);
    return layout.take();
}

} // namespace PrintText
