// The printed text of an entry. The stored descriptions are HTML fragments (paragraphs, lists, line
// breaks), while the printer draws plain text, so each section is turned into the lines a reader of
// the page would see before it is drawn.
#pragma once

#include <string>

namespace PrintText {

// `html` as plain text: white space of the source folds to single blanks as in a browser; "<br>"
// (any case, "<br/>", "<br />") and the ends of paragraphs, list items, headings, divisions and table
// rows break the line; a list item starts with "• "; every other tag is dropped; the entities
// &amp; &lt; &gt; &quot; &#39; &nbsp; and numeric ones are decoded (an unknown one stays as written);
// at most one blank line stands between two lines of text, and none at either end.
std::string plainText(const std::string& html);

// A print heading keeps its "<h2>" or "<h3>" marker in front; the rest becomes plain text.
std::string plainHeading(const std::string& heading);

} // namespace PrintText
