#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mainwindow/PrintText.h"

namespace {

struct Case {
    const char* html;
    const char* text;
};

TEST(PrintText, StoredHTMLBecomesTheLinesAReaderSees) {
    const std::vector<Case> cases = {
        {"", ""},
        {"plain words", "plain words"},
        // Paragraphs and line breaks, in any spelling of the break.
        {"<p>One.</p><p>Two.</p>", "One.\nTwo."},
        {"a<br>b<BR>c<br/>d<br />e<Br  />f", "a\nb\nc\nd\ne\nf"},
        {"<P CLASS=\"x\">Upper</P>after", "Upper\nafter"},
        // Lists: each item on its own line behind a bullet.
        {"<ul>\n<li>First</li>\n<li><b>Second</b> item</li>\n</ul>", "\xE2\x80\xA2 First\n\xE2\x80\xA2 Second item"},
        {"Intro<ul><li>item</li></ul>", "Intro\n\xE2\x80\xA2 item"},
        // Headings, divisions and table rows stand on lines of their own; other tags just go.
        {"<h3>Title</h3>text<div>box</div><table><tr><td>c1</td><td>c2</td></tr></table>end",
         "Title\ntext\nbox\nc1 c2\nend"},
        {"<span style=\"x\">in</span><i>line</i> <center>c</center>", "inline c"},
        // Source white space folds as in a browser.
        {"<p>wrapped\n   source\ttext</p>\n\n<p>next</p>", "wrapped source text\nnext"},
        // Entities.
        {"A &amp; B &lt;C&gt; &quot;q&quot; it&#39;s", "A & B <C> \"q\" it's"},
        {"a&nbsp;b", "a\xC2\xA0"
                     "b"},
        {"&#233;t&#xE9; &#X41;", "\xC3\xA9t\xC3\xA9 A"},
        {"&unknown; &#0; &#xD800; & alone", "&unknown; &#0; &#xD800; & alone"},
        {"&lt;p&gt; stays text", "<p> stays text"},
        // Runs of blank lines come down to one; none at either end.
        {"<br><br>top<br><br><br><br>bottom<br><br>", "top\n\nbottom"},
        {"<p></p><p> </p>", ""},
        // A "<" that starts no tag is text; style, script and comments print nothing.
        {"1 < 2 and a<3", "1 < 2 and a<3"},
        {"<style>p{color:red}</style><!-- hidden -->shown<script>x()</SCRIPT>", "shown"},
        // Multi-byte text passes through whole.
        {"<p>Oído · ñ</p>", "Oído · ñ"},
        // Tags are read as the page reads them: a ">" inside a quoted value ends nothing.
        {"<a title=\"1>2\" href='x>y'>Shen Men point</a>", "Shen Men point"},
        {"<span data-x=\"<b>\">in</span> <!-- a > b --> out", "in out"},
        {"a <b unclosed", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintText::plainText(c.html), c.text) << c.html;
}

TEST(PrintText, HeadingsKeepTheirMarker) {
    EXPECT_EQ(PrintText::plainHeading("<h2>Notes &amp; more"), "<h2>Notes & more");
    EXPECT_EQ(PrintText::plainHeading("<h3>"), "<h3>");
    EXPECT_EQ(PrintText::plainHeading("<h3>Shen <i>Men</i>"), "<h3>Shen Men");
    EXPECT_EQ(PrintText::plainHeading("no marker<br>"), "no marker");
}

// Every character 5 wide: widths below are in characters times 5.
double fiveEach(const std::string& s) {
    size_t chars = 0;
    for (const char c : s)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 5.0 * double(chars);
}

TEST(PrintText, TabsReachTheNextStopAndLongWordsBreakWithinTheColumn) {
    struct LayCase {
        std::string text;
        double width;
        std::vector<std::string> lines;
    };
    const std::vector<LayCase> cases = {
        // Tab stops every 40 (8 characters) from the line's start.
        {"col1\tcol2\tcol3", 500, {"col1    col2    col3"}},
        {"\tindented", 500, {"        indented"}},
        {"\t\tdeeper\tx", 500, {"                deeper  x"}},
        {"seven77\tx", 500, {"seven77 x"}}, // a tab always gives some blank
        {"a\tb\nc\td", 500, {"a       b", "c       d"}},
        // Greedy words; the blanks or tab at a break go.
        {"one two three", 45, {"one two", "three"}},
        {"one\ttwo", 30, {"one", "two"}},
        // A word wider than the column: after its last "/", "-", "?" or "&" that fits, else anywhere.
        {"see https://example.org/a/very/long/path?x=1&y=22",
         100,
         {"see", "https://example.org/", "a/very/long/path?", "x=1&y=22"}},
        {"abcdefghijklmnopqrstuvwxyz0123456789", 100, {"abcdefghijklmnopqrst", "uvwxyz0123456789"}},
        {"well-known-and-much-longer-compound word",
         50,
         {"well-", "known-and-", "much-", "longer-", "compound", "word"}},
        {"ññññññññññññññññññññññ", 50, {"ññññññññññ", "ññññññññññ", "ññ"}},
        // An indent that leaves no room for a character gives way.
        {"\t\t\tabc", 20, {"abc"}},
        {"", 100, {""}},
        {"\n", 100, {"", ""}},
    };
    for (const auto& c : cases) {
        const auto lines = PrintText::layLines(c.text, c.width, 40, fiveEach);
        EXPECT_EQ(lines, c.lines) << c.text;
        for (const auto& line : lines)
            EXPECT_LE(fiveEach(line), c.width) << c.text << ": " << line;
    }
    // A 300-character address on one line of a note: every character printed, in order, and no line
    // wider than the column.
    std::string url = "https://www.conchiva.example/";
    while (url.size() < 300)
        url += "segment-" + std::to_string(url.size()) + "/";
    const auto lines = PrintText::layLines("Link: " + url + " end", 200, 40, fiveEach);
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(fiveEach(line), 200) << line;
        joined += line;
    }
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(joined, "Link:" + url + "end");
}

} // namespace
