// Printing the selected entry: its picture (and the other view's), the frequency legend and the
// description's sections as plain text, page by page.
#include "mainwindow/Window1.h"

#include <algorithm>
#include <vector>

#include "content/ListItem.h"
#include "core/App.h"
#include "core/Strings.h"
#include "mainwindow/PrintText.h"
#include "platform/FolderItem.h"
#include "platform/Desktop.h"
#include "platform/Graphics.h"
#include "platform/Listbox.h"
#include "platform/Picture.h"
#include "platform/Printing.h"
#include "platform/Text.h"

namespace {
constexpr Color kPrintGreen = Color(34, 119, 34);
// The left edge of printed text, in points. The page's Graphics covers the whole sheet, and no
// printer prints to the sheet's edge, so the text keeps this margin on every side: y runs from 0 at
// the top of the text area, kPrintLeft below the sheet's top, to the area's bottom.
constexpr int32_t kPrintLeft = 36;
// Tab stops of the printed text, in points: every half inch, as on a typewriter's default.
constexpr double kTabStop = 36;

// The pages of one job, counted from 1. Every page is laid out, so each falls where it would in a
// full printout, but only those of the chosen range reach the printer, and the job ends after the
// range's last page.
class PrintPages {
public:
    PrintPages(Graphics& g, bool ranged) : g(g), m_ranged(ranged) {}
    // The pages laid out so far.
    int count() const { return m_page; }
    bool shown() const { return !m_ranged || (m_page >= g.FirstPage && m_page <= g.LastPage); }
    bool past() const { return m_ranged && m_page > g.LastPage; }
    void next() {
        ++m_page;
        // The range's first page is the sheet the printer starts with.
        if (!m_ranged || (m_page > g.FirstPage && m_page <= g.LastPage))
            g.NextPage();
    }
    Graphics& g;

private:
    bool m_ranged;
    int m_page = 1;
};

void headingStyle(Graphics& g, std::string& heading) {
    g.TextFont = "Arial";
    if (heading.rfind("<h2>", 0) == 0) {
        heading = heading.substr(4);
        g.TextSize = 14;
    } else if (heading.rfind("<h3>", 0) == 0) {
        heading = heading.substr(4);
        g.TextSize = 12;
    }
    g.ForeColor = kPrintGreen;
    g.Bold = true;
}

void contentStyle(Graphics& g) {
    g.TextFont = "Arial";
    g.TextSize = 10;
    g.ForeColor = Color(0, 0, 0);
    g.Bold = false;
}

// The lines of a text in the page's current font, within the column.
std::vector<std::string> columnLines(Graphics& g, const std::string& text, double w) {
    return PrintText::layLines(text, w, kTabStop, [&g](const std::string& line) { return g.StringWidth(line); });
}

// What a section takes on the page: the heading's height, and the least that may stand at a page's
// foot: the heading with the first two lines of its text (one when it has one), so that a heading
// never ends a page and no line stands alone under it.
struct SectionSize {
    double headingHeight = 0;
    int32_t whole = 0;
    int32_t least = 0;
    std::vector<std::string> headingLines;
    std::vector<std::string> lines; // the text laid out in the column
};

SectionSize measure(Graphics& g, const std::string& heading, const std::string& content, double w) {
    std::string h = heading;
    const double size = g.TextSize;
    headingStyle(g, h);
    SectionSize s;
    s.headingLines = columnLines(g, h, w);
    s.headingHeight = double(s.headingLines.size()) * g.TextHeight();
    s.whole = int32_t(s.headingHeight) + 2;
    s.least = s.whole;
    if (!Trim(content).empty()) {
        contentStyle(g);
        s.lines = columnLines(g, content, w);
        const double lineHeight = g.TextHeight();
        s.whole += int32_t(double(s.lines.size()) * lineHeight) + 10;
        s.least += int32_t(s.headingHeight + double(std::min<size_t>(2, s.lines.size())) * lineHeight);
    }
    g.TextSize = size;
    return s;
}

// Prints one section from y on and returns the y after it. `keepWith` is the least that must follow
// the section on the same page (the next section's, for a heading without text of its own).
int32_t printSectionOn(PrintPages& pages, const std::string& heading, const std::string& content, int32_t y,
                       int32_t left, int32_t keepWith) {
    Graphics& g = pages.g;
    const double w = g.Width() - 2 * left;
    const int32_t bottom = g.Height() - 2 * kPrintLeft;
    const SectionSize size = measure(g, heading, content, w);
    std::string h = heading;
    headingStyle(g, h);
    const int32_t hNeed = int32_t(size.headingHeight) + 2;

    // A section that does not fit is split over the pages by lines of its text; one whose heading and
    // first lines do not fit either starts on a new page.
    if (y > 0 && bottom - y < size.least + keepWith) {
        pages.next();
        y = hNeed;
    }
    y = y + int32_t(size.headingHeight) + 2;
    if (pages.shown()) {
        const double headingLine = g.TextHeight();
        for (size_t k = 0; k < size.headingLines.size(); ++k)
            g.DrawString(size.headingLines[k], left, kPrintLeft + y + double(k) * headingLine);
    }
    if (Trim(content).empty())
        return y;

    y = y + int32_t(size.headingHeight);
    contentStyle(g);
    const double ascent = g.TextAscent();
    const double lineHeight = g.TextHeight();
    for (const auto& line : size.lines) {
        if (y - ascent > 0 && y - ascent + lineHeight > bottom) {
            pages.next();
            y = int32_t(ascent);
        }
        if (pages.past())
            return y;
        if (pages.shown() && !line.empty())
            g.DrawString(line, left, kPrintLeft + y);
        y = y + int32_t(lineHeight);
    }
    return y + 2;
}
} // namespace

void Window1::DoPrinting() {
    // Nothing to print without a selected entry; the dialog is not even shown.
    auto item = selectedItem();
    if (!item)
        return;
    PrinterSetup setup;
    // Named as the list shows it: a group header such as "Information" in the current language.
    setup.Title = Trim(namesListbox->Cell(namesListbox->ListIndex(), 0));
    auto page = OpenPrinterDialog(setup, this);
    if (!page)
        return;
    const int32_t left = kPrintLeft;

    std::shared_ptr<Picture> otherPicture;
    int32_t otherView = -1;
    switch (item->CurrPicture) {
    case 0:
        otherView = item->HasPostLeft() ? 2 : -1;
        break;
    case 1:
        otherView = item->HasPostRight() ? 3 : -1;
        break;
    case 2:
        otherView = item->HasAntLeft() ? 0 : -1;
        break;
    case 3:
        otherView = item->HasAntRight() ? 1 : -1;
        break;
    default:
        break;
    }
    if (otherView >= 0) {
        const int32_t kept = item->CurrPicture;
        item->CurrPicture = otherView;
        otherPicture = item->GetPicture(true);
        item->CurrPicture = kept;
    }

    App& app = App::get();
    PrintPages pages(*page, true);
    // Page 1 the current view, page 2 the other side's view when the entry has it, then the text.
    if (pages.shown())
        drawCurrPictureToGraphicsWithPrintOption(*page, false, false, true);
    if (otherPicture) {
        pages.next();
        if (pages.shown()) {
            auto kept = app.currImage;
            app.currImage = otherPicture;
            drawCurrPictureToGraphicsWithPrintOption(*page, false, false, true);
            app.currImage = kept;
        }
    }

    if (app.ShowText) {
        // The text never starts on a page that holds a picture.
        pages.next();
        int32_t y = 0;
        if (item->OverlayShown() && !pages.past()) {
            static const char* const kLegends[3][2] = {
                {Strings::key("ELECTRICAL_BR_FREQUENCIES"), "ElectricalFrequencyLegend.jpg"},
                {Strings::key("TREATMENT_BR_COLORS"), "ChromaticFrequencyLegend.jpg"},
                {Strings::key("LASER_BR_FREQUENCIES"), "LaserFrequencyLegend.jpg"},
            };
            const int type = currOverlayType >= 0 && currOverlayType <= 2 ? currOverlayType : 0;
            const std::string caption = ReplaceAll(Strings::translate(kLegends[type][0]), "<BR>", " ");
            auto scratch = App::scratchFolder();
            auto legendFile = scratch ? scratch->Child(kLegends[type][1]) : nullptr;
            auto legend = legendFile ? legendFile->OpenAsPicture() : nullptr;
            page->TextFont = "Arial";
            page->TextSize = 14;
            page->Bold = true;
            page->ForeColor = kPrintGreen;
            const double wrap = page->Width() - 2 * left;
            y = y + int32_t(page->StringHeight(caption, wrap)) + 3;
            if (pages.shown())
                page->DrawString(caption, left, kPrintLeft + y, wrap);
            y = y + 5;
            // A legend file that cannot be read leaves its caption alone on the page.
            if (legend) {
                const int hw = legend->Width() / 2, hh = legend->Height() / 2;
                if (pages.shown())
                    page->DrawPicture(*legend, 2 * left, kPrintLeft + y, hw, hh, 0, 0, legend->Width(),
                                      legend->Height());
                y = y + hh + 5;
            }
        }
        // The sections hold the stored HTML of the descriptions; the printer draws plain text. A
        // note is the user's own plain text already.
        std::vector<std::string> headings, printed;
        for (const auto& section : item->getPrintSections()) {
            headings.push_back(section.heading);
            printed.push_back(section.isNote ? section.content : PrintText::plainText(section.content));
        }
        const double w = page->Width() - 2 * left;
        for (size_t i = 0; i < headings.size() && !pages.past(); ++i) {
            // A heading without text of its own stays with the section that follows it.
            int32_t keepWith = 0;
            if (Trim(printed[i]).empty() && i + 1 < headings.size())
                keepWith = measure(*page, PrintText::plainHeading(headings[i + 1]), printed[i + 1], w).least;
            y = printSectionOn(pages, PrintText::plainHeading(headings[i]), printed[i], y, left, keepWith);
        }
    }
    // A range that starts after the last page has nothing on it: no sheet is sent, and the user is
    // told why nothing comes out.
    const bool nothingInRange = page->FirstPage > pages.count();
    page.reset(); // sends the job
    if (nothingInRange)
        MsgBox(ReplaceAllB(Strings::translate("NOTHING_WAS_PRINTED_THE_CHOSEN_PAGES_START_AFTER_PAGE_N"), "<N>",
                           Str(int64_t(pages.count()))));
    redrawCanvas();
}

int32_t Window1::printSection(const std::string& heading, const std::string& content, Graphics& g, int32_t y,
                              int32_t left) {
    PrintPages pages(g, false);
    return printSectionOn(pages, heading, content, y, left, 0);
}

bool Window1::PrintButton_MouseDown(myIconCanvas&, int32_t, int32_t) {
    DoPrinting();
    return false;
}
