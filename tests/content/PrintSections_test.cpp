/*
 * Checks the heading and content arrays that ListItem gives for printing, paired into Section
 * values. The fixture inserts charts, points and protocols with some empty fields and adds notes
 * through the fixture's helper. The tests compare whole lists of pairs, sorting the point lists
 * first because these follow the database's order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "content/ListItem.h"
#include "tests/content/ContentFixture.h"

using namespace contenttest;

namespace {

const char* const kContent = R"SQL(
INSERT INTO ChartInfo (id, name, description) VALUES (1, 'Described', '<b>Bold</b> and <br/><B>x</B>'), (2, 'Listed', '');
INSERT INTO PointInfo (id, name, description, tcm, aka, emotions) VALUES
    (1, 'Zeta', 'Zeta <b>text</b>', '', '', ''),
    (2, 'Alpha', 'Alpha text', '', '', ''),
    (3, 'Mid', '', '', '', ''),
    (4, '', 'nameless', '', '', ''),
    (6, 'Nothing', '', '', '', ''),
    (7, 'Spaces', '', ' ', '', 'sad');
INSERT INTO ChartToPoint (chart_id, point_id) VALUES (2, 1), (2, 3), (2, 4);
INSERT INTO ProtocolInfo (id, name, description, causes, treatment, complications) VALUES
    (1, 'Proto', 'pdesc', '', 'ptreat', ''), (2, 'Lonely', '', 'c', '', 'x');
INSERT INTO ProtocolToPoint (protocol_id, point_id, isSecondary) VALUES (1, 1, 0), (1, 2, 0), (1, 3, 0);
)SQL";

// Ordered by heading alone, so sorting puts point sections in name order; equality needs both
// heading and content.
struct Section {
    std::string heading, content;
    bool operator<(const Section& o) const { return heading < o.heading; }
    bool operator==(const Section& o) const { return heading == o.heading && content == o.content; }
};

class PrintSections : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        useText(kContent);
    }
    // The pairs as printing takes them; both arrays must be as long.
    std::vector<Section> sections(const std::string& type, int32_t id, const std::string& name = "  Entry") {
        ListItem item;
        item.Name = name;
        item.ItemType = type;
        item.ID = id;
        const auto headings = item.getHeadings();
        const auto contents = item.getSectionContents();
        // A length mismatch is reported, and entries beyond the shorter array are left out of the
        // result.
        EXPECT_EQ(headings.size(), contents.size());
        std::vector<Section> out;
        for (size_t i = 0; i < std::min(headings.size(), contents.size()); ++i)
            out.push_back({headings[i], contents[i]});
        return out;
    }
    // Point lists come in the database's order; this sorts the tail from `from` on.
    static std::vector<Section> sortedFrom(std::vector<Section> s, size_t from) {
        // A start at or past the end leaves the list as it is.
        if (from < s.size())
            std::sort(s.begin() + std::ptrdiff_t(from), s.end());
        return s;
    }
};

} // namespace

TEST_F(PrintSections, HeadersHaveOnlyTheirNote) {
    EXPECT_TRUE(sections("Header", 0, "Information").empty());
    EXPECT_TRUE(sections("Header", 0, "Charts").empty());
    addNote("Header", 0, "  for every header\n");
    const std::vector<Section> expected = {{"<h2>NOTES", "  for every header\n"}};
    EXPECT_EQ(sections("Header", 0, "Information"), expected);
    EXPECT_EQ(sections("Header", 0, "Points"), expected);
}

TEST_F(PrintSections, BlankNoteGivesNoSection) {
    // A note of only blanks, newline and tab gives no notes section at all.
    addNote("Points", 6, " \n\t ");
    EXPECT_EQ(sections("Points", 6), (std::vector<Section>{{"<h2>POINT_INFORMATION", ""}}));
}

TEST_F(PrintSections, ProtocolWithNoteFieldsAndPoints) {
    // Bold tags are stripped from the note, and protocol 1's empty fields, causes and
    // complications, give no sections.
    addNote("Protocols", 1, "Mind the <b>dose</b>");
    const std::vector<Section> expected = {
        {"<h2>NOTES", "Mind the dose"}, {"<h2>PROTOCOL_INFORMATION", ""}, {"<h3>DESCRIPTION", "pdesc"},
        {"<h3>TREATMENT", "ptreat"},    {"<h2>POINT_INFORMATION", ""},    {"<h3>Alpha", "Alpha text"},
        {"<h3>Zeta", "Zeta text"},
    };
    EXPECT_EQ(sortedFrom(sections("Protocols", 1), 5), expected);
    // Without points the heading of the point list still stands, with nothing under it.
    EXPECT_EQ(sections("Protocols", 2), (std::vector<Section>{{"<h2>PROTOCOL_INFORMATION", ""},
                                                              {"<h3>CAUSES", "c"},
                                                              {"<h3>COMPLICATIONS", "x"},
                                                              {"<h2>POINT_INFORMATION", ""}}));
}

TEST_F(PrintSections, ChartDescriptionOrItsPoints) {
    // Only bold tags go; other markup stays, and headings keep their markers.
    EXPECT_EQ(sections("Charts", 1), (std::vector<Section>{{"<h2>DESCRIPTION", "Bold and <br/>x"}}));
    const std::vector<Section> expected = {
        {"<h2>POINT_DESCRIPTIONS", ""},
        {"<h3>", "nameless"},
        {"<h3>Mid", ""},
        {"<h3>Zeta", "Zeta text"},
    };
    // Chart 2 lists its three points by name, the nameless one under an empty name and Mid with an
    // empty description; sorting from index 1 puts the empty name first.
    EXPECT_EQ(sortedFrom(sections("Charts", 2), 1), expected);
    // An unknown chart gives no sections, while an unknown point below still gives its heading.
    EXPECT_TRUE(sections("Charts", 99).empty());
}

TEST_F(PrintSections, PointFields) {
    // A field holding one blank is kept, unlike the blank note above, while the empty aka is left
    // out.
    EXPECT_EQ(sections("Points", 7),
              (std::vector<Section>{{"<h2>POINT_INFORMATION", ""}, {"<h3>TCM", " "}, {"<h3>EMOTIONS", "sad"}}));
    EXPECT_EQ(sections("Points", 99), (std::vector<Section>{{"<h2>POINT_INFORMATION", ""}}));
}
