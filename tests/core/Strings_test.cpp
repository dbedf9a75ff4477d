#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/App.h"
#include "core/Strings.h"
#include "platform/Dictionary.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {
// The Spanish language name as UTF-8 bytes; the tables and currlang.dat use it as it stands.
const std::string kEs = "Espa\xC3\xB1ol";

// English holds a duplicated key, an empty element, and a key whose Spanish text is the sentinel
// that getLocalizedValue gives for a missing key; the Klingon element between the two has no table
// of its own.
const std::string kLangXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Languages>\n"
                             " <English>\n"
                             "  <HELLO>Hello</HELLO>\n"
                             "  <ONLY_EN>Only English</ONLY_EN>\n"
                             "  <EMPTY_ES>Empty in Spanish</EMPTY_ES>\n"
                             "  <SENT>Sentinel in English</SENT>\n"
                             "  <DUP>first</DUP>\n"
                             "  <DUP>second</DUP>\n"
                             "  <BLANK/>\n"
                             " </English>\n"
                             " <Klingon><HELLO>nuqneH</HELLO></Klingon>\n"
                             " <Espa\xC3\xB1ol>\n"
                             "  <HELLO>Hola</HELLO>\n"
                             "  <EMPTY_ES></EMPTY_ES>\n"
                             "  <SENT>Yo, man... wrong dictionary.  Try English.</SENT>\n"
                             " </Espa\xC3\xB1ol>\n"
                             "</Languages>\n";

// `saved` is initialised before the constructor body runs, so it holds the language set before;
// the destructor puts it back even when an ASSERT leaves the test early.
struct LanguageScope {
    std::string saved = App::get().currLang;
    explicit LanguageScope(const std::string& lang) { App::get().currLang = lang; }
    ~LanguageScope() { App::get().currLang = saved; }
};
} // namespace

TEST(Translate, FallsBackToEnglishThenToTheKey) {
    // The XML is given in Base64 wrapped at 76 characters.
    Strings::loadLangTables(EncodeBase64(kLangXml, 76));
    struct Case {
        std::string language, key, expected;
    };
    // Of two elements with one key the later is kept, so DUP gives "second"; a language with no
    // table answers from English.
    const std::vector<Case> cases = {
        {kEs, "HELLO", "Hola"},
        {kEs, "ONLY_EN", "Only English"},
        {kEs, "NOWHERE", "NOWHERE"},
        {kEs, "EMPTY_ES", ""},                // an empty text is a hit
        {kEs, "SENT", "Sentinel in English"}, // a stored sentinel counts as missing
        {"English", "HELLO", "Hello"},        // the element named Klingon is skipped
        {"English", "NOWHERE", "NOWHERE"},
        {"English", "DUP", "second"},
        {"English", "BLANK", ""},
        {"Deutsch", "HELLO", "Hello"}, // no table for another language
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language + " " + c.key);
        LanguageScope scope(c.language);
        EXPECT_EQ(Strings::translate(c.key), c.expected);
    }
    // getLocalizedValue does not fall back: a missing key, or a language without a table, gives
    // the sentinel text.
    EXPECT_EQ(Strings::getLocalizedValue("NOWHERE", "English"), "Yo, man... wrong dictionary.  Try English.");
    EXPECT_EQ(Strings::getLocalizedValue("HELLO", "Klingon"), Strings::WRONG_DICTIONARY);
}

// A message never shows a raw key: without a readable language file the texts built into the
// program answer, in English whatever the language; only a key they lack comes back as itself.
TEST(Translate, AnUnreadableLanguageFileAnswersInBuiltInEnglish) {
    // Empty text, text that is not Base64, and Base64 of broken XML each leave both tables present
    // but empty.
    for (const std::string& text : {std::string(), std::string("not base64 at all!"), EncodeBase64("<open><no>", 76)}) {
        Strings::loadLangTables(text);
        ASSERT_TRUE(Strings::localizedDictEN());
        EXPECT_EQ(Strings::localizedDictEN()->Count(), 0);
        EXPECT_EQ(Strings::localizedDictES()->Count(), 0);
        for (const std::string& language : {std::string("English"), kEs}) {
            LanguageScope scope(language);
            EXPECT_EQ(Strings::translate("SEARCH_DOT_DOT_DOT"), "Search...");
            EXPECT_EQ(Strings::translate("SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_IMAGES_DATABASE"),
                      "Sorry, there was an error connecting to the images database.");
            EXPECT_EQ(Strings::translate("NO_SUCH_KEY"), "NO_SUCH_KEY");
        }
    }
}

TEST(CurrLangCodec, HexOfBase64) {
    EXPECT_EQ(Strings::hexForm("YWJj"), "059574A6A");
    EXPECT_EQ(Strings::hexForm("YW\r\n="), "05957DA3D");
    EXPECT_EQ(Strings::readObfuscatedXML("059574A6A"), "abc");
}

TEST(CurrLangCodec, RoundTripsAcrossALineBreak) {
    // A name of 120 characters makes the file's Base64 longer than one 76-character line, so the
    // round trip crosses a line break.
    for (const std::string& language : {std::string("English"), kEs, std::string(120, 'x')}) {
        const std::string file = Strings::createObfuscatedXMLDoc(language);
        EXPECT_EQ(file.front(), '0');
        EXPECT_EQ(Strings::parseLangFromDiskXML(Strings::readObfuscatedXML(file)), language);
        if (language.size() > 60) { // its Base64 runs over 76 characters
            EXPECT_NE(file.find("DA"), std::string::npos);
        }
    }
    EXPECT_EQ(Strings::languageOfCurrLangFile(Strings::createObfuscatedXMLDoc(kEs)), kEs);
    // A language with no table and text not in the file form both give an empty name.
    EXPECT_EQ(Strings::languageOfCurrLangFile(Strings::createObfuscatedXMLDoc("Klingon")), "");
    EXPECT_EQ(Strings::languageOfCurrLangFile("zzzz"), "");
}

TEST(LoadLangFiles, FirstStartRules) {
    const std::string english = Strings::createObfuscatedXMLDoc("English");
    const std::string spanish = Strings::createObfuscatedXMLDoc(kEs);
    // `perUserRewritten` says whether the per-user file ends as the file form of the expected
    // language or keeps what it held.
    struct Case {
        const char* what;
        std::optional<std::string> perUser, besideApp;
        std::string expected;
        bool perUserRewritten;
    };
    // The per-user file is read first, then the one beside the application, then English is
    // chosen. A file that cannot be read, or that names a language with no table, counts as
    // absent, and the chosen language is written to the per-user file.
    const std::vector<Case> cases = {
        {"nothing anywhere", std::nullopt, std::nullopt, "English", true},
        {"Spanish beside the application", std::nullopt, spanish, kEs, true},
        {"a per-user file wins over the one beside the application", spanish, english, kEs, false},
        {"a malformed per-user file", std::string("0ZZ12"), std::nullopt, "English", true},
        {"a per-user file naming another language", Strings::createObfuscatedXMLDoc("Klingon"), spanish, kEs, true},
        {"a malformed file beside the application", std::nullopt, std::string("garbage"), "English", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir resources, data, app;
        writeFile(resources.file("lang.dat"), EncodeBase64(kLangXml, 76));
        // The per-user folder exists only when the case gives a file for it, yet currlang.dat is
        // found there afterwards in every case.
        const std::string perUser = data.file("Conchiva PC");
        if (c.perUser) {
            fs::create_directory(perUser);
            writeFile(perUser + "/currlang.dat", *c.perUser);
        }
        if (c.besideApp)
            writeFile(app.file("currlang.dat"), *c.besideApp);

        const std::string lang = Strings::loadLangFiles(std::make_shared<FolderItem>(resources.path()),
                                                        std::make_shared<FolderItem>(perUser),
                                                        std::make_shared<FolderItem>(app.file("currlang.dat")));

        EXPECT_EQ(lang, c.expected);
        const std::string written = readFile(perUser + "/currlang.dat");
        EXPECT_EQ(Strings::languageOfCurrLangFile(written), c.expected);
        if (c.perUserRewritten) {
            EXPECT_EQ(written, Strings::createObfuscatedXMLDoc(c.expected));
        } else {
            EXPECT_EQ(written, *c.perUser);
        }
        if (c.besideApp) {
            // The file beside the application is left unchanged.
            EXPECT_EQ(readFile(app.file("currlang.dat")), *c.besideApp);
        }
        // The Spanish table comes from lang.dat in the resources folder, whatever language was
        // chosen.
        EXPECT_EQ(Strings::localizedDictES()->Value("HELLO"), "Hola");
    }
}

TEST(LocalisableConstants, EnglishDefaults) {
    EXPECT_EQ(Strings::SEARCH_DOT_DOT_DOT(), "Search...");
    EXPECT_EQ(Strings::ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE(),
              "Enter or edit your notes below, then press \"Save\".");
    EXPECT_EQ(Strings::LICENSE_AGREEMENT(), "Conchiva PC\xE2\x84\xA2 Licence");
    // The EULA text must equal the source tree's EULA.txt when that file is there, and otherwise
    // must at least not be empty.
    const std::string eulaFile = std::string(CONCHIVA_SOURCE_DIR) + "/Resources/EULA.txt";
    if (fs::exists(eulaFile)) {
        EXPECT_EQ(Strings::EULA(), readFile(eulaFile));
    } else {
        EXPECT_FALSE(Strings::EULA().empty());
    }
}

namespace {
// The source without its comments, so that a key named in a comment counts as no use; string and
// character literals (raw ones too) are kept whole.
std::string withoutComments(const std::string& src) {
    std::string out;
    out.reserve(src.size());
    // For `x = "a//b"; // HELLO` the loop keeps `x = "a//b"; ` and the line break, so HELLO in the
    // comment is not taken for a key.
    for (size_t i = 0; i < src.size();) {
        // A line comment is dropped up to its newline, which the next pass copies, so lines keep
        // their breaks; a comment with no newline ends the text.
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (src.compare(i, 2, "/*") == 0) {
            // An unclosed block comment swallows the rest of the text.
            const size_t close = src.find("*/", i + 2);
            i = close == std::string::npos ? src.size() : close + 2;
        } else if (src.compare(i, 2, "R\"") == 0) {
            const size_t open = src.find('(', i);
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const size_t end = src.find(close, open);
            const size_t stop = end == std::string::npos ? src.size() : end + close.size();
            out.append(src, i, stop - i);
            i = stop;
        } else if (src[i] == '"' || src[i] == '\'') {
            const char quote = src[i];
            size_t j = i + 1;
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal; an unclosed literal runs to the end of the text.
            while (j < src.size() && src[j] != quote)
                j += src[j] == '\\' ? 2 : 1;
            const size_t stop = std::min(j + 1, src.size());
            out.append(src, i, stop - i);
            i = stop;
        } else {
            out += src[i++];
        }
    }
    return out;
}

// Every key the program's code names: the literal given to translate() or marked with key().
std::set<std::string> keysTheProgramUses() {
    // The word boundary keeps `mykey("A")` from matching, and the key must start with a capital
    // letter; a call given a variable or a built string is not found.
    static const std::regex use(R"re(\b(?:translate|key)\(\s*"([A-Z][A-Z0-9_]*)"\s*\))re");
    std::set<std::string> keys;
    for (const auto& folder : fs::directory_iterator(CONCHIVA_SOURCE_DIR)) {
        const std::string name = folder.path().filename().string();
        // Only top-level folders with their own CMakeLists.txt are scanned, with tests and bench
        // left out, so a key named only by tests counts as unused.
        if (!fs::exists(folder.path() / "CMakeLists.txt") || name == "tests" || name == "bench")
            continue;
        for (const auto& file : fs::recursive_directory_iterator(folder.path())) {
            const std::string ext = file.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            const std::string code = withoutComments(readFile(file.path().string()));
            for (std::sregex_iterator m(code.begin(), code.end(), use), end; m != end; ++m)
                keys.insert((*m)[1].str());
        }
    }
    return keys;
}
} // namespace

// The language file the program reads holds every key its code names, in both languages, and no
// key that nothing names.
TEST(LoadLangFiles, TheBundleLanguageFileHoldsTheKeysTheCodeUsesAndNoOthers) {
    const std::string langFile = std::string(CONCHIVA_BUNDLE_DIR) + "/Resources/lang.dat";
    ASSERT_TRUE(fs::exists(langFile)) << "no language file in the bundle";
    Strings::loadLangTables(readFile(langFile));
    const std::set<std::string> used = keysTheProgramUses();
    // The scan itself works: the main window alone names more than a dozen keys.
    ASSERT_GT(used.size(), 12u);
    ASSERT_TRUE(used.count("SEARCH_DOT_DOT_DOT") && used.count("CAUSES"));
    for (const auto& [language, table] :
         {std::pair{std::string("English"), Strings::localizedDictEN()}, std::pair{kEs, Strings::localizedDictES()}}) {
        ASSERT_TRUE(table) << language;
        for (const auto& k : used) {
            EXPECT_TRUE(table->HasKey(k)) << language << " lacks " << k;
            // The stored text must not be the sentinel either, which translate would treat as
            // missing.
            EXPECT_NE(Strings::getLocalizedValue(k, language), Strings::WRONG_DICTIONARY) << language << " " << k;
        }
        // The other direction: each key in the table must be named somewhere in the scanned code.
        for (const auto& k : table->Keys())
            EXPECT_TRUE(used.count(k)) << language << " holds " << k << ", which no code names";
    }
}
