// upper(), LIKE and the "UNICODE" order on a real connection: letters beyond ASCII fold like the
// program's upper-casing, written composed or decomposed, while the escape character and the literal
// "%" and "_" keep working; the order is the connection's language's.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/TestSupport.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Text.h"

namespace {
// Fixture giving each test an empty encrypted database, db, with the default order; tests that
// need another language build their own through create().
class SQLTextFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(create(db, "t.db", "")); }
    // Makes `d` a new database file `name` in the test's folder, ordering text as `locale` does
    // (empty: the default order).
    bool create(SQLDatabase& d, const std::string& name, const std::string& locale) {
        d.DatabaseFile = std::make_shared<FolderItem>(dir.file(name));
        d.EncryptionKey = "T3stK3y9";
        // Stored before CreateDatabaseFile, so the new connection starts with this language's
        // order.
        d.SortLocale = locale;
        return d.CreateDatabaseFile();
    }
    // The first column of the first row, as text; "NULL" for a null.
    std::string value(const std::string& sql, const std::vector<SQLValue>& params) {
        auto rs = db.Select(sql, params);
        EXPECT_TRUE(rs && !rs->IsEOF()) << sql << ": " << db.ErrorMessage();
        // Returns "?" instead of touching a missing row, so a failed query fails the comparison
        // without crashing.
        if (!rs || rs->IsEOF())
            return "?";
        // IdxField counts from 1, so this is the first column.
        auto f = rs->IdxField(1);
        return f->IsNull() ? "NULL" : f->StringValue();
    }
    TempDir dir;
    SQLDatabase db;
};
} // namespace

TEST_F(SQLTextFunctionsTest, UpperFoldsEveryLetterAsTheToolkitDoes) {
    for (const std::string s :
         {"estrés", "corazón hígado", "hélix órgano", "Ápice ÚTERO ñandú", "plain ascii 42", "straße", ""}) {
        // Compared with the program's own Uppercase, including a word with ß and the empty string,
        // so SQL and the program fold text the same way.
        EXPECT_EQ(value("SELECT upper(?1)", {SQLValue(s)}), Uppercase(s)) << s;
    }
    // A null argument stays null, and a number comes back as its text.
    EXPECT_EQ(value("SELECT upper(NULL)", {}), "NULL");
    EXPECT_EQ(value("SELECT upper(12)", {}), "12");
}

TEST_F(SQLTextFunctionsTest, LikeIgnoresCaseBeyondAsciiAndKeepsItsWildcardsAndEscape) {
    struct Case {
        std::string text, pattern;
        bool escaped; // with ESCAPE '\'
        bool matches;
    };
    // Each case gives the text, the pattern, whether the backslash escape applies, and the
    // expected result. A pattern ending in a lone escape character matches nothing.
    const std::vector<Case> cases = {
        {"Estrés", "%ESTRÉS%", true, true},
        {"ESTRÉS", "%estrés%", true, true},
        {"Estres", "%ESTRÉS%", true, false}, // accents still count
        {"Corazón y pulmón", "%CORAZÓN%", false, true},
        {"hígado", "H_GADO", false, true}, // "_" is one character, also a two-byte one
        {"hígado", "H__GADO", false, false},
        {"an ear lobe", "% EAR %", true, true},
        {"earlobe", "% EAR %", true, false},
        {"Ear", "ear", false, true},
        {"improved 50% after", "%50\\%%", true, true},
        {"improved 50 after", "%50\\%%", true, false},
        {"use a_c here", "%A\\_C%", true, true},
        {"use abc here", "%A\\_C%", true, false},
        {"a\\c", "%A\\\\C%", true, true},
        {"abc", "a%c", false, true},
        {"abcbc", "a%bc", false, true},
        {"abcbd", "a%bc", false, false},
        {"", "%", false, true},
        {"x", "", false, false},
        {"trailing", "trailing\\", true, false},
    };
    for (const auto& c : cases) {
        // The doubled backslash in the C++ literal gives SQL a single backslash as the escape
        // character.
        const std::string sql = c.escaped ? "SELECT ?1 LIKE ?2 ESCAPE '\\'" : "SELECT ?1 LIKE ?2";
        EXPECT_EQ(value(sql, {SQLValue(c.text), SQLValue(c.pattern)}), c.matches ? "1" : "0")
            << c.text << " LIKE " << c.pattern;
    }
    // A null operand makes LIKE null, not false.
    EXPECT_EQ(value("SELECT NULL LIKE '%'", {}), "NULL");
    // An escape of two characters is an error, so Select gives no record set.
    EXPECT_FALSE(db.Select("SELECT 'a' LIKE 'a' ESCAPE 'xy'", {}));
}

TEST_F(SQLTextFunctionsTest, LikeOverRowsUsesEachRowsText) {
    db.SQLExecute("CREATE TABLE t (name TEXT)");
    for (const std::string n : {"Órganos", "órgano", "Organ", "Zona", "ÓRGANO interno"})
        ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (?1)", {SQLValue(n)}));
    // A pattern that changes per row as well as a bound one.
    auto rs = db.Select("SELECT count(*) FROM t WHERE name LIKE ?1", {SQLValue(std::string("%ÓRGANO%"))});
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->IdxField(1)->IntegerValue(), 3);
    // Each row's name serves as its own pattern against its upper-cased form; none of the names
    // holds % or _, so all five match.
    rs = db.Select("SELECT count(*) FROM t WHERE upper(name) LIKE name", {});
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->IdxField(1)->IntegerValue(), 5);
}

TEST_F(SQLTextFunctionsTest, DecomposedTextMatchesAndUpperCasesAsItsComposedForm) {
    // e followed by a combining acute accent, and n followed by a combining tilde: letters written
    // as two code points.
    const std::string e = "e\u0301", n = "n\u0303";
    // Decomposed input upper-cases to the composed form.
    EXPECT_EQ(value("SELECT upper(?1)", {SQLValue("estr" + e + "s")}), "ESTRÉS");
    struct Case {
        std::string text, pattern;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"Estrés", "%ESTR" + std::string("E\u0301") + "S%", true}, // stored composed, searched decomposed
        {"estr" + e + "s crónico", "%ESTRÉS%", true},              // stored decomposed, searched composed
        {"Riñón", "%RI" + std::string("N\u0303") + "ÓN%", true},
        {"ri" + n + "o\u0301n", "RIÑÓN", true},
        {"h" + e, "H_", true}, // "_" is one letter, also a letter written in two
        {"cafe", "%CAF" + std::string("E\u0301") + "%", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value("SELECT ?1 LIKE ?2", {SQLValue(c.text), SQLValue(c.pattern)}), c.matches ? "1" : "0")
            << c.text << " LIKE " << c.pattern;
}

TEST_F(SQLTextFunctionsTest, LikeTakesBlanksAlikeAndOnASpanishConnectionVowelsWithOrWithoutAccents) {
    struct Case {
        std::string text, pattern;
        bool english, spanish; // matches on each connection
    };
    // On both connections, non-breaking, narrow non-breaking and tab blanks match a plain space.
    // Only the Spanish connection ignores accents on vowels, and there ñ still differs from n:
    // "riñón" matches "RIÑON" but not "rinon".
    const std::vector<Case> cases = {
        {"Shen\u00A0Men", "%SHEN MEN%", true, true},
        {"Shen Men", "%shen\u202Fmen%", true, true},
        {"shen\tmen", "% MEN", true, true},
        {"el Corazón", "%CORAZON%", false, true},
        {"el corazon", "%corazón%", false, true},
        {"Acúfenos", "acufenos", false, true},
        {"pingüino", "PINGUINO", false, true},
        {"estre\u0301s", "%ESTRES%", false, true}, // decomposed
        {"año", "ano", false, false},
        {"riñón", "RIÑON", false, true},
        {"riñón", "rinon", false, false},
        {"Corazón", "CORAZÓN", true, true},
    };
    // A second database whose connection uses the Spanish rules, checked with the same cases as
    // db.
    SQLDatabase spanish;
    ASSERT_TRUE(create(spanish, "es.db", "es"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " LIKE " + c.pattern);
        EXPECT_EQ(value("SELECT ?1 LIKE ?2", {SQLValue(c.text), SQLValue(c.pattern)}), c.english ? "1" : "0");
        auto rs = spanish.Select("SELECT ?1 LIKE ?2", {SQLValue(c.text), SQLValue(c.pattern)});
        ASSERT_TRUE(rs && !rs->IsEOF());
        // The match result is read as a number here, so 1 or 0 is compared directly.
        EXPECT_EQ(rs->IdxField(1)->IntegerValue(), c.spanish ? 1 : 0);
    }
    // upper() stays the upper case alone, accents and blanks as they are.
    auto rs = spanish.Select("SELECT upper(?1)", {SQLValue(std::string("corazón\u00A0sano"))});
    ASSERT_TRUE(rs && !rs->IsEOF());
    EXPECT_EQ(rs->IdxField(1)->StringValue(), "CORAZÓN\u00A0SANO");
}

TEST_F(SQLTextFunctionsTest, UnicodeOrderIsTheConnectionLanguagesAlphabet) {
    const std::vector<std::string> rows = {"Zonas anatómicas",
                                           "Órganos de los sentidos",
                                           "Útero",
                                           "Apnea",
                                           "Ápice",
                                           "Apice",
                                           "Oído",
                                           "Oreja",
                                           "Estómago",
                                           "Estrés",
                                           "estrés",
                                           "Ñandú",
                                           "Nariz",
                                           "Boca",
                                           "Caña",
                                           "Canal",
                                           "Cana",
                                           "cana",
                                           "Canoa",
                                           "Caño",
                                           "zumbido",
                                           "aurícula",
                                           "Estre\u0301s crónico"};
    // Builds a fresh database for locale, named after it, inserts every row, and returns the names
    // in the order COLLATE UNICODE gives.
    auto sorted = [&](const std::string& locale) {
        SQLDatabase d;
        EXPECT_TRUE(create(d, locale + ".db", locale));
        d.SQLExecute("CREATE TABLE t (name TEXT)");
        for (const auto& n : rows)
            EXPECT_TRUE(d.Execute("INSERT INTO t VALUES (?1)", {SQLValue(n)}));
        std::vector<std::string> names;
        for (auto rs = d.Select("SELECT name FROM t ORDER BY name COLLATE UNICODE ASC", {}); rs && !rs->IsEOF();
             rs->MoveNext())
            names.push_back(rs->IdxField(1)->StringValue());
        return names;
    };
    // Spanish: "ñ" is a letter of its own after "n" (Canal, Canoa, Caña, Caño; Nariz, Ñandú); letter
    // case and accents only order names that are otherwise equal (cana, Cana; Apice, Ápice), and a
    // lower-case initial sorts with its letter.
    const std::vector<std::string> spanish = {"Apice",
                                              "Ápice",
                                              "Apnea",
                                              "aurícula",
                                              "Boca",
                                              "cana",
                                              "Cana",
                                              "Canal",
                                              "Canoa",
                                              "Caña",
                                              "Caño",
                                              "Estómago",
                                              "estrés",
                                              "Estrés",
                                              "Estre\u0301s crónico",
                                              "Nariz",
                                              "Ñandú",
                                              "Oído",
                                              "Oreja",
                                              "Órganos de los sentidos",
                                              "Útero",
                                              "Zonas anatómicas",
                                              "zumbido"};
    EXPECT_EQ(sorted("es"), spanish);
    // English: "ñ" is an "n" with a mark, so "Caña" comes right after "Cana", and "Ñandú" among the N's.
    const auto en = sorted("en");
    auto at = [&](const std::string& name) { return std::find(en.begin(), en.end(), name) - en.begin(); };
    // Caña sits directly after Cana and before Canal, because ñ sorts as n with a mark.
    EXPECT_EQ(at("Caña"), at("Cana") + 1);
    EXPECT_LT(at("Caña"), at("Canal"));
    EXPECT_LT(at("Ñandú"), at("Nariz"));
    EXPECT_LT(at("aurícula"), at("Boca"));
    EXPECT_LT(at("Útero"), at("zumbido"));
}
