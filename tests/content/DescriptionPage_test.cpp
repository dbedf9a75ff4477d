/*
 * Tests the HTML description pages of list entries: the fixed frame around each page, the
 * information page, legends chosen by view and overlay type, note blocks, the section of each
 * entry type, and search highlighting. Each test fills a fresh text database from kContent or its
 * own rows through the fixture, sets the application's overlay, search text and notes, then
 * compares what ListItem::GetText or GetNotes builds, or what DescriptionPage::highlight returns,
 * against literal HTML. The body helper checks the frame and strips it, so most cases compare only
 * what lies between header and closing.
 */
#include <gtest/gtest.h>

#include "content/DescriptionPage.h"
#include "content/ListItem.h"
#include "tests/content/ContentFixture.h"

using namespace contenttest;

namespace {

// Its line breaks are lone carriage returns; the first test pins its length at 425 characters.
const std::string kHeader =
    "<html>\r<head>\r    <META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r"
    "    <style type=\"text/css\">\r        h3\r        {\r            margin-bottom:2px;\r"
    "            color:#227722;\r        }\r        h2\r        {\r             margin-bottom:2px;\r"
    "             color:#227722;\r        }\r        body\r        {\r             font-size: 0.9em;\r"
    "        }\r    </style>\r</head>\r<body style=\"font-family:helvetica, sanserif\">";
// 16 characters, so an empty body makes a page of 425 + 16 = 441 characters.
const std::string kClosing = "</body>\r\r</html>";
// Each highlighted match sits between kOpen and kClose, with the matched text kept as the body had
// it.
const std::string kOpen = "<span style=\"background-color: #FFFF00; font-weight: bold;\">";
const std::string kClose = "</span>";

// Translations are not loaded here, so every caption reads as its key.
const char* const kContent = R"SQL(
INSERT INTO ChartInfo (id, name, description) VALUES
    (1, 'Described', '<p>Chart one</p>'), (2, 'Listed', ''), (3, 'Bare', '');
INSERT INTO PointInfo (id, name, description, tcm, aka, emotions) VALUES
    (1, 'Zeta', 'Zeta text', '', '', ''),
    (2, 'Alpha', 'Alpha text', '', '', ''),
    (3, 'Mid', '', '', '', ''),
    (5, 'Full', 'd', 't', 'a', 'e'),
    (6, 'Nothing', '', '', '', ''),
    (7, 'Spaces', '  ', '', '', NULL);
INSERT INTO ChartToPoint (chart_id, point_id) VALUES (1, 1), (2, 1), (2, 2), (2, 3);
INSERT INTO ProtocolInfo (id, name, description, causes, treatment, complications) VALUES
    (1, 'Proto', 'pdesc', '', 'ptreat', ''), (2, 'Lonely', '', '', '', '');
INSERT INTO ProtocolToPoint (protocol_id, point_id, isSecondary) VALUES (1, 1, 0), (1, 2, 1), (1, 3, 0);
)SQL";

// Builds on ContentTest, whose SetUp gives each test a fresh notes database, a fresh App with the
// overlay off and an empty search.
class DescriptionPageTest : public ContentTest {
protected:
    // The body of a page, after checking its frame.
    std::string body(ListItem item) {
        // GetText reads the application's current text and notes databases, overlay and search
        // text, so each case sets those before calling it.
        const std::string page = item.GetText();
        EXPECT_EQ(page.substr(0, kHeader.size()), kHeader);
        // Header and closing must not overlap for the slice below to be the body; a bare
        // 441-character frame gives an empty body.
        EXPECT_GE(page.size(), kHeader.size() + kClosing.size());
        EXPECT_EQ(page.substr(page.size() - kClosing.size()), kClosing);
        // Drops the first 425 and the last 16 characters.
        return page.substr(kHeader.size(), page.size() - kHeader.size() - kClosing.size());
    }
    // The URL form of a scratch picture, as the pages embed it in legends and the information
    // page.
    static std::string url(const std::string& name) { return App::scratchFolder()->Child(name)->URLPath(); }
};

} // namespace

TEST_F(DescriptionPageTest, FrameIsTheFixedHeaderAndClosing) {
    // Pinning both lengths makes any change to the frame show here before it upsets the other
    // tests.
    EXPECT_EQ(kHeader.size(), 425u);
    EXPECT_EQ(kClosing.size(), 16u);
    EXPECT_EQ(DescriptionPage::pageHeader(), kHeader);
    EXPECT_EQ(DescriptionPage::pageClosing(), kClosing);
    useText(kContent);
    // A group header with the overlay off and no note: nothing between frame parts, search or not.
    app.searchText = "html";
    // With the overlay off and view -1 there is no legend, and the search "html" does not reach
    // into the frame.
    EXPECT_EQ(entry("Header", 0, -1).GetText(), kHeader + kClosing);
}

TEST_F(DescriptionPageTest, InformationPageIsTheLastDisclaimerWithTheStimulatorURL) {
    const std::string stimulator = url("pulsendaProSmall.jpg");
    // The scratch folder's name has a space, which the URL carries as %20.
    ASSERT_NE(stimulator.find("Conchiva%20PC/pulsendaProSmall.jpg"), std::string::npos);
    struct Case {
        std::string rows;
        std::string page;
    };
    // The last Disclaimer row wins, both the upper- and lower-case markers become the URL, and
    // text without a Disclaimer row gives an empty page.
    const std::vector<Case> cases = {
        {"INSERT INTO imageText VALUES ('Disclaimer', 'first'), ('Other', 'x'), ('Disclaimer', '<img "
         "src=\"[PULSENDAURL]\"> [pulsendaurl] ear');",
         "<img src=\"" + stimulator + "\"> " + stimulator + " ear"},
        {"INSERT INTO imageText VALUES ('Disclaimer', 'No marker <b>here</b>');", "No marker <b>here</b>"},
        {"INSERT INTO imageText VALUES ('Other', 'x');", ""},
    };
    // Overlay, search and a header note are all set, so the expected pages prove none of them
    // touches the information page.
    app.overlay.overlayFreqZones = true;
    app.searchText = "ear";
    addNote("Header", 0, "a note on the headers");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // useText numbers each database file, so rows of an earlier case never reach a later one.
        useText(c.rows);
        // Built by hand because entry() would name a header "Charts"; the page is chosen by the
        // name "Information".
        ListItem info;
        info.Name = "Information";
        info.ItemType = "Header";
        info.IsBold = true;
        // No frame, legend, note or highlight on the information page.
        EXPECT_EQ(info.GetText(), c.page);
    }
}

TEST_F(DescriptionPageTest, LegendByViewAndOverlayType) {
    useText(kContent);
    const std::string electrical =
        "<CENTER><h2>ELECTRICAL_BR_FREQUENCIES</h2><IMG BORDER=0 SRC = " + url("ElectricalFrequencyLegend.jpg") +
        "><BR><BR></CENTER>";
    struct Case {
        bool overlay;
        int32_t type;
        int32_t view;
        std::string legend;
    };
    // Type 0 (electrical) shows in views -1, 0 and 1 but not 2 or 3; type 1 shows the chromatic
    // legend, type 2 the laser one, and types 3 and -1 none.
    const std::vector<Case> cases = {
        {false, 0, 1, ""},
        {true, 0, -1, electrical},
        {true, 0, 0, electrical},
        {true, 0, 1, electrical},
        {true, 0, 2, ""},
        {true, 0, 3, ""},
        {true, 1, 0,
         "<CENTER><h2>TREATMENT_BR_COLORS</h2><IMG BORDER=0 SRC = " + url("ChromaticFrequencyLegend.jpg") +
             "><BR><BR></CENTER>"},
        {true, 2, 1,
         "<CENTER><h2>LASER_BR_FREQUENCIES</h2><IMG BORDER=0 SRC = " + url("LaserFrequencyLegend.jpg") +
             "><BR><BR></CENTER>"},
        {true, 3, 1, ""},
        {true, -1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " view " + std::to_string(c.view));
        app.overlay.overlayFreqZones = c.overlay;
        app.overlay.currOverlayType = c.type;
        // A header shows the legend alone; a chart puts it before its section.
        EXPECT_EQ(body(entry("Header", 0, c.view)), c.legend);
        // Chart 1 has its own description, so its section follows the legend unchanged whatever
        // the view.
        EXPECT_EQ(body(entry("Charts", 1, c.view)),
                  c.legend + "<h2><center>DESCRIPTION</center></h2><br /><p>Chart one</p><br />");
    }
}

TEST_F(DescriptionPageTest, NoteBlockIsEscapedWithItsBreaksAndBlanksKept) {
    useText(kContent);
    struct Case {
        std::string note;
        std::string block;
    };
    // A note of blanks only gives no block; "\n", "\r\n" and a lone "\r" each become one <br>;
    // blanks at either end stay; markup characters are escaped.
    const std::vector<Case> cases = {
        {" \n \r\n\t", ""},
        {" first\nsecond ", "<h2><center>NOTES</center></h2><br /> first<br>second <br />"},
        {"a\r\nb\rc", "<h2><center>NOTES</center></h2><br />a<br>b<br>c<br />"},
        {"<script>x & y</script>", "<h2><center>NOTES</center></h2><br />&lt;script&gt;x &amp; y&lt;/script&gt;<br />"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].note);
        // The notes database lives for the whole test, so each case takes its own id to keep
        // earlier notes from matching.
        const int32_t id = 100 + int32_t(i);
        addNote("Points", id, cases[i].note);
        // The note goes before the entry's own section; a note of another type is not this entry's.
        addNote("Charts", id, "not mine");
        EXPECT_EQ(body(entry("Points", id)), cases[i].block + "<h2><center>POINT_INFORMATION</center></h2>");
    }
}

TEST_F(DescriptionPageTest, SectionOfEachType) {
    useText(kContent);
    struct Case {
        std::string type;
        int32_t id;
        std::string body;
    };
    // Chart 2's points come sorted by name, Alpha, Mid, Zeta, and Mid is listed with its empty
    // description; a chart id with no row gives no section at all.
    const std::vector<Case> cases = {
        // A chart shows its description or its points' descriptions (by name, empty ones too), never both.
        {"Charts", 1, "<h2><center>DESCRIPTION</center></h2><br /><p>Chart one</p><br />"},
        {"Charts", 2,
         "<h2><center>POINT_DESCRIPTIONS</center></h2><h3>Alpha</h3>Alpha text<br /><h3>Mid</h3><br />"
         "<h3>Zeta</h3>Zeta text<br />"},
        {"Charts", 3, "<h2><center>POINT_DESCRIPTIONS</center></h2>"},
        {"Charts", 99, ""},
        // Empty fields and points without a description are left out.
        {"Protocols", 1,
         "<h2><center>PROTOCOL_INFORMATION</center></h2><h3>DESCRIPTION:</h3>pdesc<br /><h3>TREATMENT:</h3>ptreat<br />"
         "<br /><h2><center>POINT_INFORMATION</center></h2><h3>Alpha:</h3>Alpha text<br /><h3>Zeta:</h3>Zeta text<br "
         "/>"},
        {"Protocols", 2,
         "<h2><center>PROTOCOL_INFORMATION</center></h2><br /><h2><center>POINT_INFORMATION</center></h2>"},
        {"Points", 5,
         "<h2><center>POINT_INFORMATION</center></h2><h3>DESCRIPTION:</h3>d<br /><h3>TCM:</h3>t<br />"
         "<h3>A_K_A:</h3>a<br /><h3>EMOTIONS:</h3>e<br />"},
        {"Points", 6, "<h2><center>POINT_INFORMATION</center></h2>"},
        // Blanks are a value; NULL reads as empty.
        {"Points", 7, "<h2><center>POINT_INFORMATION</center></h2><h3>DESCRIPTION:</h3>  <br />"},
        {"Header", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + std::to_string(c.id));
        EXPECT_EQ(body(entry(c.type, c.id)), c.body);
    }
}

TEST_F(DescriptionPageTest, HighlightWrapsTextOnlyAndKeepsItsCase) {
    struct Case {
        std::string search;
        std::string body;
        std::string highlighted;
    };
    // Matching ignores case, skips tag text and attribute values (even a ">" inside a quoted
    // value), and runs left to right without overlap, so "aa" in "aaa" marks the first two
    // letters.
    const std::vector<Case> cases = {
        {"ear", "<p>Ear and heart</p>", "<p>" + kOpen + "Ear" + kClose + " and h" + kOpen + "ear" + kClose + "t</p>"},
        {"EAR", "Ear", kOpen + "Ear" + kClose},
        {"center", "<h2><center>center</center></h2>", "<h2><center>" + kOpen + "center" + kClose + "</center></h2>"},
        {"br", "a<br />b", "a<br />b"},
        {"legend", "<IMG BORDER=0 SRC = file:///x/Legend.jpg>Legend",
         "<IMG BORDER=0 SRC = file:///x/Legend.jpg>" + kOpen + "Legend" + kClose},
        {"x", "<a title=\"x>x\">x</a>", "<a title=\"x>x\">" + kOpen + "x" + kClose + "</a>"},
        {" a", "b a a", "b " + kOpen + "a" + kClose + " " + kOpen + "a" + kClose}, // trimmed, as the list's search
        {"aa", "aaa", kOpen + "aa" + kClose + "a"},
        // The typed text is matched in its HTML form, and never cuts a character reference.
        {"a&b", "a&amp;b", kOpen + "a&amp;b" + kClose},
        {"amp", "a&amp;b amp", "a&amp;b " + kOpen + "amp" + kClose},
        {"<b>", "x&lt;b&gt;y <b>", "x" + kOpen + "&lt;b&gt;" + kClose + "y <b>"},
        {"año", "Año", kOpen + "Año" + kClose},
        // Either form of an accented letter finds the other, and a letter written in two is
        // highlighted whole.
        {"estre\u0301s", "<p>Estrés</p>", "<p>" + kOpen + "Estrés" + kClose + "</p>"},
        {"estrés", "Estre\u0301s crónico", kOpen + "Estre\u0301s" + kClose + " crónico"},
        {"cafe", "cafe\u0301", "cafe\u0301"},
        // A "<" that starts no tag is text, as the page shows it.
        {"b", "1 < b", "1 < " + kOpen + "b" + kClose},
        {"", "<p>ear</p>", "<p>ear</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search + " in " + c.body);
        // Blanks folding treats blank characters alike but compares accented letters as written.
        EXPECT_EQ(DescriptionPage::highlight(c.body, c.search, SearchFolding::Blanks), c.highlighted);
    }
}

TEST_F(DescriptionPageTest, HighlightTakesBlanksAlikeAndInSpanishVowelsWithOrWithoutAccents) {
    using F = SearchFolding;
    struct Case {
        std::string search, body;
        F folding;
        std::string highlighted;
    };
    auto lit = [&](const std::string& s) { return kOpen + s + kClose; };
    // With Blanks, no-break and narrow no-break spaces match a plain space and blanks around the
    // search are trimmed; BlanksAndAccents also folds accented vowels, but ñ stays apart from n,
    // so "riñon" finds "Riñón" while "ano" and "rinon" find nothing.
    const std::vector<Case> cases = {
        {"shen\u00A0men", "<p>Shen Men</p>", F::Blanks, "<p>" + lit("Shen Men") + "</p>"},
        {"shen men", "Shen\u202FMen y", F::Blanks, lit("Shen\u202FMen") + " y"},
        {"\u00A0estrés\t", "<p>Estrés</p>", F::Blanks, "<p>" + lit("Estrés") + "</p>"},
        {"corazon", "el Corazón", F::Blanks, "el Corazón"},
        {"corazon", "el Corazón", F::BlanksAndAccents, "el " + lit("Corazón")},
        {"CORAZÓN", "corazon", F::BlanksAndAccents, lit("corazon")},
        {"acufenos", "Acúfenos", F::BlanksAndAccents, lit("Acúfenos")},
        {"estres", "estre\u0301s", F::BlanksAndAccents, lit("estre\u0301s")},
        {"ano", "el año", F::BlanksAndAccents, "el año"},
        {"riñon", "Riñón", F::BlanksAndAccents, lit("Riñón")},
        {"rinon", "Riñón", F::BlanksAndAccents, "Riñón"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search + " in " + c.body);
        EXPECT_EQ(DescriptionPage::highlight(c.body, c.search, c.folding), c.highlighted);
    }
}

TEST_F(DescriptionPageTest, SearchIsHighlightedInTheBodyButNotTheLegendURLOrFrame) {
    useText(kContent);
    app.overlay.overlayFreqZones = true;
    addNote("Charts", 1, "Frequency <notes>");
    // "frequenc" occurs in the legend caption, in the note and in the legend's file name; only the
    // first two may be marked.
    app.searchText = "frequenc";
    const std::string page = entry("Charts", 1, 0).GetText();
    const std::string legendURL = url("ElectricalFrequencyLegend.jpg");
    // The URL holds "Frequency" yet stays unmarked, or the image source would break.
    EXPECT_NE(page.find("SRC = " + legendURL + ">"), std::string::npos);
    EXPECT_NE(page.find("<h2>ELECTRICAL_BR_" + kOpen + "FREQUENC" + kClose + "IES</h2>"), std::string::npos);
    // The note is escaped before highlighting, so its "<notes>" appears as entities next to the
    // marked word.
    EXPECT_NE(page.find("<br />" + kOpen + "Frequenc" + kClose + "y &lt;notes&gt;<br />"), std::string::npos);
    EXPECT_EQ(page.substr(0, kHeader.size()), kHeader);
}

TEST_F(DescriptionPageTest, PageWithoutLegendAndNote) {
    useText(kContent);
    app.overlay.overlayFreqZones = true;
    addNote("Charts", 1, "my note");
    addNote("Header", 0, "my note");
    app.searchText = "chart";

    ListItem info;
    info.Name = "Information";
    // kContent has no Disclaimer row, so the information page is empty here too.
    EXPECT_EQ(info.GetNotes(), "");
    // A group header gives the 441-character frame, whatever the search.
    EXPECT_EQ(entry("Header", 0, -1).GetNotes(), kHeader + kClosing);
    // GetNotes leaves out the legend and the note block even with the overlay on and a note saved
    // for chart 1, but it still highlights the search, keeping "Chart" in its case.
    EXPECT_EQ(entry("Charts", 1, 0).GetNotes(), kHeader + "<h2><center>DESCRIPTION</center></h2><br /><p>" + kOpen +
                                                    "Chart" + kClose + " one</p><br />" + kClosing);
    // Records that are missing leave their headings alone.
    EXPECT_EQ(entry("Charts", 99).GetNotes(), kHeader + kClosing);
    // A missing protocol still gets both of its headings, with nothing under either.
    EXPECT_EQ(entry("Protocols", 99).GetNotes(),
              kHeader +
                  "<h2><center>PROTOCOL_INFORMATION</center></h2><br /><h2><center>POINT_INFORMATION</center></h2>" +
                  kClosing);
    EXPECT_EQ(entry("Points", 99).GetNotes(), kHeader + "<h2><center>POINT_INFORMATION</center></h2>" + kClosing);

    app.searchText.clear();
    // Point lists come as the database returns them: compare them as sets.
    const std::string chart = entry("Charts", 2).GetNotes();
    // Summing the parts onto the frame's 441 characters proves the page holds nothing besides
    // them, whatever order the points come in.
    size_t length = kHeader.size() + kClosing.size();
    for (const std::string part : {"<h2><center>POINT_DESCRIPTIONS</center></h2>", "<h3>Alpha</h3>Alpha text<br />",
                                   "<h3>Mid</h3><br />", "<h3>Zeta</h3>Zeta text<br />"}) {
        EXPECT_NE(chart.find(part), std::string::npos) << part;
        length += part.size();
    }
    EXPECT_EQ(chart.size(), length);
}
