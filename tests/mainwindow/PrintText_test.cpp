#include <gtest/gtest.h>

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

} // namespace
