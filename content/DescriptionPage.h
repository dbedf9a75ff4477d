// The HTML description pages of the entries: the fixed page frame, the blocks of the body and the
// search highlight.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/EntrySections.h"
#include "platform/Text.h"

class SQLDatabase;

namespace DescriptionPage {

// The fixed page header (425 characters, lines joined by carriage returns) and closing text.
const std::string& pageHeader();
const std::string& pageClosing();

// The information page: the last "Disclaimer" text with its stimulator-picture marker replaced by
// that URL; empty without a row.
std::string informationPage(const std::shared_ptr<SQLDatabase>& txtDB, const std::string& stimulatorURL);

// The legend of the frequency overlay: only for an anterior view (or none chosen) while the overlay
// is shown; `legendURL` gives the scratch-folder URL of a legend file name.
std::string legendBlock(int32_t view, bool overlayShown, int32_t overlayType,
                        const std::function<std::string(const std::string&)>& legendURL);

// One section as the page shows it. A note is the user's text: it is escaped before its line
// breaks become "<br>"; the content's own texts are its HTML and go in as stored.
std::string sectionHTML(const EntrySections::Section& section);
std::string sectionsHTML(const std::vector<EntrySections::Section>& sections);

// Wraps every match of the search text (trimmed, letter case ignored, compared as `folding` says, as
// the list's search compares it) in the highlight span. Only the text between tags is searched,
// never a tag, its attributes or the inside of a character reference; a match keeps its own letter
// case.
std::string highlight(const std::string& body, const std::string& searchText, SearchFolding folding);

// The one reading of the stored HTML that the page's highlight and the printout share: where the
// tag that starts at html[start] ends, as a browser reads it. One past its ">", quotes respected (a
// ">" inside an attribute's value ends nothing); a comment runs to its "-->"; a tag left open runs
// to the end of the text. npos when the "<" starts no tag (it is not followed by a letter, "/", "!"
// or "?"): the page shows it as text.
size_t tagEnd(const std::string& html, size_t start);

std::string escapeHTML(const std::string& text);
// The escaped note with every line break (CR LF, CR or LF) written as "<br>".
std::string noteHTML(const std::string& note);

inline const std::string kHighlightOpen = "<span style=\"background-color: #FFFF00; font-weight: bold;\">";
inline const std::string kHighlightClose = "</span>";

} // namespace DescriptionPage
