/*
 * Tests the language-file reader and writer: parseLangSource turns a language's source text into a
 * LangTable or an error, langXml writes tables as one XML document, and missingKeys compares
 * tables. The parser's arguments are the language name, the source, the directory that included
 * files are read from, and the file name used in error messages. A parse result holds either a
 * table or an error string that starts with "file:line:".
 */
#include "LangFile.h"

#include "common/TestSupport.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <gtest/gtest.h>

namespace {

// Parses a source that must be valid; on failure the expectation logs the parser's error and an
// empty table is returned, so the test goes on and fails at its comparison instead of stopping
// here.
LangTable parseOk(const std::string& source, const std::string& baseDir = ".") {
    LangParseResult r = parseLangSource("English", source, baseDir, "English.txt");
    EXPECT_TRUE(r.table.has_value()) << r.error;
    return r.table.value_or(LangTable{});
}

TEST(LangFile, ReadsEveryFormOfText) {
    TempDir dir;
    // An included file keeps its inner line ends (as "\n") and loses those at its end.
    writeFile(dir.file("eula.txt"), "First paragraph.\r\rSecond one.\r\r");
    // Each key shows one form: a plain value loses its surrounding blanks, a quoted one keeps them
    // and decodes \", \n and \\, only the first " = " splits so later "=" and "<" stay in the
    // value, "<<END" takes the following lines verbatim up to END, and "<" reads the named file
    // from the given directory.
    const LangTable t = parseOk("# comment\n"
                                "\n"
                                "PLAIN =   Search...   \n"
                                "HTML = Electrical<br>Frequencies\n"
                                "QUOTED = \" items\"\n"
                                "ESCAPES = \"say \\\"Save\\\"\\nthen \\\\ go\"\n"
                                "EMPTY =\n"
                                "EQUALS_INSIDE = a = b < c\n"
                                "BLOCK <<END\n"
                                "  line one\n"
                                "\n"
                                "line three\n"
                                "END\n"
                                "FROM_FILE < eula.txt\n",
                                dir.path());
    const std::map<std::string, std::string> expected = {
        {"PLAIN", "Search..."},
        {"HTML", "Electrical<br>Frequencies"},
        {"QUOTED", " items"},
        {"ESCAPES", "say \"Save\"\nthen \\ go"},
        {"EMPTY", ""},
        {"EQUALS_INSIDE", "a = b < c"},
        {"BLOCK", "  line one\n\nline three"},
        {"FROM_FILE", "First paragraph.\n\nSecond one."},
    };
    EXPECT_EQ(t.texts, expected);
}

TEST(LangFile, RejectsMistakesWithTheirLine) {
    // Each case pairs a faulty source with the "file:line:" prefix its error must start with. A
    // duplicate key is reported at its second line, and an unclosed block at the line that opens
    // it rather than at the end of the file.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A = one\nA = two\n", "English.txt:2:"},
        {"lower = x\n", "English.txt:1:"},
        {"\n_LEADING = x\n", "English.txt:2:"},
        {"NO_OPERATOR\n", "English.txt:1:"},
        {"B = \"open\n", "English.txt:1:"},
        {"B = \"bad \\q escape\"\n", "English.txt:1:"},
        {"X = 1\nBLOCK <<END\nnever closed\n", "English.txt:2:"},
        {"F < no-such-file.txt\n", "English.txt:1:"},
    };
    for (const auto& [source, where] : cases) {
        const LangParseResult r = parseLangSource("English", source, ".", "English.txt");
        EXPECT_FALSE(r.table.has_value()) << source;
        // rfind with position 0 matches only at the start, so this checks that the error begins
        // with the expected prefix.
        EXPECT_EQ(r.error.rfind(where, 0), 0u) << source << " -> " << r.error;
    }
}

TEST(LangFile, DocumentReadsBackAsLanguagesOfEntries) {
    LangTable en{"English",
                 {{"A_K_A", "Also Known As"}, {"ITEMS", " items"}, {"HTML", "x<br>y & \"z\""}, {"EMPTY", ""}}};
    LangTable es{"Español",
                 {{"A_K_A", "También conocido como"}, {"ITEMS", " elementos"}, {"HTML", "á<br>ñ"}, {"EMPTY", ""}}};

    XmlDocument doc;
    // The XML passes through base64 with 76-character lines before it is parsed, so the test also
    // covers text that has been wrapped this way.
    ASSERT_TRUE(doc.LoadXml(DecodeBase64(EncodeBase64(langXml({en, es}), 76))));
    const XmlNodePtr root = doc.FirstChild();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->ChildCount(), 2);
    const LangTable* tables[] = {&en, &es};
    for (int i = 0; i < 2; ++i) {
        const XmlNodePtr language = root->Child(i);
        EXPECT_EQ(language->Name(), tables[i]->language);
        // No whitespace nodes between entries: every child is one key.
        ASSERT_EQ(language->ChildCount(), int(tables[i]->texts.size()));
        for (int k = 0; k < language->ChildCount(); ++k) {
            const XmlNodePtr entry = language->Child(k);
            // An empty value is written as an element with no text child, so a missing first child
            // is read as "".
            const std::string text = entry->FirstChild() ? entry->FirstChild()->Value() : std::string();
            // at() throws on an element name that is not a key of the table, which fails the test.
            EXPECT_EQ(text, tables[i]->texts.at(entry->Name())) << entry->Name();
        }
    }
}

TEST(LangFile, ReportsKeysThatOneLanguageLacks) {
    const LangTable en{"English", {{"A", "a"}, {"B", "b"}}};
    const LangTable es{"Español", {{"A", "a"}, {"C", "c"}}};
    // Each entry names the table that lacks a key which another table has, as "Language: KEY"; for
    // example, English lacks C and Español lacks B. Identical tables give no entries.
    EXPECT_EQ(missingKeys({en, es}), (std::vector<std::string>{"English: C", "Español: B"}));
    EXPECT_TRUE(missingKeys({en, en}).empty());
}

} // namespace
