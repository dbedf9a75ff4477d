// The framework's text functions. Text is UTF-8 in std::string; positions and lengths count
// characters (code points), 1-based as the framework counts them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Replaces every occurrence of `find`, found from the start without overlapping and without regard
// to letter case; the inserted text is not searched again.
std::string ReplaceAll(const std::string& source, const std::string& find, const std::string& replacement);
// The same with letter case respected.
std::string ReplaceAllB(const std::string& source, const std::string& find, const std::string& replacement);
// White space at both ends: every Unicode blank (no-break space and the other space separators,
// tabs, line and paragraph breaks), as text pasted from pages and documents brings it.
std::string Trim(const std::string& s);
std::string LTrim(const std::string& s);
std::string RTrim(const std::string& s);
// The text in Unicode's composed normal form (NFC): "e" followed by a combining acute accent becomes
// "é", so that text typed, pasted or stored either way compares alike.
std::string ComposeNFC(const std::string& s);
std::string Str(int64_t value);
std::string Str(double value);
// The number at the start of the text (leading blanks skipped), 0 when there is none.
double Val(const std::string& s);
// Upper-case hexadecimal, no leading zeros.
std::string Hex(uint64_t value);
// The value of one hexadecimal digit of either case; -1 for any other character.
int HexDigit(char c);
std::string Chr(uint32_t codePoint);
uint32_t Asc(const std::string& s); // code point of the first character, 0 for empty text
int Len(const std::string& s);
std::string Mid(const std::string& s, int start, int length = -1);
std::string Left(const std::string& s, int count);
std::string Right(const std::string& s, int count);
// 1-based character position of `find` in `source` from `start`, letter case and the composition of
// accented letters ignored; 0 when absent.
int InStr(int start, const std::string& source, const std::string& find);
int InStr(const std::string& source, const std::string& find);
// How a search compares text beyond letter case and the composition of accented letters.
enum class SearchFolding {
    // Characters as they are: InStr's rule.
    None,
    // Every Unicode blank (no-break space, tab, the other space separators) as a plain space.
    Blanks,
    // Blanks too, and a vowel with or without its acute accent or diaeresis alike ("o" finds "ó",
    // "u" finds "ü"), as Spanish readers type; "ñ" stays a letter of its own.
    BlanksAndAccents,
};

// How text in a language is searched, the language named as a locale ("es", "en"; any other, or
// none, as English): Spanish readers type without accents, so Spanish takes BlanksAndAccents, every
// other language Blanks.
SearchFolding SearchFoldingFor(const std::string& language);

// The form in which the search compares text: composed (NFC), upper-cased with full Unicode case
// mapping, then folded as `folding` says. Equal forms match.
std::string SearchForm(const std::string& s, SearchFolding folding);
// The same into `out`, whose storage is used again: for text folded row after row.
void SearchFormInto(std::string_view s, SearchFolding folding, std::string& out);

// A text decoded, composed (NFC) and case-folded once, for many searches in it by InStr's rule (a run
// of text that is searched again after every match would otherwise be folded again each time), and
// further by `folding`. Positions count the composed characters from 0; a character that a
// composition made of several (an "e" and its accent) is found or cut only whole.
class FoldedText {
public:
    explicit FoldedText(const std::string& text, SearchFolding folding = SearchFolding::None);
    size_t length() const { return m_folded.size(); }
    // Where character `index` starts in the text; the text's size for index length().
    size_t byteOffset(size_t index) const { return m_offsets[index]; }
    // The first match of `what` at or after character `from`, letter case ignored; npos when absent
    // (and for an empty `what`).
    size_t find(const FoldedText& what, size_t from = 0) const;

    static constexpr size_t npos = size_t(-1);

private:
    std::vector<uint32_t> m_folded;
    std::vector<size_t> m_offsets;
};

// Full Unicode case mapping; the result is composed (NFC) whatever the text's own form.
std::string Uppercase(const std::string& s);
std::string Lowercase(const std::string& s);
// Split at every occurrence of the delimiter (default a single blank); empty text gives one element.
std::vector<std::string> Split(const std::string& s, const std::string& delimiter = " ");
std::string Join(const std::vector<std::string>& parts, const std::string& delimiter = " ");
// Case-insensitive comparison: <0, 0, >0.
int CompareText(const std::string& a, const std::string& b);
bool EqualsText(const std::string& a, const std::string& b);
bool IsNumeric(const std::string& s);
// Stored bytes as text to show: UTF-8 as it is, and every byte that belongs to no UTF-8 character read
// as Windows-1252, the encoding older versions wrote (a byte that has no character there shows as a
// replacement character). Valid UTF-8 comes back unchanged.
std::string ReadableText(const std::string& bytes);
// The one line ending the program writes.
const std::string& EndOfLine();

// RFC 3986 percent-encoding: every byte outside the unreserved set (letters, digits, "-", ".", "_",
// "~") and the ASCII characters of `keep` becomes %XX in upper-case hexadecimal.
std::string EncodeURLComponent(const std::string& text, const std::string& keep = {});

// Base64. Encoding with a line width > 0 breaks lines with CR LF; decoding skips every character
// outside the Base64 alphabet.
std::string EncodeBase64(const std::string& bytes, int lineWidth = 76);
std::string DecodeBase64(const std::string& text);
