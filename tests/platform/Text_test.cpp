/*
 * Tests for the UTF-8 text helpers: replacing, trimming, composing, case and search folding,
 * splitting, counting and slicing by code point, number reading and writing, Base64, URL encoding
 * and the readable-text fallback. InStr, Mid, Left and Right use 1-based character positions, and
 * InStr gives 0 for no match. FoldedText::find gives 0-based positions in folded characters or
 * npos. byteOffset maps a folded position back to a byte offset in the original text.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"

#include <cmath>

namespace {
// Each case holds the source, the text to find, its replacement and the expected result.
struct ReplaceCase {
    std::string source, find, replacement, expected;
};
} // namespace

// Case is ignored when matching. The search goes on after each inserted replacement and matches
// never overlap: "aaa" with "aa" to "x" replaces the first two letters and leaves "xa".
TEST(Text, ReplaceAllIgnoresCaseAndDoesNotRescan) {
    const std::vector<ReplaceCase> cases = {
        {"aaa", "a", "aa", "aaaaaa"}, // inserted text is not searched again
        {"aaaa", "aa", "x", "xx"},    // from the start, no overlap: two replacements
        {"aaa", "aa", "x", "xa"},
        {"Hello HELLO hello", "hello", "bye", "bye bye bye"},
        {"ÑANDÚ ñandú", "ñandú", "x", "x x"},      // Latin letters beyond ASCII
        {"It's Bob's", "'", "''", "It''s Bob''s"}, // quote doubling
        {"abc", "", "x", "abc"},                   // empty find: unchanged
        {"", "a", "x", ""},
        {"abc", "abcd", "x", "abc"},
        {"a.b.c", ".", "", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.source, c.find, c.replacement), c.expected) << c.source << " / " << c.find;
}

TEST(Text, ReplaceAllBRespectsCase) {
    // ReplaceAllB compares bytes as they are, so "Hello" with a capital H does not match "hello".
    EXPECT_EQ(ReplaceAllB("Hello hello", "hello", "x"), "Hello x");
    EXPECT_EQ(ReplaceAllB("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAllB("abc", "", "x"), "abc");
}

TEST(Text, TrimRemovesBlanksTabsAndLineEnds) {
    // Trim strips both ends, LTrim only the left and RTrim only the right. Blanks between words
    // stay.
    EXPECT_EQ(Trim(" \t\r\n a b \r\n\t "), "a b");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a \n"), "  a");
    EXPECT_EQ(Trim("   "), "");
    // Blanks that pasted text brings: no-break space, the other space separators, the ideographic
    // space, line and paragraph separators. Blanks inside stay; letters beyond ASCII are no blanks.
    const std::string nbsp = "\u00A0", thin = "\u2009", narrow = "\u202F", ideographic = "\u3000", lineSep = "\u2028",
                      paraSep = "\u2029", nel = "\u0085";
    EXPECT_EQ(Trim(nbsp + "estrés" + nbsp), "estrés");
    // Worked case: the thin space, tab and narrow space in front go, as do the ideographic space,
    // the two separators and the next-line character at the end. The no-break space between "a"
    // and "b" stays.
    EXPECT_EQ(Trim(thin + "\t" + narrow + "a" + nbsp + "b" + ideographic + lineSep + paraSep + nel), "a" + nbsp + "b");
    EXPECT_EQ(LTrim(nbsp + "ñ" + nbsp), "ñ" + nbsp);
    EXPECT_EQ(RTrim(nbsp + "ñ" + nbsp), nbsp + "ñ");
    EXPECT_EQ(Trim(nbsp + nbsp), "");
    EXPECT_EQ(Trim("é"), "é");
    // A lone UTF-8 lead byte without its continuation is kept; only a complete blank sequence is
    // removed.
    EXPECT_EQ(RTrim("a\xC2"), "a\xC2"); // a cut sequence is no blank
}

TEST(Text, DecomposedAccentsComposeAndCompareAsTheirComposedLetters) {
    const std::string decomposed = "estre\u0301s", composed = "estrés";
    // The combining acute after "e" composes into one "é".
    EXPECT_EQ(ComposeNFC(decomposed), composed);
    EXPECT_EQ(ComposeNFC("rin\u0303o\u0301n"), "riñón");
    EXPECT_EQ(ComposeNFC("plain"), "plain");
    // After composing, "e" plus its accent counts as a single character.
    EXPECT_EQ(Len(ComposeNFC("e\u0301")), 1);
    // Uppercase and Lowercase give the composed form even when the input is decomposed.
    EXPECT_EQ(Uppercase(decomposed), "ESTRÉS");
    EXPECT_EQ(Lowercase("ESTRE\u0301S"), composed);
    // InStr finds either form in either form, and counts the source's own characters.
    EXPECT_EQ(InStr("el estrés", "ESTRE\u0301S"), 4);
    // The combining accent in the source is its own ninth character, so "crónico" starts at 12,
    // not 11.
    EXPECT_EQ(InStr("el estre\u0301s crónico", "CRÓNICO"), 12);
    // The source's characters are e(1), accent(2), space(3), e(4), accent(5). Starting at 5 lands
    // on the second accent, so no whole "é" remains; starting at 3 finds it at 4.
    EXPECT_EQ(InStr(5, "e\u0301 e\u0301", "é"), 0);
    EXPECT_EQ(InStr(3, "e\u0301 e\u0301", "é"), 4);
    // A composed character is found whole: a plain "e" is no match inside an "é" written in two.
    EXPECT_EQ(InStr("cafe\u0301", "cafe"), 0);
    const std::string note = "Revisar el cora\u0301zon"; // the accent on the "a", written decomposed
    // The folded note holds "corázon" as 7 composed characters. byteOffset(at + 7) ends after the
    // combining accent, so the slice keeps the source's decomposed form.
    const FoldedText folded(note);
    const size_t at = folded.find(FoldedText("CORÁZON"));
    ASSERT_NE(at, FoldedText::npos);
    EXPECT_EQ(note.substr(folded.byteOffset(at), folded.byteOffset(at + 7) - folded.byteOffset(at)), "cora\u0301zon");
}

TEST(Text, SearchFormTakesEveryBlankAsASpaceAndInSpanishVowelsWithoutTheirAccents) {
    using F = SearchFolding;
    struct Case {
        std::string text;
        F folding;
        std::string form;
    };
    // Blanks turns every kind of blank into one plain space and None keeps them. BlanksAndAccents
    // also drops accents from vowels and ü but keeps Ñ. Upper-casing can lengthen text ("ß" to
    // "SS", U+01F0 to "J" plus a combining caron). Guillemets and the dash pass through unchanged.
    const std::vector<Case> cases = {
        {"shen\u00A0men", F::Blanks, "SHEN MEN"},      {"shen\u202Fmen", F::Blanks, "SHEN MEN"},
        {"shen\tmen", F::Blanks, "SHEN MEN"},          {"a\u2009b\u3000c\u2028d\u0085e", F::Blanks, "A B C D E"},
        {"shen\u00A0men", F::None, "SHEN\u00A0MEN"},   {"corazón", F::Blanks, "CORAZÓN"},
        {"Corazón", F::BlanksAndAccents, "CORAZON"},   {"ÁÉÍÓÚ áéíóú", F::BlanksAndAccents, "AEIOU AEIOU"},
        {"pingüino", F::BlanksAndAccents, "PINGUINO"}, {"estre\u0301s", F::BlanksAndAccents, "ESTRES"},
        {"año", F::BlanksAndAccents, "AÑO"},           {"rin\u0303o\u0301n", F::BlanksAndAccents, "RIÑON"},
        {"straße", F::BlanksAndAccents, "STRASSE"},    {"\u01F0", F::None, "J\u030C"},
        {"«punto»\u2014", F::Blanks, "«PUNTO»\u2014"}, {"", F::Blanks, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchForm(c.text, c.folding), c.form) << c.text;
    // Letters are upper-cased one by one where that is safe: always as the whole text's Uppercase.
    for (uint32_t c = 0x80; c < 0x2100; ++c) {
        const std::string s = "a" + Chr(c) + "b";
        EXPECT_EQ(SearchForm(s, SearchFolding::None), Uppercase(s)) << std::hex << c;
    }
}

TEST(Text, FoldedTextFindsBlanksAndInSpanishUnaccentedVowelsWithoutMovingPositions) {
    using F = SearchFolding;
    struct Case {
        std::string text, find;
        F folding;
        int at; // in characters, -1 when absent
    };
    // Unlike InStr, positions here are 0-based. Accents count unless BlanksAndAccents is given,
    // and even then "ñ" never matches "n": "riñón" matches "riñon" at 0 but not "rinon".
    const std::vector<Case> cases = {
        {"el Shen\u00A0Men", "shen men", F::Blanks, 3},    {"el Shen Men", "shen\u202Fmen", F::Blanks, 3},
        {"el Shen\u00A0Men", "shen men", F::None, -1},     {"Corazón", "corazon", F::Blanks, -1},
        {"el Corazón", "corazon", F::BlanksAndAccents, 3}, {"corazon", "CORAZÓN", F::BlanksAndAccents, 0},
        {"el año", "ano", F::BlanksAndAccents, -1},        {"riñón", "riñon", F::BlanksAndAccents, 0},
        {"riñón", "rinon", F::BlanksAndAccents, -1},       {"el estre\u0301s", "estres", F::BlanksAndAccents, 3},
    };
    for (const auto& c : cases) {
        const size_t at = FoldedText(c.text, c.folding).find(FoldedText(c.find, c.folding));
        EXPECT_EQ(at == FoldedText::npos ? -1 : int(at), c.at) << c.text << " / " << c.find;
    }
}

TEST(Text, SplitAndJoinAtSingleBlanks) {
    using V = std::vector<std::string>;
    // The default delimiter is one space and each one splits, so n delimiters give n + 1 elements
    // and "" gives a single empty element.
    EXPECT_EQ(Split(""), V{""});
    EXPECT_EQ(Split("a b c"), (V{"a", "b", "c"}));
    EXPECT_EQ(Split("a  b"), (V{"a", "", "b"})); // consecutive delimiters give an empty element
    EXPECT_EQ(Split(" a "), (V{"", "a", ""}));
    // A trailing delimiter gives a final empty element. A delimiter of several characters such as
    // "<>" is matched as a whole.
    EXPECT_EQ(Split("1|2&3|4&", "&"), (V{"1|2", "3|4", ""}));
    EXPECT_EQ(Split("a<>b", "<>"), (V{"a", "b"}));
    for (const std::string s : {"", "a", "a  b", " lead and trail "})
        EXPECT_EQ(Join(Split(s)), s);
    EXPECT_EQ(Join({"x", "y"}, ", "), "x, y");
    // Joining an empty list gives "".
    EXPECT_EQ(Join({}), "");
}

TEST(Text, CharacterCountingIsByCodePoint) {
    const std::string s = "Español"; // ñ is two bytes
    EXPECT_EQ(s.size(), 8u);
    EXPECT_EQ(Len(s), 7);
    // "ñ" is the fifth character, so Mid(s, 5) starts there although it is at byte 4.
    EXPECT_EQ(Mid(s, 5), "ñol");
    EXPECT_EQ(Mid(s, 5, 1), "ñ");
    EXPECT_EQ(Mid(s, 1, 3), "Esp");
    // A length past the end is cut to what is left, a start past the end gives "", and a start of
    // 0 reads like 1.
    EXPECT_EQ(Mid(s, 7, 10), "l");
    EXPECT_EQ(Mid(s, 8), "");
    EXPECT_EQ(Mid(s, 0, 2), "Es");
    EXPECT_EQ(Left(s, 5), "Españ");
    EXPECT_EQ(Right(s, 3), "ñol");
    EXPECT_EQ(Right(s, 30), s);
    EXPECT_EQ(Left(s, 0), "");
    // InStr ignores case, so "Ñ" finds the "ñ" at character 5.
    EXPECT_EQ(InStr(s, "Ñ"), 5);
    EXPECT_EQ(InStr(s, "OL"), 6);
    // The last "b" is at 5, so a search from 6 finds nothing, while one from 3 stops at 5.
    EXPECT_EQ(InStr(6, "abcabc", "b"), 0);
    EXPECT_EQ(InStr(3, "abcabc", "b"), 5);
    EXPECT_EQ(InStr("abc", "z"), 0);
    // Asc gives the first character's code point, or 0 for "". Chr encodes a code point as UTF-8.
    EXPECT_EQ(Asc("ñ"), 0xF1u);
    EXPECT_EQ(Chr(0xF1), "ñ");
    EXPECT_EQ(Chr(13), "\r");
    EXPECT_EQ(Chr(0x20AC), "€");
    EXPECT_EQ(Asc(""), 0u);
    EXPECT_EQ(Uppercase("español"), "ESPAÑOL");
    EXPECT_EQ(Lowercase("ESPAÑOL"), "español");
    EXPECT_TRUE(EqualsText("ESPAÑOL", "español"));
    // Plain ASCII is compared without the toolkit: it must say what the full comparison says.
    const std::vector<std::pair<std::string, std::string>> pairs = {{"protocol_id", "PROTOCOL_ID"},
                                                                    {"id", "ID"},
                                                                    {"id", "ids"},
                                                                    {"", ""},
                                                                    {"", "a"},
                                                                    {"@", "`"},
                                                                    {"[", "{"},
                                                                    {"^", "~"},
                                                                    {"Z", "z"},
                                                                    {"a1", "A1"},
                                                                    {"item_type", "item-type"},
                                                                    {"é", "É"},
                                                                    {"e", "é"},
                                                                    {"STRASSE", "straße"}};
    // "@"/"`", "["/"{" and "^"/"~" differ only in bit 0x20, like upper and lower case letters, but
    // are not case pairs. The ASCII shortcut must still call them different, as CompareText does.
    for (const auto& [a, b] : pairs)
        EXPECT_EQ(EqualsText(a, b), CompareText(a, b) == 0) << a << " / " << b;
    // Case is ignored, so "apple" sorts before "Banana" although byte "B" is below "a".
    EXPECT_LT(CompareText("apple", "Banana"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
}

TEST(Text, InvalidUtf8BytesCountAsOneCharacterEach) {
    const std::string s = "a\xFF"
                          "b\xC3"; // a stray byte and a cut sequence
    // Each stray or cut byte counts as one character: a, 0xFF, b, 0xC3 make 4.
    EXPECT_EQ(Len(s), 4);
    EXPECT_EQ(Mid(s, 2, 1), "\xFF");
    EXPECT_EQ(Right(s, 1), "\xC3");
}

TEST(Text, HexIsUpperCaseWithoutLeadingZeros) {
    const std::vector<std::pair<uint64_t, std::string>> cases = {{0, "0"},     {10, "A"},   {13, "D"},
                                                                 {0x59, "59"}, {255, "FF"}, {0xDEADBEEF, "DEADBEEF"}};
    for (const auto& [v, hex] : cases)
        EXPECT_EQ(Hex(v), hex);
}

TEST(Text, ValReadsTheLeadingNumber) {
    // Val reads the longest leading number and ignores the rest. "1e" reads 1 because the exponent
    // has no digits, "1.2.3" stops at the second dot and "12,345" at the comma. "&h" reads hex up
    // to the first non-hex digit and "&b" reads binary.
    const std::vector<std::pair<std::string, double>> cases = {
        {"12", 12},  {"12abc", 12}, {" 3.5", 3.5},    {"-2", -2},    {"abc", 0},     {"", 0},       {"+7", 7},
        {".5", 0.5}, {"1e3", 1000}, {"2.5E-1", 0.25}, {"1e", 1},     {"1.2.3", 1.2}, {"&hFF", 255}, {"&h4G", 4},
        {"&hG4", 0}, {"&b101", 5},  {"-", 0},         {"\t42 ", 42}, {"12,345", 12},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(Val(text), value) << "'" << text << "'";
}

TEST(Text, IsNumericAcceptsWholeNumbersOnly) {
    // The whole text, apart from blanks around it, must be one number, so "12a" and "1 2" fail.
    // "5." and "+.5" pass.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"12", true},   {"12a", false}, {"", false},    {"1e3", true},  {" 12 ", true},
        {"-3.5", true}, {"+.5", true},  {"5.", true},   {".", false},   {"-", false},
        {"1e", false},  {"1 2", false}, {"Ant", false}, {"0012", true}, {"1.5e+2", true},
    };
    for (const auto& [text, numeric] : cases)
        EXPECT_EQ(IsNumeric(text), numeric) << "'" << text << "'";
}

TEST(Text, StrWritesIntegersPlainAndRealsShort) {
    EXPECT_EQ(Str(int64_t(-42)), "-42");
    EXPECT_EQ(Str(3.0), "3");
    EXPECT_EQ(Str(-0.0), "0");
    EXPECT_EQ(Str(2.5), "2.5");
    // A third shows seven digits, while 123456789.0 keeps all nine as a whole number; 1e20
    // switches to exponent form.
    EXPECT_EQ(Str(1.0 / 3.0), "0.3333333");
    EXPECT_EQ(Str(123456789.0), "123456789");
    EXPECT_EQ(Str(1e20), "1e+20");
}

TEST(Text, Base64EncodesMimeLinesJoinedByCrLf) {
    EXPECT_EQ(EncodeBase64("abc"), "YWJj");
    EXPECT_EQ(EncodeBase64("ab"), "YWI=");
    EXPECT_EQ(EncodeBase64("a"), "YQ==");
    EXPECT_EQ(EncodeBase64(""), "");

    // 200 bytes make 67 groups of three, so 268 characters: three lines of 76 (228) and a last
    // line of 40, joined by CRLF with none at the end.
    std::string bytes;
    for (int i = 0; i < 200; ++i)
        bytes += char(i * 7);
    const std::string encoded = EncodeBase64(bytes, 76);
    auto lines = Split(encoded, "\r\n");
    ASSERT_EQ(lines.size(), 4u); // 268 characters
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76u);
    EXPECT_EQ(lines.back().size(), 268u - 3 * 76);
    EXPECT_NE(encoded.substr(encoded.size() - 2), "\r\n");
    // A line width of 0 puts everything on one line.
    EXPECT_EQ(EncodeBase64(bytes, 0).find('\r'), std::string::npos);
    // Decoding skips the CRLFs, so the split output decodes back to the 200 bytes.
    EXPECT_EQ(DecodeBase64(encoded), bytes);

    // Exactly one full line: no line break at all.
    EXPECT_EQ(EncodeBase64(std::string(57, 'x'), 76).size(), 76u);
}

TEST(Text, Base64DecodingSkipsJunkAndStopsAtPadding) {
    // Any character outside the Base64 alphabet is skipped, and decoding stops at the first "=",
    // so "YWI=YWJj" gives only "ab". Text with no valid characters gives "".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"YWJj", "abc"},
        {"YW\r\nJj", "abc"},
        {std::string("\0YW\xDA"
                     "Jj",
                     6),
         "abc"}, // NUL and 0xDA bytes are skipped
        {"Y W J j", "abc"},
        {"YW\u00DAJj\u00DA", "abc"}, // 0xDA written as UTF-8
        {"YWI=", "ab"},
        {"YWI=YWJj", "ab"},
        {"YWI", "ab"}, // missing padding
        {"", ""},
        {"!!!", ""},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(DecodeBase64(text), bytes);
}

TEST(Text, EncodeURLComponentKeepsOnlyUnreservedAndTheGivenCharacters) {
    const struct {
        std::string text, keep, expected;
    } cases[] = {
        {"a\xC3\xB1 b", "", "a%C3%B1%20b"},
        {"A-z_0.9~", "", "A-z_0.9~"},
        {"o'brien+help@maker?x", "@", "o%27brien%2Bhelp@maker%3Fx"},
        {"/tmp/My Folder", "/", "/tmp/My%20Folder"},
        {"host:8080/x", ":", "host:8080%2Fx"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeURLComponent(c.text, c.keep), c.expected) << c.text;
}

TEST(Text, EndOfLineIsLineFeed) { EXPECT_EQ(EndOfLine(), "\n"); }

// UTF-8 of every length comes back unchanged; bytes outside it read as Windows-1252.
TEST(Text, ReadableTextKeepsUtf8AndReadsOtherBytesAsWindows1252) {
    // Valid UTF-8 comes back unchanged. Otherwise each byte is read as Windows-1252 and written as
    // UTF-8, and a byte with no character there gets a fixed substitute. An encoded surrogate is
    // not accepted as UTF-8, so its three bytes are read one by one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\x80\x9F\xA0\xFF", "\xE2\x82\xAC\xC5\xB8\xC2\xA0\xC3\xBF"},
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // an encoded surrogate is no UTF-8
        {"\x8D", "\xEF\xBF\xBD"},                         // no character in Windows-1252
        {std::string("\0a", 2), std::string("\0a", 2)},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ReadableText(bytes), text) << bytes;
}
