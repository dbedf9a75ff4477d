/*
 * Tests the main window's entry search, from EntrySearch's query builders and its SearchCache up
 * to keys typed and pasted into the search box. Most tests gather the listed rows by type and ID
 * from namesListbox. They compare those rows with expectations computed from the text database
 * using plain upper-casing and substring tests (blankBounded, containsText, model) rather than the
 * search's SQL. The SearchTest fixture drives the window in two ways: by setting the slider
 * breadth (0 to 3) and calling FillNamesListBox, or by sending real key and clipboard events once
 * clickIntoBox has given the box focus. Several tests run DELETE FROM notes before adding their
 * own note, so only that note can affect the result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "MainWindowFixture.h"
#include "common/TestSupport.h"
#include "content/DescriptionPage.h"
#include "content/ListItem.h"
#include "core/Pictures.h"
#include "core/myIconCanvas.h"
#include "mainwindow/EntrySearch.h"
#include "platform/FolderItem.h"
#include "platform/Label.h"
#include "platform/Text.h"

using namespace mainwindow_test;

namespace {
// What the blank-bounded and the contains tests mean, written independently of the SQL.
bool blankBounded(const std::string& column, const std::string& t) {
    // Matches when the upper-cased column equals t, or t appears with a blank before and after it,
    // with a blank after it, or with a blank before it. For example, with column "Ear points" and
    // t "POINTS", u is "EAR POINTS", which contains " POINTS", so the result is true; t "OINT"
    // passes none of the four tests. Only the column is upper-cased here, so callers pass t
    // already upper-cased.
    const std::string u = Uppercase(column);
    return u == t || u.find(" " + t + " ") != std::string::npos || u.find(t + " ") != std::string::npos ||
           u.find(" " + t) != std::string::npos;
}
bool containsText(const std::string& column, const std::string& t) {
    // A plain substring test on the upper-cased column; as with blankBounded, t must already be
    // upper case.
    return Uppercase(column).find(t) != std::string::npos;
}

// One chartinfo row, holding the two columns the chart search looks at.
struct Row {
    int64_t id;
    std::string name, description;
};
// Reads every chart in the current text database; a null or empty result set yields an empty
// vector.
std::vector<Row> chartRows() {
    std::vector<Row> rows;
    auto rs = App::get().txtDB->SQLSelect("SELECT id, name, description FROM chartinfo");
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        rows.push_back({rs->Field("id")->IntegerValue(), rs->Field("name")->StringValue(),
                        rs->Field("description")->StringValue()});
    return rows;
}

class SearchTest : public MainWindowTest {
protected:
    // Only rows whose ItemType equals type count, and rows for which itemOfRow gives nothing are
    // skipped. A set is used, so the comparison ignores row order.
    std::set<int64_t> listedIDs(const std::string& type) const {
        std::set<int64_t> ids;
        for (int r = 0; r < w->namesListbox->ListCount(); ++r) {
            if (auto item = w->itemOfRow(r); item && item->ItemType == type)
                ids.insert(item->ID);
        }
        return ids;
    }
    // The breadth is set before the fill, so the fill reads the new value; the explicit fill then
    // makes the result independent of whatever the slider change itself does.
    void search(const std::string& text, int breadth) {
        w->broadFocusedSlider->setValue(breadth);
        w->FillNamesListBox(text);
    }
    // The user clicks into the search box: the window is active and the box has the keyboard focus.
    QLineEdit* clickIntoBox() {
        // The cast relies on SearchBox wrapping a QLineEdit.
        auto* box = static_cast<QLineEdit*>(w->SearchBox->widget());
        // Keyboard focus only lands in the active window, so the window is activated before the
        // click.
        QApplication::setActiveWindow(box->window());
        QTest::mouseClick(box, Qt::LeftButton);
        // Events are processed for up to 5000 ms until the box has focus; EXPECT rather than
        // ASSERT lets the test go on and fail at its own checks.
        EXPECT_TRUE(Runtime::processEventsUntil([&] { return box->hasFocus(); }, 5000));
        return box;
    }
    // Types the text key by key, each key down and up, as a keyboard with these letters does.
    static void type(QWidget* box, const std::string& text) {
        // toUcs4 walks code points, so a precomposed "é" is sent as one key event carrying that
        // text.
        for (const char32_t c : QString::fromStdString(text).toUcs4()) {
            const QString t = QString::fromUcs4(&c, 1);
            // Lower-case ASCII letters map to their key code; for example 'c' gives Key_A + 2,
            // which is Key_C. Every other character, including upper-case letters, spaces and
            // accented letters, is sent as Key_unknown with its text attached.
            const int key = c >= 'a' && c <= 'z' ? Qt::Key_A + int(c - 'a') : Qt::Key_unknown;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
            QApplication::sendEvent(box, &release);
        }
    }
    // Empties the box as a user does: select all, delete.
    void emptyBox(QLineEdit* box) {
        // Ctrl+A selects everything so that a single Backspace deletes it; the ASSERT stops the
        // test if the box is not left empty.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        ASSERT_EQ(w->SearchBox->Text(), "");
    }
    void paste(QLineEdit* box, const std::string& text) {
        // The text arrives in one edit through the clipboard and Ctrl+V, unlike type, which sends
        // one key at a time; the tests compare the two paths.
        QApplication::clipboard()->setText(QString::fromStdString(text));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(w->SearchBox->Text(), text);
    }
    // Every listed entry, as type and ID.
    std::set<std::pair<std::string, int64_t>> listed() const {
        // Header rows are left out, and entries are keyed by type as well as ID because IDs repeat
        // across charts, protocols and points.
        std::set<std::pair<std::string, int64_t>> out;
        for (int r = 0; r < w->namesListbox->ListCount(); ++r)
            if (auto item = w->itemOfRow(r); item && item->ItemType != "Header")
                out.insert({item->ItemType, item->ID});
        return out;
    }
};
} // namespace

// For each text and each breadth, the expected set uses these rules: at 0, blank-bounded on the
// name; at 1, contains on the name; at 2 and 3, contains on the name or the description.
// searchText must hold the text exactly as it was given.
TEST_F(SearchTest, ChartsMatchBlankBoundedAtZeroContainsAtOneAndDescriptionsFromTwo) {
    const auto rows = chartRows();
    for (const std::string text : {"points", "oint", "ear", "zones"}) {
        // Upper-cased once here, because both helpers expect an upper-case search term.
        const std::string t = Uppercase(text);
        for (int breadth = 0; breadth <= 3; ++breadth) {
            std::set<int64_t> expected;
            for (const auto& r : rows) {
                const bool hit = breadth == 0   ? blankBounded(r.name, t)
                                 : breadth == 1 ? containsText(r.name, t)
                                                : containsText(r.name, t) || containsText(r.description, t);
                if (hit)
                    expected.insert(r.id);
            }
            search(text, breadth);
            // The text and breadth are streamed into the message so a failure names its case.
            EXPECT_EQ(listedIDs("Charts"), expected) << text << " at " << breadth;
            EXPECT_EQ(App::get().searchText, text);
        }
    }
    // Blank-bounded and contains differ on this content, so the table above shows both rules.
    search("oint", 0);
    // At breadth 0, "oint" only matches with a blank beside it, so nothing is listed. At breadth 1
    // it matches inside words, so the two rules give different results on this content.
    EXPECT_TRUE(listedIDs("Charts").empty());
    search("oint", 1);
    EXPECT_FALSE(listedIDs("Charts").empty());
}

TEST_F(SearchTest, HeadersStayCountIsShownAndRowsKeepListOrder) {
    // A text matching nothing leaves only the four header rows.
    search("zzqq-nothing", 1);
    EXPECT_EQ(w->namesListbox->ListCount(), 4);
    EXPECT_EQ(w->ListItemsCountText->Text(), "0" + Strings::translate("ITEMS"));
    // A filtered fill leaves the header rows of the full list alone.
    EXPECT_GT(App::get().pointsRowIndex, 3);

    search("pain", 1);
    std::vector<int64_t> indexes;
    // Column 1 holds each row's index in the full list, so sorted indexes mean the filtered rows
    // keep the full list's order.
    for (int r = 0; r < w->namesListbox->ListCount(); ++r)
        indexes.push_back(int64_t(Val(w->namesListbox->Cell(r, 1))));
    EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
    // The count leaves out the four headers; for example, 14 rows show "10" followed by the
    // translated ITEMS text.
    EXPECT_EQ(w->ListItemsCountText->Text(),
              Str(int64_t(w->namesListbox->ListCount() - 4)) + Strings::translate("ITEMS"));
    // After a filtered fill, no row is selected.
    EXPECT_EQ(w->namesListbox->ListIndex(), -1);
}

TEST_F(SearchTest, BreadthThreeAddsTheProtocolsOfMatchingPoints) {
    // A point whose name matches, and the protocols that hold it.
    auto rs = App::get().txtDB->SQLSelect("SELECT p.name AS name, ptp.protocol_id AS pid FROM PointInfo p, "
                                          "ProtocolToPoint ptp WHERE ptp.point_id = p.id "
                                          "ORDER BY p.id LIMIT 1");
    ASSERT_TRUE(rs && !rs->IsEOF());
    const std::string pointName = rs->Field("name")->StringValue();
    const int64_t protocolID = rs->Field("pid")->IntegerValue();
    search(pointName, 3);
    EXPECT_TRUE(listedIDs("Protocols").count(protocolID)) << pointName;
    search(pointName, 1);
    // At breadth 1, protocols match on their name alone, so the protocol's absence is only checked
    // when its own name does not contain the point's name.
    auto protocolName = App::get().txtDB->Select("SELECT name, description, causes, treatment, complications FROM "
                                                 "protocolinfo WHERE id = ?1",
                                                 {SQLValue(protocolID)});
    if (!containsText(protocolName->Field("name")->StringValue(), Uppercase(pointName))) {
        EXPECT_FALSE(listedIDs("Protocols").count(protocolID));
    }
}

TEST_F(SearchTest, NotesAreFoundAtEveryBreadthAndQuotesAndWildcardsMatchThemselves) {
    auto chart = firstItem("Charts");
    auto protocol = firstItem("Protocols");
    auto point = firstItem("Points");
    // The chart note holds an apostrophe and text that would close a quoted SQL literal and run
    // another statement; the count at the end shows that the notes table is untouched.
    addNote("Charts", chart->ID, "Asked o'brien about it');DROP TABLE notes;--");
    addNote("Protocols", protocol->ID, "improved 50% after two weeks");
    addNote("Points", point->ID, "use a_c here");

    struct Case {
        std::string text;
        bool chart, protocol, point;
    };
    // "5_%" and "improved %" would match these notes if "_" and "%" acted as LIKE wildcards, so a
    // false result shows they are matched literally. "a\c" checks that the backslash is matched
    // literally as well.
    const std::vector<Case> cases = {
        {"o'brien", true, false, false},     {"');drop table notes;--", true, false, false},
        {"50%", false, true, false},         {"5_%", false, false, false}, // "_" is no wildcard
        {"improved %", false, false, false},                               // "%" is no wildcard
        {"a_c", false, false, true},         {"abc", false, false, false},
        {"a\\c", false, false, false},
    };
    // Notes are matched at every breadth, so each case expects the same result at 0 through 3.
    for (const auto& c : cases) {
        for (int breadth = 0; breadth <= 3; ++breadth) {
            search(c.text, breadth);
            SCOPED_TRACE(c.text + " at " + std::to_string(breadth));
            EXPECT_EQ(listedIDs("Charts").count(chart->ID) == 1, c.chart);
            EXPECT_EQ(listedIDs("Protocols").count(protocol->ID) == 1, c.protocol);
            EXPECT_EQ(listedIDs("Points").count(point->ID) == 1, c.point);
        }
    }
    // Three notes are still present, so none of the note or search texts was run as SQL.
    auto still = App::get().notesDB->SQLSelect("SELECT count(*) AS n FROM notes");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->Field("n")->IntegerValue(), 3);
}

TEST_F(SearchTest, EscapingKeepsTheTextAndEscapesOnlyWildcardsAndTheEscape) {
    // Only %, _ and the backslash get a backslash in front of them, and the apostrophe is left
    // alone; for example, "a\b" becomes "a\\b".
    EXPECT_EQ(EntrySearch::escapeLike("o'brien 50%_a\\b"), "o'brien 50\\%\\_a\\\\b");
    // Surrounding blanks, including a tab, are trimmed and the rest is upper-cased.
    EXPECT_EQ(EntrySearch::normalise("  ear lobe \t"), "EAR LOBE");
    // A no-break space, a thin space and a newline are trimmed, and "e" followed by a combining
    // acute accent is composed into one letter before upper-casing.
    EXPECT_EQ(EntrySearch::normalise("\u00A0estre\u0301s\u2009\n"), "ESTRÉS");
    // The search text must not appear in the SQL string, so it has to be bound as a parameter.
    const auto q = EntrySearch::charts("O'B", 0);
    EXPECT_EQ(q.sql.find("O'B"), std::string::npos); // never spliced
}

TEST_F(SearchTest, SearchBoxIconAndSliderDriveTheList) {
    const int full = w->namesListbox->ListCount();
    // Gaining focus clears the box of its placeholder.
    w->SearchBox_GotFocus(*w->SearchBox);
    EXPECT_EQ(w->SearchBox->Text(), "");

    w->SearchBox->setText("p");
    // After one character the clear icon appears and the box narrows from 258 to 236, but the list
    // is not filtered yet.
    w->SearchBox_KeyUp(*w->SearchBox, "p");
    EXPECT_TRUE(w->ClearSearchIcon->Visible());
    EXPECT_EQ(w->SearchBox->Width(), 236);
    EXPECT_EQ(w->namesListbox->ListCount(), full); // one character lists everything

    w->SearchBox->setText("pain");
    // With four characters the list is filtered.
    w->SearchBox_KeyUp(*w->SearchBox, "n");
    const int filtered = w->namesListbox->ListCount();
    EXPECT_LT(filtered, full);
    // Moving the slider keeps the current search text.
    w->broadFocusedSlider->setValue(0);
    EXPECT_EQ(App::get().searchText, "pain");

    // Clicking the icon at (3, 3) empties the box, hides the icon, restores the 258 width and the
    // full list, and selects row 0.
    w->ClearSearchIcon->Event_MouseDown(3, 3);
    EXPECT_EQ(w->SearchBox->Text(), "");
    EXPECT_FALSE(w->ClearSearchIcon->Visible());
    EXPECT_EQ(w->SearchBox->Width(), 258);
    EXPECT_EQ(w->namesListbox->ListCount(), full);
    EXPECT_EQ(w->namesListbox->ListIndex(), 0);

    // Losing focus with an empty box writes the placeholder into it. A slider change after that
    // must not treat the placeholder as a search, so searchText stays empty.
    w->SearchBox_LostFocus(*w->SearchBox);
    EXPECT_EQ(w->SearchBox->Text(), "Search...");
    w->broadFocusedSlider->setValue(2); // the placeholder is no search
    EXPECT_EQ(w->namesListbox->ListCount(), full);
    EXPECT_EQ(App::get().searchText, "");
}

namespace {
// The text database's rows, for a model of the search written with the toolkit's upper-casing and
// plain substring tests instead of SQL.
struct ContentRows {
    // A row as the model sees it: the columns are kept in the order given to read, because model's
    // any() checks only the first n of them.
    struct Row {
        int64_t id;
        std::vector<std::string> columns; // the name first
    };
    std::vector<Row> charts, protocols, points;
    // Each pair is a protocol ID followed by a point ID, as read from ProtocolToPoint.
    std::vector<std::pair<int64_t, int64_t>> links; // protocol, point

    // Builds, for example, "SELECT id, name, description FROM chartinfo"; the same column names
    // are then used to look up each field.
    static std::vector<Row> read(const std::string& table, const std::vector<std::string>& columns) {
        std::string sql = "SELECT id";
        for (const auto& c : columns)
            sql += ", " + c;
        std::vector<Row> rows;
        for (auto rs = App::get().txtDB->SQLSelect(sql + " FROM " + table); rs && !rs->IsEOF(); rs->MoveNext()) {
            Row r{rs->Field("id")->IntegerValue(), {}};
            for (const auto& c : columns)
                r.columns.push_back(rs->Field(c)->StringValue());
            rows.push_back(r);
        }
        return rows;
    }
    static ContentRows load() {
        ContentRows c;
        c.charts = read("chartinfo", {"name", "description"});
        // Column order matters here. Protocols at breadth 2 and above test all five columns,
        // points test all five at every breadth, and the breadth-3 linking looks only at a point's
        // first two columns.
        c.protocols = read("protocolinfo", {"name", "description", "causes", "treatment", "complications"});
        c.points = read("pointinfo", {"name", "description", "tcm", "aka", "emotions"});
        for (auto rs = App::get().txtDB->SQLSelect("SELECT protocol_id, point_id FROM ProtocolToPoint");
             rs && !rs->IsEOF(); rs->MoveNext())
            c.links.emplace_back(rs->Field("protocol_id")->IntegerValue(), rs->Field("point_id")->IntegerValue());
        return c;
    }
};

struct Expected {
    std::set<int64_t> charts, protocols, points;
};

// Charts match at 0 by a blank-bounded name, at 1 by a name containing the text, and at 2 and 3 by
// a name or description containing it. Protocols follow the same pattern, but use all five columns
// from breadth 2. Points use all five columns at every breadth, blank-bounded at 0 and contains
// above it.
Expected model(const ContentRows& c, const std::string& text, int breadth) {
    // Upper-cased and then trimmed, so " ear " gives "EAR".
    const std::string t = Trim(Uppercase(text));
    // Tests the first `columns` columns, capped at the row's size, with either the bounded or the
    // contains rule.
    auto any = [&](const ContentRows::Row& r, size_t columns, bool bounded) {
        for (size_t k = 0; k < columns && k < r.columns.size(); ++k)
            if (bounded ? blankBounded(r.columns[k], t) : containsText(r.columns[k], t))
                return true;
        return false;
    };
    Expected e;
    for (const auto& r : c.charts)
        if (breadth == 0 ? any(r, 1, true) : any(r, breadth == 1 ? 1 : 2, false))
            e.charts.insert(r.id);
    for (const auto& r : c.protocols)
        if (breadth == 0 ? any(r, 1, true) : any(r, breadth == 1 ? 1 : 5, false))
            e.protocols.insert(r.id);
    std::set<int64_t> linkingPoints;
    for (const auto& r : c.points) {
        // Points always look at five columns; only the rule changes, switching to blank-bounded at
        // breadth 0.
        if (any(r, 5, breadth == 0))
            e.points.insert(r.id);
        // A point links its protocols when its name or description contains the text, whatever the
        // breadth; the set is only used at breadth 3.
        if (any(r, 2, false))
            linkingPoints.insert(r.id);
    }
    // At breadth 3, every protocol linked to such a point is added, even if its own columns do not
    // match.
    if (breadth == 3)
        for (const auto& [protocol, point] : c.links)
            if (linkingPoints.count(point))
                e.protocols.insert(protocol);
    return e;
}
} // namespace

TEST_F(SearchTest, AccentedTextMatchesInEitherCaseAtEveryBreadthInBothLanguages) {
    struct Case {
        std::string lang, text;
    };
    const std::vector<Case> cases = {
        {Strings::kSpanish, "estrés"},  {Strings::kSpanish, "ESTRÉS"},  {Strings::kSpanish, "corazón"},
        {Strings::kSpanish, "CORAZÓN"}, {Strings::kSpanish, "hígado"},  {Strings::kSpanish, "hélix"},
        {Strings::kSpanish, "órgano"},  {Strings::kSpanish, "Ápice"},   {Strings::kSpanish, "útero"},
        {Strings::kSpanish, "ear"},     {Strings::kEnglish, "corazón"}, {Strings::kEnglish, "CORAZÓN"},
        {Strings::kEnglish, "heart"},
    };
    for (const std::string& lang : {std::string(Strings::kSpanish), std::string(Strings::kEnglish)}) {
        useLanguage(lang);
        // The rows are read after switching language, so the model sees the same text database as
        // the search.
        const ContentRows rows = ContentRows::load();
        // A note in its user's own spelling: found by either case of the word.
        auto noted = firstItem("Charts");
        // Earlier notes are cleared, so this note is the only one that can add a chart.
        App::get().notesDB->SQLExecute("DELETE FROM notes");
        addNote("Charts", noted->ID, "Revisar el Corazón en la próxima sesión");

        for (const auto& c : cases) {
            // Each language runs only its own cases; the English cases include Spanish words,
            // which the model expects to match what the English content holds.
            if (c.lang != lang)
                continue;
            for (int breadth = 0; breadth <= 3; ++breadth) {
                SCOPED_TRACE(lang + " " + c.text + " at " + std::to_string(breadth));
                search(c.text, breadth);
                Expected e = model(rows, c.text, breadth);
                // The model knows nothing about notes, so the noted chart is added when the note
                // contains the text. This relies on Uppercase turning "corazón" and "Corazón" into
                // the same string.
                if (containsText("Revisar el Corazón en la próxima sesión", Uppercase(c.text)))
                    e.charts.insert(noted->ID);
                EXPECT_EQ(listedIDs("Charts"), e.charts);
                EXPECT_EQ(listedIDs("Protocols"), e.protocols);
                EXPECT_EQ(listedIDs("Points"), e.points);
            }
        }
    }
    // Spelled out: the Spanish protocol "Estrés" is found by its lower-case name, and both cases of
    // "corazón" find the same, non-empty list.
    useLanguage(Strings::kSpanish);
    // Breadth 0 uses blank-bounded names, so the lower-case "estrés" must still match the name
    // "Estrés".
    search("estrés", 0);
    const auto protocols = listedNames("Protocols");
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), "Estrés"), protocols.end());
    search("corazón", 1);
    const auto lower = listedNames("Points");
    // The upper-case spelling must give exactly the same points as the lower-case one.
    search("CORAZÓN", 1);
    EXPECT_EQ(listedNames("Points"), lower);
    EXPECT_FALSE(lower.empty());
}

TEST_F(SearchTest, SpanishListsSortAccentedNamesAmongTheirBaseLetters) {
    useLanguage(Strings::kSpanish);
    // The first letter of each name without its accent.
    auto base = [](const std::string& name) {
        // Compares each name's leading UTF-8 bytes with the upper-case accented initials and
        // returns the plain letter. Any other name gives its first byte, so "Ápice" counts as 'A'
        // and sorts before "Bazo".
        static const std::vector<std::pair<std::string, char>> accented = {{"Á", 'A'}, {"É", 'E'}, {"Í", 'I'},
                                                                           {"Ó", 'O'}, {"Ú", 'U'}, {"Ñ", 'N'}};
        for (const auto& [a, b] : accented)
            if (name.rfind(a, 0) == 0)
                return b;
        return name[0];
    };
    for (const char* group : {"Charts", "Protocols", "Points"}) {
        const auto names = listedNames(group);
        for (size_t i = 1; i < names.size(); ++i)
            EXPECT_LE(base(names[i - 1]), base(names[i])) << group << ": " << names[i - 1] << " before " << names[i];
    }
    auto at = [&](const std::string& group, const std::string& name) {
        const auto names = listedNames(group);
        // Gives the name's position in the group, or the group's size when the name is absent.
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_LT(at("Points", "Ápice de la oreja"), at("Points", "Bazo"));
    const auto points = listedNames("Points");
    const auto apex = at("Points", "Ápice de la oreja");
    ASSERT_GT(apex, 0);
    // The name just before "Ápice de la oreja" also starts with A, so the accented name sits among
    // the A's rather than at either end of the list.
    EXPECT_EQ(base(points[size_t(apex - 1)]), 'A'); // among the A's
    EXPECT_LT(at("Points", "Útero"), at("Points", "Vago"));
    EXPECT_LT(at("Charts", "Órganos de los sentidos"), at("Charts", "Zonas anatómicas"));
}

TEST_F(SearchTest, PastedTextFindsWhatTheSameWordTypedComposedFinds) {
    useLanguage(Strings::kSpanish);
    const int full = w->namesListbox->ListCount();
    // A note stored as its user's keyboard wrote it, decomposed.
    auto noted = firstItem("Points");
    addNote("Points", noted->ID, "Paciente con estre\u0301s y dolor de rin\u0303o\u0301n");

    struct Case {
        std::string typed, pasted;
    };
    const std::vector<Case> cases = {
        {"estrés", "estre\u0301s"},           // a letter and a combining accent
        {"riñón", "rin\u0303o\u0301n"},       // two of them
        {"estrés", "\u00A0estrés"},           // a leading no-break space, from a web page
        {"corazón", "\tcorazo\u0301n\u00A0"}, // a tab before, a no-break space after
        {"hígado", "\u2009hi\u0301gado\r\n"}, // a thin space, a line end
        {"oreja", "\u202Foreja\u3000"},       // the narrow and the ideographic space
    };
    QLineEdit* box = clickIntoBox();
    for (const auto& c : cases) {
        // The test runs at breadths 0, 1 and 3; in each, the typed word and each pasted form must
        // list the same entries.
        for (int breadth : {0, 1, 3}) {
            SCOPED_TRACE(c.typed + " at " + std::to_string(breadth));
            w->broadFocusedSlider->setValue(breadth);
            emptyBox(box);
            type(box, c.typed);
            ASSERT_EQ(w->SearchBox->Text(), c.typed);
            // The typed result must be non-empty and shorter than the full list, so the comparison
            // is not between two full or two empty lists.
            const auto typed = listed();
            EXPECT_FALSE(typed.empty());
            EXPECT_LT(w->namesListbox->ListCount(), full);
            emptyBox(box);
            paste(box, c.pasted);
            EXPECT_EQ(listed(), typed);
        }
    }
    // The decomposed note is found by the composed word, at the narrowest breadth too.
    w->broadFocusedSlider->setValue(0);
    emptyBox(box);
    type(box, "riñón");
    EXPECT_TRUE(listed().count({"Points", noted->ID}));

    // A decomposed "é" alone is one character: no search yet.
    emptyBox(box);
    // The decomposed pair normalises to a single "é", which counts as one character, so the list
    // stays full and searchText stays empty.
    paste(box, "e\u0301");
    EXPECT_EQ(w->namesListbox->ListCount(), full);
    EXPECT_EQ(App::get().searchText, "");
}

TEST_F(SearchTest, KeysThatLeaveTheSearchAsItWasKeepTheSelectedEntry) {
    QLineEdit* box = clickIntoBox();
    // Four letters filter the list.
    QTest::keyClicks(box, "pain");
    int row = -1;
    // Finds the first entry row; it must come after at least one header row.
    for (int r = 0; r < w->namesListbox->ListCount() && row < 0; ++r)
        if (w->itemOfRow(r)->ItemType != "Header")
            row = r;
    ASSERT_GT(row, 0);
    selectRow(row);
    const auto entry = w->selectedItem();
    ASSERT_TRUE(entry);
    // With an entry selected, Print is enabled and shows its normal picture.
    EXPECT_TRUE(w->PrintButton->Enabled());
    EXPECT_EQ(w->PrintButton->currImage, w->PrintButton->icon);

    // Focus is returned to the box before the keys are tried.
    box = clickIntoBox();
    struct Keys {
        const char* what;
        std::function<void()> press;
    };
    const std::vector<Keys> keys = {
        {"Down", [&] { QTest::keyClick(box, Qt::Key_Down); }},
        {"Escape", [&] { QTest::keyClick(box, Qt::Key_Escape); }},
        {"End", [&] { QTest::keyClick(box, Qt::Key_End); }},
        // Typed fast: the letter's key comes up after the Backspace went down.
        {"a letter typed and deleted",
         [&] {
             // The X goes down, then the Backspace goes down, and only then do both come up; by
             // the time the X key comes up, the text is already "pain" again.
             QTest::keyPress(box, Qt::Key_X);
             QTest::keyPress(box, Qt::Key_Backspace);
             QTest::keyRelease(box, Qt::Key_X);
             QTest::keyRelease(box, Qt::Key_Backspace);
         }},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        // loadsFinished counts page loads, so an unchanged count means the entry's page was not
        // loaded again.
        const int before = w->webViewer->loadsFinished();
        k.press();
        EXPECT_EQ(w->SearchBox->Text(), "pain");
        EXPECT_EQ(w->selectedItem(), entry);
        EXPECT_EQ(w->webViewer->loadsFinished(), before);
    }

    // Tab into an empty box from the list: the placeholder goes, the full list and its entry stay;
    // a letter typed and deleted there is still no search.
    w->ClearSearchIcon->Event_MouseDown(3, 3);
    selectRow(row);
    const auto shown = w->selectedItem();
    w->SearchBox_LostFocus(*w->SearchBox);
    ASSERT_EQ(w->SearchBox->Text(), Strings::translate("SEARCH_DOT_DOT_DOT"));
    w->namesListbox->widget()->setFocus();
    // Tab moves focus from the list into the box, which removes the placeholder without changing
    // the list or the selection.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return box->hasFocus(); }, 5000));
    EXPECT_EQ(w->SearchBox->Text(), "");
    EXPECT_EQ(w->selectedItem(), shown);
    // One letter followed by its deletion never makes a search, so the shown entry stays selected
    // and Notes stays enabled.
    QTest::keyClick(box, Qt::Key_X);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(w->selectedItem(), shown);
    EXPECT_TRUE(w->NotesIcon->Enabled());
}

TEST_F(SearchTest, WithoutASelectedRowNotesAndPrintShowTheirGreyPictures) {
    for (const std::string& lang : {std::string(Strings::kEnglish), std::string(Strings::kSpanish)}) {
        SCOPED_TRACE(lang);
        useLanguage(lang);
        const bool es = lang == Strings::kSpanish;
        // The always-true test picks the first entry row.
        selectRow(firstViewRow([](ListItem&) { return true; }));
        EXPECT_EQ(w->NotesIcon->currImage, es ? Pictures::notes_icon_es() : Pictures::notes_icon());
        EXPECT_EQ(w->PrintButton->currImage, es ? Pictures::print_icon_es() : Pictures::print_icon());

        QLineEdit* box = clickIntoBox();
        emptyBox(box);
        // Two letters filter the list and leave no row selected, so Notes and Print switch to
        // their grey pictures for the current language and are disabled.
        QTest::keyClicks(box, "ea");
        ASSERT_EQ(w->namesListbox->ListIndex(), -1);
        EXPECT_EQ(w->NotesIcon->currImage, es ? Pictures::notes_icon_grey_es() : Pictures::notes_icon_grey());
        EXPECT_EQ(w->PrintButton->currImage, es ? Pictures::print_icon_grey_es() : Pictures::print_icon_grey());
        EXPECT_FALSE(w->NotesIcon->Enabled());
        EXPECT_FALSE(w->PrintButton->Enabled());

        selectRow(firstViewRow([](ListItem&) { return true; }));
        EXPECT_TRUE(w->PrintButton->Enabled());
        EXPECT_EQ(w->PrintButton->currImage, es ? Pictures::print_icon_es() : Pictures::print_icon());
        // The search is cleared so the next language starts from the full list.
        w->ClearSearchIcon->Event_MouseDown(3, 3);
    }
}

namespace {
// The highlighted texts of the page the viewer was last given.
std::vector<std::string> highlighted(const std::string& html) {
    // For each opening marker, takes the text up to the next closing marker after it. If there is
    // none, find gives npos and substr takes the rest of the page.
    std::vector<std::string> out;
    for (size_t at = html.find(DescriptionPage::kHighlightOpen); at != std::string::npos;
         at = html.find(DescriptionPage::kHighlightOpen, at + 1)) {
        const size_t from = at + DescriptionPage::kHighlightOpen.size();
        out.push_back(html.substr(from, html.find(DescriptionPage::kHighlightClose, from) - from));
    }
    return out;
}
} // namespace

TEST_F(SearchTest, AnyBlankBetweenWordsFindsAndHighlightsWhatASpaceFinds) {
    struct Case {
        std::string lang, typed;
        std::vector<std::string> pasted;
    };
    const std::vector<Case> cases = {
        {Strings::kEnglish, "shen men", {"shen\u00A0men", "shen\u202Fmen", "shen\tmen", "shen\u2009men"}},
        {Strings::kSpanish, "punto maestro", {"punto\u00A0maestro", "punto\u202Fmaestro", "punto\tmaestro"}},
    };
    for (const auto& c : cases) {
        useLanguage(c.lang);
        // A note holding the words as a word processor joins them.
        App::get().notesDB->SQLExecute("DELETE FROM notes");
        auto noted = firstItem("Charts");
        // The note joins the words with the first pasted blank, which in these cases is the
        // no-break space.
        addNote("Charts", noted->ID, "Revisar " + c.pasted[0] + " hoy");
        QLineEdit* box = clickIntoBox();
        for (int breadth = 0; breadth <= 3; ++breadth) {
            SCOPED_TRACE(c.typed + " at " + std::to_string(breadth));
            w->broadFocusedSlider->setValue(breadth);
            emptyBox(box);
            type(box, c.typed);
            const auto typed = listed();
            // Typing must find the noted chart and at least one other entry.
            EXPECT_TRUE(typed.count({"Charts", noted->ID}));
            EXPECT_GT(typed.size(), 1u);
            for (const auto& p : c.pasted) {
                emptyBox(box);
                paste(box, p);
                EXPECT_EQ(listed(), typed) << "pasted: " << p;
            }
        }
        // The page of the noted entry highlights the words in its note, joined as they are there.
        selectRow(rowOf("Charts", noted->Name.substr(2)));
        const auto marks = highlighted(w->webViewer->lastHTML());
        // The highlight keeps the note's own no-break space between the words.
        EXPECT_NE(std::find(marks.begin(), marks.end(), c.pasted[0]), marks.end());
    }
}

TEST_F(SearchTest, SpanishWordsTypedWithoutAccentsFindAndHighlightTheAccentedOnes) {
    useLanguage(Strings::kSpanish);
    auto chart = firstItem("Charts");
    QLineEdit* box = clickIntoBox();
    // Types the text into an emptied box and returns what is listed.
    auto listedFor = [&](const std::string& text) {
        emptyBox(box);
        type(box, text);
        EXPECT_EQ(w->SearchBox->Text(), text);
        return listed();
    };
    struct Case {
        std::string typed, accented;
    };
    // "riñon" keeps the ñ but drops the accent on the o; "ESTRES" and "Apice" differ in case as
    // well as accents.
    const std::vector<Case> cases = {
        {"corazon", "corazón"}, {"higado", "hígado"}, {"acufenos", "acúfenos"}, {"estres", "estrés"},
        {"ESTRES", "estrés"},   {"riñon", "riñón"},   {"Apice", "ápice"},
    };
    for (int breadth = 0; breadth <= 3; ++breadth) {
        w->broadFocusedSlider->setValue(breadth);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed + " at " + std::to_string(breadth));
            const auto accented = listedFor(c.accented);
            EXPECT_FALSE(accented.empty());
            EXPECT_EQ(listedFor(c.typed), accented);
        }
        SCOPED_TRACE(breadth);
        // Both ways, in notes too: a note typed without accents is found by the accented word.
        App::get().notesDB->SQLExecute("DELETE FROM notes");
        // Accents are folded in both directions: the unaccented note is found by "corazón", and
        // "pinguino" finds "pingüino".
        addNote("Charts", chart->ID, "Revisar el corazon y el pingüino");
        EXPECT_TRUE(listedFor("corazón").count({"Charts", chart->ID}));
        EXPECT_TRUE(listedFor("pinguino").count({"Charts", chart->ID}));
        // "ñ" is a letter of its own: "ano" finds no "año".
        const auto withoutNote = [&] {
            App::get().notesDB->SQLExecute("DELETE FROM notes");
            return listedFor("ano");
        }();
        addNote("Charts", chart->ID, "Un año sin dolor");
        EXPECT_TRUE(listedFor("año").count({"Charts", chart->ID}));
        EXPECT_EQ(listedFor("ano"), withoutNote);
        App::get().notesDB->SQLExecute("DELETE FROM notes");
    }

    // The page marks the accented words that the unaccented search found.
    w->broadFocusedSlider->setValue(1);
    listedFor("corazon");
    const int row = rowOf("Points", "Corazón");
    ASSERT_GE(row, 0);
    selectRow(row);
    const auto marks = highlighted(w->webViewer->lastHTML());
    EXPECT_NE(std::find(marks.begin(), marks.end(), "Corazón"), marks.end());
}

// In English the accent is kept: "café" finds the note, and "cafe" does not.
TEST_F(SearchTest, EnglishSearchesStillTellAccentedLettersApart) {
    auto chart = firstItem("Charts");
    addNote("Charts", chart->ID, "Ask about the café near the clinic");
    QLineEdit* box = clickIntoBox();
    for (int breadth = 0; breadth <= 3; ++breadth) {
        SCOPED_TRACE(breadth);
        w->broadFocusedSlider->setValue(breadth);
        emptyBox(box);
        type(box, "café");
        EXPECT_TRUE(listed().count({"Charts", chart->ID}));
        emptyBox(box);
        type(box, "cafe");
        EXPECT_FALSE(listed().count({"Charts", chart->ID}));
    }
}

// The index is kept between searches; it must never point at entries the list no longer holds.
TEST(SearchCache, TheIndexFollowsTheListsEntries) {
    auto entry = [](const std::string& type, int32_t id) {
        auto item = std::make_shared<ListItem>();
        item->ItemType = type;
        item->ID = id;
        return item;
    };
    // The two vectors hold equal types and IDs in separate ListItem objects, so the index has to
    // follow the vector it is given rather than the objects it saw before.
    const std::vector<std::shared_ptr<ListItem>> first = {entry("Header", 0), entry("Charts", 201), entry("Points", 7)};
    std::vector<std::shared_ptr<ListItem>> others = {entry("Header", 0), entry("Charts", 201), entry("Points", 7)};
    EntrySearch::SearchCache cache;
    // Looks up the (type, ID) key, giving the entries found for it or an empty vector.
    auto indexed = [&](const std::vector<std::shared_ptr<ListItem>>& items, const std::string& type, int64_t id) {
        const auto& index = cache.index(items);
        auto found = index.find({type, id});
        return found == index.end() ? std::vector<ListItem*>() : found->second;
    };
    EXPECT_EQ(indexed(first, "Charts", 201), std::vector<ListItem*>{first[1].get()});
    // The same types and IDs in other entries (a language change), one entry replaced, one more.
    EXPECT_EQ(indexed(others, "Charts", 201), std::vector<ListItem*>{others[1].get()});
    // The entry replaced under the same key must be the one returned.
    others[2] = entry("Points", 7);
    EXPECT_EQ(indexed(others, "Points", 7), std::vector<ListItem*>{others[2].get()});
    others.push_back(entry("Points", 8));
    EXPECT_EQ(indexed(others, "Points", 8), std::vector<ListItem*>{others[3].get()});
    // An empty list indexes nothing.
    EXPECT_TRUE(indexed({}, "Points", 8).empty());
}

TEST_F(SearchTest, ThePointsOfASearchBringEveryProtocolLinkedToThemAndNoOther) {
    auto db = App::get().txtDB;
    std::map<int64_t, std::set<int64_t>> linked;
    for (auto rs = db->SQLSelect("SELECT point_id, protocol_id FROM ProtocolToPoint"); rs && !rs->IsEOF();
         rs->MoveNext())
        linked[rs->Field("point_id")->IntegerValue()].insert(rs->Field("protocol_id")->IntegerValue());
    std::vector<int64_t> points;
    for (auto rs = db->SQLSelect("SELECT id FROM PointInfo"); rs && !rs->IsEOF(); rs->MoveNext())
        points.push_back(rs->Field("id")->IntegerValue());
    // More than ten points have links, so the checks run over real content.
    ASSERT_GT(linked.size(), 10u);
    const auto withoutProtocols =
        std::find_if(points.begin(), points.end(), [&](int64_t p) { return !linked.count(p); });
    ASSERT_NE(withoutProtocols, points.end());
    const int64_t unlinked = *withoutProtocols;

    EntrySearch::SearchCache cache;
    // Each point alone, a point without protocols, every point (with the same ones again) and none.
    for (int64_t point : points) {
        // Each point's protocols must be exactly its linked ones, with each protocol returned only
        // once.
        const std::vector<int64_t> found = cache.protocolsOf(db, {point});
        EXPECT_EQ(std::set<int64_t>(found.begin(), found.end()), linked[point]) << point;
        EXPECT_EQ(std::set<int64_t>(found.begin(), found.end()).size(), found.size()) << "each once";
    }
    EXPECT_TRUE(cache.protocolsOf(db, {unlinked}).empty());
    // Every point is passed twice, yet the result must be the set of all linked protocols.
    std::vector<int64_t> everyPointTwice = points;
    everyPointTwice.insert(everyPointTwice.end(), points.begin(), points.end());
    std::set<int64_t> all;
    for (const auto& [point, protocols] : linked)
        all.insert(protocols.begin(), protocols.end());
    const std::vector<int64_t> found = cache.protocolsOf(db, everyPointTwice);
    EXPECT_EQ(std::set<int64_t>(found.begin(), found.end()), all);
    EXPECT_TRUE(cache.protocolsOf(db, {}).empty());

    // Another content database (the other language's) has links of its own: they are read anew.
    TempDir dir;
    // A separate encrypted database in a temporary folder links the unlinked point to protocol
    // 9999, so a cache that reused db's links would give an empty result.
    auto other = std::make_shared<SQLDatabase>();
    other->DatabaseFile = std::make_shared<FolderItem>(dir.file("other.dat"));
    other->EncryptionKey = "other key";
    ASSERT_TRUE(other->CreateDatabaseFile());
    ASSERT_TRUE(other->Execute("CREATE TABLE ProtocolToPoint (point_id INTEGER, protocol_id INTEGER)", {}));
    ASSERT_TRUE(other->Execute("INSERT INTO ProtocolToPoint VALUES (?1, 9999)", {SQLValue(unlinked)}));
    EXPECT_EQ(cache.protocolsOf(other, {unlinked}), std::vector<int64_t>{9999});
    // Going back to db must still give nothing, so the other database's link is not kept for it.
    EXPECT_EQ(cache.protocolsOf(db, {unlinked}), std::vector<int64_t>{});
}
