#include "platform/Text.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

// One decoded character: its code point and where its bytes lie in the text.
struct CodePoint {
    uint32_t value;
    size_t offset;
    size_t size;
};

// The character at byte `i` of UTF-8 text, read leniently: a byte that does not start a valid
// sequence counts as one character of its own value, so every byte of any text belongs to exactly
// one character.
CodePoint decodeAt(const unsigned char* p, size_t n, size_t i) {
    unsigned char c = p[i];
    size_t len = 1;
    uint32_t cp = c;
    uint32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    }
    bool ok = len == 1 || i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
            ok = false;
        else
            cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (ok && len > 1 && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
        ok = false;
    if (!ok) {
        len = 1;
        cp = c;
    }
    return {cp, i, len};
}

std::vector<CodePoint> decode(const std::string& s) {
    std::vector<CodePoint> out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size(); i += out.back().size)
        out.push_back(decodeAt(p, s.size(), i));
    return out;
}

// A vowel without its acute accent or diaeresis, in its own case; any other character as it is.
uint32_t withoutAccent(uint32_t c) {
    switch (c) {
    case 0xC1:
    case 0xC4:
        return 'A';
    case 0xC9:
    case 0xCB:
        return 'E';
    case 0xCD:
    case 0xCF:
        return 'I';
    case 0xD3:
    case 0xD6:
        return 'O';
    case 0xDA:
    case 0xDC:
        return 'U';
    case 0xE1:
    case 0xE4:
        return 'a';
    case 0xE9:
    case 0xEB:
        return 'e';
    case 0xED:
    case 0xEF:
        return 'i';
    case 0xF3:
    case 0xF6:
        return 'o';
    case 0xFA:
    case 0xFC:
        return 'u';
    default:
        return c;
    }
}

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// How many bytes at the text's start are ASCII.
size_t asciiPrefix(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

bool isAscii(std::string_view s) { return asciiPrefix(s) == s.size(); }

// What the search's folding makes of one composed, case-mapped character.
uint32_t searchFolded(uint32_t c, SearchFolding folding) {
    if (folding == SearchFolding::None)
        return c;
    if (c < 0x80 ? isBlank(static_cast<unsigned char>(c)) : QChar::isSpace(char32_t(c)))
        return ' ';
    return folding == SearchFolding::BlanksAndAccents ? withoutAccent(c) : c;
}

// Simple case folding keeps one code point per code point, so positions stay comparable.
std::vector<uint32_t> folded(const std::vector<CodePoint>& cps, SearchFolding folding = SearchFolding::None) {
    std::vector<uint32_t> out;
    out.reserve(cps.size());
    for (const auto& cp : cps)
        out.push_back(searchFolded(QChar::toCaseFolded(char32_t(cp.value)), folding));
    return out;
}

// Character index of the first case-insensitive match of `find` at or after character `from`;
// -1 when absent.
long findFolded(const std::vector<uint32_t>& src, const std::vector<uint32_t>& find, size_t from) {
    if (find.empty() || find.size() > src.size())
        return -1;
    auto it = std::search(src.begin() + long(std::min(from, src.size())), src.end(), find.begin(), find.end());
    return it == src.end() ? -1 : long(it - src.begin());
}

QString toQ(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string fromQ(const QString& s) { return s.toUtf8().toStdString(); }

// Where the text's white space ends at the front and begins at the back, in bytes: Unicode's blanks
// (separators, tabs, line ends, U+0085), which text pasted from elsewhere brings in.
size_t blanksAtFront(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        if (isBlank(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        if (static_cast<unsigned char>(s[i]) < 0x80)
            break;
        const CodePoint cp = decodeAt(reinterpret_cast<const unsigned char*>(s.data()), s.size(), i);
        if (!QChar::isSpace(char32_t(cp.value)))
            break;
        i += cp.size;
    }
    return i;
}

size_t blanksAtBack(const std::string& s) {
    size_t n = s.size();
    while (n > 0) {
        if (isBlank(static_cast<unsigned char>(s[n - 1]))) {
            --n;
            continue;
        }
        if (static_cast<unsigned char>(s[n - 1]) < 0x80)
            break;
        // The start of the last character: at most three continuation bytes back, read up to `n`.
        size_t start = n - 1;
        while (start > 0 && n - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
            --start;
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        CodePoint last = decodeAt(p, n, start);
        while (last.offset + last.size < n)
            last = decodeAt(p, n, last.offset + last.size);
        if (!QChar::isSpace(char32_t(last.value)))
            break;
        n = last.offset;
    }
    return s.size() - n;
}

// Characters below U+0300 are their own composed form; only text beyond needs the toolkit.
bool plainlyComposed(const std::vector<CodePoint>& cps) {
    return std::all_of(cps.begin(), cps.end(), [](const CodePoint& c) { return c.value < 0x300; });
}

QString fromCodePoints(const std::vector<CodePoint>& cps, size_t from, size_t to) {
    std::u32string units;
    units.reserve(to - from);
    for (size_t k = from; k < to; ++k)
        units.push_back(char32_t(cps[k].value));
    return QString::fromUcs4(units.data(), qsizetype(units.size()));
}

// A character that composition may join to the one before although it starts a cluster: the
// Hangul vowels and final consonants.
bool joinsBackwards(uint32_t c) { return (c >= 0x1161 && c <= 0x1175) || (c >= 0x11A8 && c <= 0x11C2); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at `i` (sign, digits, decimal part, exponent); 0 when none.
size_t scanNumber(const std::string& s, size_t i) {
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1;
        size_t fraction = 0;
        while (j < s.size() && isDigit(s[j])) {
            ++j;
            ++fraction;
        }
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        size_t expDigits = 0;
        while (j < s.size() && isDigit(s[j])) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    return i - start;
}

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string ReplaceAll(const std::string& source, const std::string& find, const std::string& replacement) {
    if (find.empty() || source.empty())
        return source;
    auto src = decode(source);
    auto srcFolded = folded(src);
    auto what = folded(decode(find));
    std::string out;
    out.reserve(source.size());
    size_t copied = 0; // byte offset up to which the source is already in `out`
    size_t from = 0;   // character index where the search goes on
    for (;;) {
        long at = findFolded(srcFolded, what, from);
        if (at < 0)
            break;
        out.append(source, copied, src[size_t(at)].offset - copied);
        out += replacement;
        const CodePoint& last = src[size_t(at) + what.size() - 1];
        copied = last.offset + last.size;
        from = size_t(at) + what.size();
    }
    out.append(source, copied, std::string::npos);
    return out;
}

std::string ReplaceAllB(const std::string& source, const std::string& find, const std::string& replacement) {
    if (find.empty())
        return source;
    std::string out;
    out.reserve(source.size());
    size_t pos = 0;
    for (;;) {
        size_t at = source.find(find, pos);
        if (at == std::string::npos)
            break;
        out.append(source, pos, at - pos);
        out += replacement;
        pos = at + find.size();
    }
    out.append(source, pos, std::string::npos);
    return out;
}

std::string LTrim(const std::string& s) { return s.substr(blanksAtFront(s)); }

std::string RTrim(const std::string& s) { return s.substr(0, s.size() - blanksAtBack(s)); }

std::string Trim(const std::string& s) { return LTrim(RTrim(s)); }

std::string Str(int64_t value) { return std::to_string(value); }

// Whole numbers below 1e15 are written without a decimal part; anything else with up to seven
// significant digits, switching to an exponent for very large or small magnitudes ("%.7g").
std::string Str(double value) {
    char buf[64];
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", value);
        std::string s = buf;
        return s == "-0" ? "0" : s;
    }
    std::snprintf(buf, sizeof buf, "%.7g", value);
    return buf;
}

// Reads the number at the start of the text, ignoring leading blanks; "&h", "&o" and "&b" give
// hexadecimal, octal and binary integers. Anything that is not a number there gives 0.
double Val(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && isBlank(static_cast<unsigned char>(s[i])))
        ++i;
    if (i + 1 < s.size() && s[i] == '&') {
        char kind = char(s[i + 1] | 0x20);
        int base = kind == 'h' ? 16 : kind == 'o' ? 8 : kind == 'b' ? 2 : 0;
        if (base != 0) {
            uint64_t v = 0;
            auto r = std::from_chars(s.data() + i + 2, s.data() + s.size(), v, base);
            return r.ec == std::errc() ? double(v) : 0.0;
        }
    }
    size_t len = scanNumber(s, i);
    if (len == 0)
        return 0.0;
    std::string number = s.substr(i, len);
    if (number[0] == '+')
        number.erase(0, 1);
    double v = 0.0;
    auto r = std::from_chars(number.data(), number.data() + number.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return number[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return r.ec == std::errc() ? v : 0.0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Hex(uint64_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%" PRIX64, value);
    return buf;
}

std::string ReadableText(const std::string& bytes) {
    // Windows-1252 from 0x80 to 0x9F; 0 where it has no character. From 0xA0 it is Latin-1.
    static constexpr uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size());
    for (const CodePoint& cp : decode(bytes)) {
        const unsigned char byte = static_cast<unsigned char>(bytes[cp.offset]);
        if (cp.size > 1 || byte < 0x80) {
            out.append(bytes, cp.offset, cp.size);
        } else if (byte >= 0xA0) {
            out += Chr(byte);
        } else {
            const uint16_t mapped = kHigh[byte - 0x80];
            out += Chr(mapped ? mapped : 0xFFFD);
        }
    }
    return out;
}

std::string Chr(uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            return {};
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

uint32_t Asc(const std::string& s) {
    if (s.empty())
        return 0;
    return decodeAt(reinterpret_cast<const unsigned char*>(s.data()), s.size(), 0).value;
}

int Len(const std::string& s) { return int(decode(s).size()); }

std::string Mid(const std::string& s, int start, int length) {
    if (start < 1)
        start = 1;
    auto cps = decode(s);
    size_t first = size_t(start - 1);
    if (first >= cps.size() || length == 0)
        return {};
    size_t end = length < 0 ? cps.size() : std::min(cps.size(), first + size_t(length));
    size_t from = cps[first].offset;
    size_t to = end == cps.size() ? s.size() : cps[end].offset;
    return s.substr(from, to - from);
}

std::string Left(const std::string& s, int count) {
    if (count <= 0)
        return {};
    return Mid(s, 1, count);
}

std::string Right(const std::string& s, int count) {
    if (count <= 0)
        return {};
    int len = Len(s);
    if (count >= len)
        return s;
    return Mid(s, len - count + 1);
}

FoldedText::FoldedText(const std::string& text, SearchFolding folding) {
    const auto cps = decode(text);
    auto keepAsItIs = [&] {
        m_folded = folded(cps, folding);
        m_offsets.clear();
        m_offsets.reserve(cps.size() + 1);
        for (const auto& cp : cps)
            m_offsets.push_back(cp.offset);
        m_offsets.push_back(text.size());
    };
    if (plainlyComposed(cps)) {
        keepAsItIs();
        return;
    }
    const QString source = fromCodePoints(cps, 0, cps.size());
    const QString whole = source.normalized(QString::NormalizationForm_C);
    if (whole == source) {
        keepAsItIs();
        return;
    }
    // Composed cluster by cluster (a character that starts one and the marks that follow it), so
    // that each composed character still knows where its bytes lie: the first of a cluster at the
    // cluster's start, any further one at its end, so that no cut falls inside a cluster.
    QString joined;
    size_t start = 0;
    for (size_t k = 1; k <= cps.size(); ++k) {
        if (k < cps.size() && (QChar::combiningClass(char32_t(cps[k].value)) != 0 || joinsBackwards(cps[k].value)))
            continue;
        const QString cluster = fromCodePoints(cps, start, k).normalized(QString::NormalizationForm_C);
        joined += cluster;
        const size_t end = cps[k - 1].offset + cps[k - 1].size;
        bool first = true;
        for (const char32_t c : cluster.toUcs4()) {
            m_folded.push_back(searchFolded(QChar::toCaseFolded(c), folding));
            m_offsets.push_back(first ? cps[start].offset : end);
            first = false;
        }
        start = k;
    }
    m_offsets.push_back(text.size());
    // Scripts whose clusters compose across their starts are searched as they are written.
    if (joined != whole)
        keepAsItIs();
}

size_t FoldedText::find(const FoldedText& what, size_t from) const {
    const long at = findFolded(m_folded, what.m_folded, from);
    return at < 0 ? npos : size_t(at);
}

int InStr(int start, const std::string& source, const std::string& find) {
    if (start < 1)
        start = 1;
    const auto cps = decode(source);
    if (find.empty())
        return size_t(start) <= cps.size() ? start : 0;
    if (size_t(start) > cps.size())
        return 0;
    // The search runs over the composed text; positions in and out count the source's characters.
    const FoldedText src(source);
    const size_t fromByte = cps[size_t(start - 1)].offset;
    size_t from = 0;
    while (from < src.length() && src.byteOffset(from) < fromByte)
        ++from;
    const size_t at = src.find(FoldedText(find), from);
    if (at == FoldedText::npos)
        return 0;
    const size_t atByte = src.byteOffset(at);
    const auto found = std::lower_bound(cps.begin(), cps.end(), atByte,
                                        [](const CodePoint& c, size_t byte) { return c.offset < byte; });
    return int(found - cps.begin()) + 1;
}

int InStr(const std::string& source, const std::string& find) { return InStr(1, source, find); }

std::string ComposeNFC(const std::string& s) {
    return isAscii(s) ? s : fromQ(toQ(s).normalized(QString::NormalizationForm_C));
}

// Composed before and after: a mapping may give a letter and a combining mark (the upper case of
// "ǰ" is "J" and a caron), and a decomposed letter maps as its composed form does.
std::string Uppercase(const std::string& s) {
    return fromQ(toQ(s).normalized(QString::NormalizationForm_C).toUpper().normalized(QString::NormalizationForm_C));
}
std::string Lowercase(const std::string& s) {
    return fromQ(toQ(s).normalized(QString::NormalizationForm_C).toLower().normalized(QString::NormalizationForm_C));
}

namespace {
// A character whose upper case is one character and that composition leaves alone, so that it can
// be upper-cased by itself: below the combining marks (but for the three whose upper case is two
// characters: "ß", "ŉ", "ǰ"), the general punctuation and every blank (but for the two quads, which
// composition turns into the spaces they equal).
bool upperCasedAlone(uint32_t c) {
    if (c < 0x300)
        return c != 0xDF && c != 0x149 && c != 0x1F0;
    if (c == 0x2000 || c == 0x2001)
        return false;
    return (c >= 0x2000 && c <= 0x206F) || QChar::isSpace(char32_t(c));
}

char asciiSearchForm(char c, SearchFolding folding) {
    if (c >= 'a' && c <= 'z')
        return char(c - 'a' + 'A');
    return isBlank(static_cast<unsigned char>(c)) && folding != SearchFolding::None ? ' ' : c;
}

void appendFolded(std::string& out, uint32_t c, SearchFolding folding) {
    c = searchFolded(c, folding);
    if (c < 0x80)
        out += char(c);
    else
        out += Chr(c);
}
} // namespace

// Text is searched row by row, so the common case (ASCII and the Latin letters) is upper-cased here
// one character at a time; anything else goes through the toolkit's Uppercase as a whole.
void SearchFormInto(std::string_view s, SearchFolding folding, std::string& out) {
    // The ASCII start of the text (nearly every row is ASCII throughout) is copied and changed in place.
    size_t i = asciiPrefix(s);
    out.assign(s.data(), i);
    for (char& c : out)
        c = asciiSearchForm(c, folding);
    while (i < s.size()) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte < 0x80) {
            out += asciiSearchForm(char(byte), folding);
            ++i;
            continue;
        }
        // A byte that starts no character goes to the toolkit too, which reads it as it reads it
        // everywhere.
        const CodePoint cp = decodeAt(reinterpret_cast<const unsigned char*>(s.data()), s.size(), i);
        if (cp.size == 1 || !upperCasedAlone(cp.value)) {
            out.clear();
            for (const CodePoint& c : decode(Uppercase(std::string(s))))
                appendFolded(out, c.value, folding);
            return;
        }
        appendFolded(out, QChar::toUpper(char32_t(cp.value)), folding);
        i += cp.size;
    }
}

SearchFolding SearchFoldingFor(const std::string& language) {
    return language == "es" ? SearchFolding::BlanksAndAccents : SearchFolding::Blanks;
}

std::string SearchForm(const std::string& s, SearchFolding folding) {
    std::string out;
    SearchFormInto(s, folding, out);
    return out;
}

// An empty delimiter gives each character as one element.
std::vector<std::string> Split(const std::string& s, const std::string& delimiter) {
    std::vector<std::string> parts;
    if (delimiter.empty()) {
        if (s.empty())
            return {std::string()};
        for (const auto& cp : decode(s))
            parts.push_back(s.substr(cp.offset, cp.size));
        return parts;
    }
    size_t pos = 0;
    for (;;) {
        size_t at = s.find(delimiter, pos);
        if (at == std::string::npos)
            break;
        parts.push_back(s.substr(pos, at - pos));
        pos = at + delimiter.size();
    }
    parts.push_back(s.substr(pos));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, const std::string& delimiter) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += delimiter;
        out += parts[i];
    }
    return out;
}

int CompareText(const std::string& a, const std::string& b) {
    int r = QString::compare(toQ(a), toQ(b), Qt::CaseInsensitive);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

bool EqualsText(const std::string& a, const std::string& b) {
    // ASCII on both sides (column names, keys) folds letter by letter, without the toolkit.
    if (isAscii(a) && isAscii(b))
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
            return lower(x) == lower(y);
        });
    return CompareText(a, b) == 0;
}

// Blanks, a sign, digits with an optional decimal part, an optional exponent, blanks; nothing else.
bool IsNumeric(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && isBlank(static_cast<unsigned char>(s[i])))
        ++i;
    size_t len = scanNumber(s, i);
    if (len == 0)
        return false;
    i += len;
    while (i < s.size() && isBlank(static_cast<unsigned char>(s[i])))
        ++i;
    return i == s.size();
}

// The program writes "\n" wherever it writes a line end of its own.
const std::string& EndOfLine() {
    static const std::string eol = "\n";
    return eol;
}

std::string EncodeBase64(const std::string& bytes, int lineWidth) {
    std::string flat;
    flat.reserve((bytes.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        flat += kBase64Alphabet[(v >> 18) & 63];
        flat += kBase64Alphabet[(v >> 12) & 63];
        flat += kBase64Alphabet[(v >> 6) & 63];
        flat += kBase64Alphabet[v & 63];
    }
    if (n - i == 1) {
        uint32_t v = uint32_t(p[i]) << 16;
        flat += kBase64Alphabet[(v >> 18) & 63];
        flat += kBase64Alphabet[(v >> 12) & 63];
        flat += "==";
    } else if (n - i == 2) {
        uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
        flat += kBase64Alphabet[(v >> 18) & 63];
        flat += kBase64Alphabet[(v >> 12) & 63];
        flat += kBase64Alphabet[(v >> 6) & 63];
        flat += '=';
    }
    if (lineWidth <= 0 || flat.size() <= size_t(lineWidth))
        return flat;
    std::string out;
    out.reserve(flat.size() + flat.size() / size_t(lineWidth) * 2);
    for (size_t at = 0; at < flat.size(); at += size_t(lineWidth)) {
        if (at > 0)
            out += "\r\n";
        out.append(flat, at, size_t(lineWidth));
    }
    return out;
}

// Decoding ends at the first padding character: what follows it is not part of the data.
std::string DecodeBase64(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : text) {
        if (c == '=')
            break;
        int v = base64Value(c);
        if (v < 0)
            continue;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return out;
}

std::string EncodeURLComponent(const std::string& text, const std::string& keep) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || (c < 0x80 && keep.find(ch) != std::string::npos)) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}
