#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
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
const std::string kEs = "Espa\xC3\xB1ol";

const std::string kLangXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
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

struct LanguageScope {
    std::string saved = App::get().currLang;
    explicit LanguageScope(const std::string& lang) { App::get().currLang = lang; }
    ~LanguageScope() { App::get().currLang = saved; }
};
} // namespace

TEST(Translate, FallsBackToEnglishThenToTheKey) {
    Strings::loadLangTables(EncodeBase64(kLangXml, 76));
    struct Case {
        std::string language, key, expected;
    };
    const std::vector<Case> cases = {
        {kEs, "HELLO", "Hola"},
        {kEs, "ONLY_EN", "Only English"},
        {kEs, "NOWHERE", "NOWHERE"},
        {kEs, "EMPTY_ES", ""},                    // an empty text is a hit
        {kEs, "SENT", "Sentinel in English"},     // a stored sentinel counts as missing
        {"English", "HELLO", "Hello"},            // the element named Klingon is skipped
        {"English", "NOWHERE", "NOWHERE"},
        {"English", "DUP", "second"},
        {"English", "BLANK", ""},
        {"Deutsch", "HELLO", "Hello"},            // no table for another language
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language + " " + c.key);
        LanguageScope scope(c.language);
        EXPECT_EQ(Strings::translate(c.key), c.expected);
    }
    EXPECT_EQ(Strings::getLocalizedValue("NOWHERE", "English"), "Yo, man... wrong dictionary.  Try English.");
    EXPECT_EQ(Strings::getLocalizedValue("HELLO", "Klingon"), Strings::WRONG_DICTIONARY);
}

// A message never shows a raw key: without a readable language file the texts built into the
// program answer, in English whatever the language; only a key they lack comes back as itself.
TEST(Translate, AnUnreadableLanguageFileAnswersInBuiltInEnglish) {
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
    for (const std::string& language : {std::string("English"), kEs, std::string(120, 'x')}) {
        const std::string file = Strings::createObfuscatedXMLDoc(language);
        EXPECT_EQ(file.front(), '0');
        EXPECT_EQ(Strings::parseLangFromDiskXML(Strings::readObfuscatedXML(file)), language);
        if (language.size() > 60) { // its Base64 runs over 76 characters
            EXPECT_NE(file.find("DA"), std::string::npos);
        }
    }
    EXPECT_EQ(Strings::languageOfCurrLangFile(Strings::createObfuscatedXMLDoc(kEs)), kEs);
    EXPECT_EQ(Strings::languageOfCurrLangFile(Strings::createObfuscatedXMLDoc("Klingon")), "");
    EXPECT_EQ(Strings::languageOfCurrLangFile("zzzz"), "");
}

TEST(LoadLangFiles, FirstStartRules) {
    const std::string english = Strings::createObfuscatedXMLDoc("English");
    const std::string spanish = Strings::createObfuscatedXMLDoc(kEs);
    struct Case {
        const char* what;
        std::optional<std::string> perUser, besideApp;
        std::string expected;
        bool perUserRewritten;
    };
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
            EXPECT_EQ(readFile(app.file("currlang.dat")), *c.besideApp);
        }
        EXPECT_EQ(Strings::localizedDictES()->Value("HELLO"), "Hola");
    }
}

TEST(LocalisableConstants, EnglishDefaults) {
    EXPECT_EQ(Strings::SEARCH_DOT_DOT_DOT(), "Search...");
    EXPECT_EQ(Strings::ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE(),
              "Enter or edit your notes below, then press \"Save\".");
    EXPECT_EQ(Strings::LICENSE_AGREEMENT(), "Conchiva PC\xE2\x84\xA2 Licence");
    const std::string eulaFile = std::string(CONCHIVA_SOURCE_DIR) + "/Resources/EULA.txt";
    if (fs::exists(eulaFile)) {
        EXPECT_EQ(Strings::EULA(), readFile(eulaFile));
    } else {
        EXPECT_FALSE(Strings::EULA().empty());
    }
}

TEST(LoadLangFiles, TheBundleLanguageFileHoldsEveryKeyInBothLanguages) {
    const std::string langFile = std::string(CONCHIVA_BUNDLE_DIR) + "/Resources/lang.dat";
    if (!fs::exists(langFile))
        GTEST_SKIP() << "no language file in the bundle yet";
    Strings::loadLangTables(readFile(langFile));
    const std::vector<std::string> keys = {
        "ELECTRICAL_BR_FREQUENCIES", "TREATMENT_BR_COLORS", "LASER_BR_FREQUENCIES", "NOTES", "DESCRIPTION",
        "POINT_DESCRIPTIONS", "PROTOCOL_INFORMATION", "POINT_INFORMATION", "CAUSES", "TREATMENT", "COMPLICATIONS",
        "TCM", "A_K_A", "EMOTIONS", "SEARCH_DOT_DOT_DOT", "FOCUSED", "BROAD", "SELECT_LANGUAGE", "ITEMS",
        "SEE_ALSO_POSTERIOR_VIEW", "SEE_ALSO_ANTERIOR_VIEW", "ANY_REPRODUCTION_OR_DUPLICATION_IS_A_VIOLATION_OF_LAW",
        "SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_IMAGES_DATABASE",
        "SORRY__THERE_WAS_AN_ERROR_CONNECTING_TO_THE_TEXT_DATABASE",
        "SORRY__THERE_APPEARS_TO_BE_A_PROBLEM_WITH_YOUR_NOTES_DATABASE__PLEASE_CONTACT_",
        "SORRY__IT_APPEARS_THAT_THERE_IS_A_PROBLEM_CREATING_YOUR_NOTES_DATABASE_PLEASE_", "VERSION",
        "LICENSE_AGREEMENT", "CONCHIVA_WEBSITE", "CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS", "CLOSE", "EULA",
        "ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE", "CHECKING_FOR_UPDATES__PLEASE_WAIT", "UPDATE_NOW",
        "NEW_VERSION_AVAILABLE", "IS_NOW_AVAILABLE_WOULD_YOU_LIKE_TO_UPGRADE_NOW",
        "YOU_ARE_USING_THE_LATEST_VERSION_OF_CONCHIVA", "YOU_ARE_USING_VERSION"};
    for (const auto& key : keys) {
        EXPECT_NE(Strings::getLocalizedValue(key, "English"), Strings::WRONG_DICTIONARY) << key;
        EXPECT_NE(Strings::getLocalizedValue(key, kEs), Strings::WRONG_DICTIONARY) << key;
    }
    EXPECT_EQ(Strings::localizedDictEN()->Count(), Strings::localizedDictES()->Count());
}
