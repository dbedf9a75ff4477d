// The printed text of an entry. The stored descriptions are HTML fragments (paragraphs, lists, line
// breaks), while the printer draws plain text, so each section is turned into the lines a reader of
// the page would see before it is drawn.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace PrintText {

// `html` as plain text: white space of the source folds to single blanks as in a browser; "<br>"
// (any case, "<br/>", "<br />") and the ends of paragraphs, list items, headings, divisions and table
// rows break the line; a list item starts with "• "; every other tag is dropped; the entities
// &amp; &lt; &gt; &quot; &#39; &nbsp; and numeric ones are decoded (an unknown one stays as written);
// at most one blank line stands between two lines of text, and none at either end.
std::string plainText(const std::string& html);

// A print heading keeps its "<h2>" or "<h3>" marker in front; the rest becomes plain text.
std::string plainHeading(const std::string& heading);

// The lines that the printer draws for `text` in a column `width` wide; `measure` gives the width of
// one line of text in the printer's font. Line ends (CR, LF, CR LF) always break, and blanks at the
// start of a line are kept as its indent. Words fill each line greedily and the blanks at a break
// are dropped. A tab is blank space up to the next multiple of `tabStop` from the line's start. A
// word wider than the column (a long web address) is broken over lines: after the last "/", "-", "?"
// or "&" that lets a piece fit, else after the last character that fits. No line is wider than the
// column, unless a single character is.
std::vector<std::string> layLines(const std::string& text, double width, double tabStop,
                                  const std::function<double(const std::string&)>& measure);

} // namespace PrintText
