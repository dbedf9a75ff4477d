#include "content/DescriptionPage.h"

#include <cctype>
#include <string_view>

#include "content/EntryPicture.h"
#include "core/Strings.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Text.h"

namespace DescriptionPage {

namespace {

using EntrySections::Kind;

std::string blanks(int n) { return std::string(size_t(n), ' '); }

bool isReferenceChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '#'; }

// Highlights the matches in one run of text between tags. The run is folded once and every search
// goes on from the last match, so many matches cost no more than one pass.
std::string highlightText(const std::string& text, const FoldedText& needle, SearchFolding folding) {
    if (text.empty())
        return text;
    const FoldedText folded(text, folding);
    const size_t count = folded.length();
    // The character's byte when it is a single byte, else 0.
    auto single = [&](size_t k) {
        return folded.byteOffset(k + 1) - folded.byteOffset(k) == 1 ? text[folded.byteOffset(k)] : '\0';
    };
    // cutInside[k]: a cut before character k falls inside a character reference such as "&amp;".
    std::vector<bool> cutInside(count + 1, false);
    for (size_t i = 0; i < count; ++i) {
        if (single(i) != '&')
            continue;
        size_t j = i + 1;
        while (j < count && isReferenceChar(single(j)))
            ++j;
        if (j < count && j > i + 1 && single(j) == ';') {
            for (size_t k = i + 1; k <= j; ++k)
                cutInside[k] = true;
            i = j;
        }
    }
    auto bytes = [&](size_t from, size_t to) {
        return std::string_view(text).substr(folded.byteOffset(from), folded.byteOffset(to) - folded.byteOffset(from));
    };
    std::string out;
    size_t copied = 0; // characters already in `out`
    size_t from = 0;
    for (;;) {
        const size_t start = folded.find(needle, from);
        if (start == FoldedText::npos)
            break;
        const size_t end = start + needle.length();
        if (cutInside[start] || cutInside[end]) {
            from = start + 1;
            continue;
        }
        out += bytes(copied, start);
        out += kHighlightOpen;
        out += bytes(start, end);
        out += kHighlightClose;
        copied = end;
        from = end;
    }
    out += bytes(copied, count);
    return out;
}

} // namespace

size_t tagEnd(const std::string& html, size_t start) {
    if (start + 1 >= html.size())
        return std::string::npos;
    const char first = html[start + 1];
    if (!std::isalpha(static_cast<unsigned char>(first)) && first != '/' && first != '!' && first != '?')
        return std::string::npos;
    if (html.compare(start, 4, "<!--") == 0) {
        const size_t close = html.find("-->", start + 4);
        return close == std::string::npos ? html.size() : close + 3;
    }
    char quote = 0;
    for (size_t i = start + 1; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return html.size();
}

const std::string& pageHeader() {
    static const std::string header = [] {
        const std::vector<std::pair<int, std::string>> lines = {
            {0, "<html>"},
            {0, "<head>"},
            {4, "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"},
            {4, "<style type=\"text/css\">"},
            {8, "h3"},
            {8, "{"},
            {12, "margin-bottom:2px;"},
            {12, "color:#227722;"},
            {8, "}"},
            {8, "h2"},
            {8, "{"},
            {13, "margin-bottom:2px;"},
            {13, "color:#227722;"},
            {8, "}"},
            {8, "body"},
            {8, "{"},
            {13, "font-size: 0.9em;"},
            {8, "}"},
            {4, "</style>"},
            {0, "</head>"},
            {0, "<body style=\"font-family:helvetica, sanserif\">"},
        };
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                text += '\r';
            text += blanks(lines[i].first) + lines[i].second;
        }
        return text;
    }();
    return header;
}

const std::string& pageClosing() {
    static const std::string closing = "</body>\r\r</html>";
    return closing;
}

std::string informationPage(const std::shared_ptr<SQLDatabase>& txtDB, const std::string& stimulatorURL) {
    std::string page;
    if (!txtDB)
        return page;
    // Each row replaces what the one before gave: the last row wins.
    EntrySections::forEachRow(txtDB->SQLSelect("SELECT text FROM imageText WHERE name = 'Disclaimer'"),
                              [&](RecordSet& row) {
                                  page = ReplaceAll(EntrySections::text(row, "text"), "[PULSENDAURL]", stimulatorURL);
                                  return true;
                              });
    return page;
}

std::string legendBlock(int32_t view, bool overlayShown, int32_t overlayType,
                        const std::function<std::string(const std::string&)>& legendURL) {
    // The zones exist on the anterior side only.
    if (EntryPicture::isPosterior(view) || !overlayShown)
        return {};
    const char* key = nullptr;
    const char* file = nullptr;
    switch (overlayType) {
    case 0:
        key = Strings::key("ELECTRICAL_BR_FREQUENCIES");
        file = "ElectricalFrequencyLegend.jpg";
        break;
    case 1:
        key = Strings::key("TREATMENT_BR_COLORS");
        file = "ChromaticFrequencyLegend.jpg";
        break;
    case 2:
        key = Strings::key("LASER_BR_FREQUENCIES");
        file = "LaserFrequencyLegend.jpg";
        break;
    default:
        return {};
    }
    return "<CENTER><h2>" + Strings::translate(key) + "</h2><IMG BORDER=0 SRC = " + legendURL(file) +
           "><BR><BR></CENTER>";
}

std::string escapeHTML(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string noteHTML(const std::string& note) {
    std::string html = escapeHTML(note);
    html = ReplaceAllB(html, "\r\n", "<br>");
    html = ReplaceAllB(html, "\r", "<br>");
    return ReplaceAllB(html, "\n", "<br>");
}

std::string sectionHTML(const EntrySections::Section& s) {
    switch (s.kind) {
    case Kind::Note:
        return "<h2><center>" + s.heading + "</center></h2><br />" + noteHTML(s.content) + "<br />";
    case Kind::ChartDescription:
        return "<h2><center>" + s.heading + "</center></h2><br />" + s.content + "<br />";
    case Kind::PointDescriptions:
    case Kind::ProtocolInformation:
    case Kind::PointInformation:
        return "<h2><center>" + s.heading + "</center></h2>";
    case Kind::ProtocolPoints:
        return "<br /><h2><center>" + s.heading + "</center></h2>";
    case Kind::ChartPoint:
        return "<h3>" + s.heading + "</h3>" + s.content + "<br />";
    case Kind::Field:
    case Kind::ProtocolPoint:
        return "<h3>" + s.heading + ":</h3>" + s.content + "<br />";
    }
    return {};
}

std::string sectionsHTML(const std::vector<EntrySections::Section>& sections) {
    std::string html;
    for (const auto& s : sections)
        html += sectionHTML(s);
    return html;
}

std::string highlight(const std::string& body, const std::string& searchText, SearchFolding folding) {
    // Blanks around the typed text are no part of the search, as in the list.
    const std::string typed = Trim(searchText);
    if (typed.empty())
        return body;
    // The page holds HTML, so the typed text is looked for in its HTML form ("a&b" as "a&amp;b").
    const FoldedText needle(escapeHTML(typed), folding);
    std::string out;
    size_t i = 0;
    while (i < body.size()) {
        if (const size_t end = body[i] == '<' ? tagEnd(body, i) : std::string::npos; end != std::string::npos) {
            out.append(body, i, end - i);
            i = end;
            continue;
        }
        // The text runs to the next "<" that starts a tag; one that starts none is text.
        size_t next = body.find('<', i + 1);
        while (next != std::string::npos && tagEnd(body, next) == std::string::npos)
            next = body.find('<', next + 1);
        if (next == std::string::npos)
            next = body.size();
        out += highlightText(body.substr(i, next - i), needle, folding);
        i = next;
    }
    return out;
}

} // namespace DescriptionPage
