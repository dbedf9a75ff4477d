/*
 * Drives the main window fixture to check drawing and printing. The canvas and list tests draw
 * into an in-memory Picture and count the pixels near a colour within chosen bands of rows. The
 * printing tests send each job to its own PDF file in a TempDir through Printing::setPrintToPDF,
 * then read it back with pdftotext and the fixture's pdfInfo. Page counts, extracted words, layout
 * text and word boxes are compared with what the chosen range, note or setting should give.
 * Setting CONCHIVA_KEEP_PRINT copies a test's PDF out for inspection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

#include "MainWindowFixture.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/Printing.h"
#include "platform/Text.h"

using namespace mainwindow_test;

namespace {
bool near(uint32_t argb, uint32_t rgb, int tolerance) {
    // ch extracts one 8-bit channel. Only red, green and blue are compared and the top byte is
    // ignored, so 0xFF4A4B4C is within 1 of 0x4B4B4B.
    auto ch = [](uint32_t v, int shift) { return int((v >> shift) & 0xFF); };
    return std::abs(ch(argb, 16) - ch(rgb, 16)) <= tolerance && std::abs(ch(argb, 8) - ch(rgb, 8)) <= tolerance &&
           std::abs(ch(argb, 0) - ch(rgb, 0)) <= tolerance;
}
// How many pixels of the rows [y0, y1) are within `tolerance` of `rgb`.
int countNear(const Picture& p, int y0, int y1, uint32_t rgb, int tolerance) {
    int n = 0;
    // The row range is clamped to the picture, so a band that reaches past either edge counts only
    // the rows that exist.
    for (int y = std::max(0, y0); y < std::min(p.Height(), y1); ++y)
        for (int x = 0; x < p.Width(); ++x)
            n += near(p.pixel(x, y), rgb, tolerance);
    return n;
}

// Runs a shell command and returns everything it wrote to standard output, or an empty string if
// popen fails. Callers send stderr to /dev/null within the command itself.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, f))
            out.append(buf, n);
        pclose(f);
    }
    return out;
}
// The blank-separated words of a text.
std::set<std::string> wordsOf(const std::string& text) {
    // A set holds a repeated word once, which is enough because the tests only ask whether a word
    // occurs.
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.insert(word);
    return words;
}
int pdfPages(const std::string& path) {
    const std::string info = pdfInfo(path);
    const auto at = info.find("Pages:");
    // The number follows "Pages:" after padding that atoi skips. A result of -1 means the line was
    // not found, and it then fails any page-count comparison.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}
} // namespace

TEST_F(MainWindowTest, CanvasDrawsTitleFooterHintAndBorder) {
    // The chosen row has both right-side pictures, and the test expects a title, a footer and a
    // hint to be drawn for it.
    const int row = firstViewRow([](ListItem& i) { return i.HasAntRight() && i.HasPostRight(); });
    ASSERT_GE(row, 0);
    selectRow(row);
    ASSERT_FALSE(App::get().currMessage.empty());
    auto pic = Picture::New(481, 566);
    w->drawCurrPictureToGraphics(pic->graphics(), true, true);
    const int H = 566;
    // With H = 566, top is int(45.28) = 45, so the title band is rows 5 to 40. The footer band
    // starts at int(532.04) - 2 = 530 and stops before row 564, inside the border, and the hint
    // band is rows 492 to 533.
    const int top = int(0.08 * H);
    EXPECT_EQ(pic->pixel(0, 0) & 0xFFFFFF, 0u);                             // border
    EXPECT_EQ(pic->pixel(240, H - 1) & 0xFFFFFF, 0u);                       // border
    EXPECT_GT(countNear(*pic, top - 40, top - 4, 0x000000, 40), 50);        // the title
    EXPECT_GT(countNear(*pic, int(H * 0.94) - 2, H - 2, 0x4B4B4B, 30), 20); // the footer lines
    // The hint sits just above the first footer line, in blue.
    EXPECT_GT(countNear(*pic, int(H * 0.94) - 40, int(H * 0.94) + 2, 0x2222BB, 40), 20);
    // The remembered title is the item's name without its first two characters.
    EXPECT_EQ(w->prevTitle, w->itemOfRow(row)->Name.substr(2));

    // A header row: white with the border only.
    w->namesListbox->setListIndex(App::get().chartsRowIndex);
    w->drawCurrPictureToGraphics(pic->graphics(), true, true);
    // A header row is white everywhere inside the one-pixel border. That is rows 1 to 564 across
    // 481 columns minus the two border columns, which the expression reduces to: 479 × 564 =
    // 270156 pixels.
    EXPECT_EQ(countNear(*pic, 1, H - 1, 0xFFFFFF, 0), (481 - 2) * (H - 2) + 2 * (H - 2) - 2 * (H - 2));
}

TEST_F(MainWindowTest, TheInformationPageHasNoTitleAndAHintOfBlanksIsNotDrawn) {
    auto pic = Picture::New(481, 566);
    // A hint made only of blanks counts as no hint.
    App::get().currMessage = "   ";
    w->drawCurrPictureToGraphics(pic->graphics(), false, false);
    // Rows 0 to 40 hold no dark pixels, so no title is drawn, but the footer still is.
    EXPECT_EQ(countNear(*pic, 0, int(0.08 * 566) - 4, 0x000000, 60), 0);
    EXPECT_EQ(countNear(*pic, 0, 566, 0x2222BB, 30), 0);
    EXPECT_GT(countNear(*pic, int(566 * 0.94) - 2, 566, 0x4B4B4B, 30), 20);
}

TEST_F(MainWindowTest, ListRowsAreTintedByGroupOrStripedDuringASearch) {
    const App& app = App::get();
    // Paints one cell's background into a 50×20 picture and returns its centre pixel with the top
    // byte removed.
    auto colourOf = [&](int row) {
        auto pic = Picture::New(50, 20);
        w->namesListbox_CellBackgroundPaint(*w->namesListbox, pic->graphics(), row, 0);
        return pic->pixel(10, 10) & 0xFFFFFF;
    };
    const int c = app.chartsRowIndex, p = app.protocolsRowIndex, q = app.pointsRowIndex;
    // Rows 0 to 3 below assume that the charts header sits at row 1.
    ASSERT_EQ(c, 1);
    struct Case {
        int row;
        uint32_t colour;
    };
    // In each group, the first odd row at or after the group's index is expected tinted and the
    // even row beside it white. With p = 10 that is row 11 tinted and row 10 white; with p = 11,
    // row 11 tinted and row 12 white.
    const std::vector<Case> cases = {
        {0, 0xFFF0F0},
        {1, 0xFFFFFF},
        {2, 0xF0F0FF},
        {3, 0xFFFFFF},
        {p + (p % 2 == 0 ? 1 : 0), 0xF0FFF0},
        {p + (p % 2 == 0 ? 0 : 1), 0xFFFFFF},
        {q + (q % 2 == 0 ? 1 : 0), 0xF0F0FF},
        {q + (q % 2 == 0 ? 2 : 1), 0xFFFFFF},
    };
    for (const auto& k : cases)
        EXPECT_EQ(colourOf(k.row), k.colour) << k.row;
    w->FillNamesListBox("pain"); // a search: yellow stripes
    // During a search the group tints give way to alternating rows: even rows are 0xFFFFE0 and odd
    // rows are white.
    EXPECT_EQ(colourOf(0), 0xFFFFE0u);
    EXPECT_EQ(colourOf(1), 0xFFFFFFu);
    EXPECT_EQ(colourOf(2), 0xFFFFE0u);
    w->FillNamesListBox("  "); // blanks only are no search: the full list in its group tints
    // Text of blanks only is trimmed to no search, so every item is listed again, the stored
    // search text is empty and the group tints return.
    EXPECT_EQ(w->namesListbox->ListCount(), int(app.ListItems.size()));
    EXPECT_EQ(app.searchText, "");
    for (const auto& k : cases)
        EXPECT_EQ(colourOf(k.row), k.colour) << k.row;

    auto pic = Picture::New(200, 20);
    pic->graphics().TextFont = "Helvetica";
    pic->graphics().TextSize = 14;
    // Painting row 0 returns true and leaves the Graphics bold, while painting row 2 leaves it not
    // bold.
    EXPECT_TRUE(w->namesListbox_CellTextPaint(*w->namesListbox, pic->graphics(), 0, 0, 0, 15));
    EXPECT_TRUE(pic->graphics().Bold);
    w->namesListbox_CellTextPaint(*w->namesListbox, pic->graphics(), 2, 0, 0, 15);
    EXPECT_FALSE(pic->graphics().Bold);
}

TEST_F(MainWindowTest, PrintingEmitsThePagesOfTheChosenRangeAsTheyAreInTheWholePrintout) {
    const int row = firstViewRow([](ListItem& i) { return i.HasAntRight() && i.HasPostRight(); });
    ASSERT_GE(row, 0);
    auto item = w->itemOfRow(row);
    // A long note gives the text pages of its own.
    std::string note;
    // 1500 words, with a line break after every 300th, form five lines, which the test expects to
    // run onto text pages of their own.
    for (int i = 1; i <= 1500; ++i)
        note += "note" + std::to_string(i) + (i % 300 == 0 ? "\n" : " ");
    ASSERT_NO_FATAL_FAILURE(addNote(item->ItemType, item->ID, note));
    selectRow(row);
    w->freqZoneIcon->Event_MouseDown(5, 5); // the legend is printed while the overlay is on
    TempDir dir;
    // Each range writes to a separately named file, so the full printout stays available for
    // comparison.
    auto print = [&](int first, int last) {
        const std::string path = dir.file("print-" + std::to_string(first) + "-" + std::to_string(last) + ".pdf");
        Printing::setPrintToPDF(path, first, last);
        w->DoPrinting();
        return path;
    };
    // A last page of 9999 stands for the end of the printout, and this full printout's page count
    // is the reference for every case.
    const std::string all = print(1, 9999);
    const int total = pdfPages(all);
    // Both sides, then at least two pages of text.
    ASSERT_GE(total, 4);
    auto pagesText = [&](const std::string& path, int first, int last) {
        return run("pdftotext -f " + std::to_string(first) + " -l " + std::to_string(last) + " '" + path +
                   "' - 2>/dev/null");
    };
    struct Case {
        int first, last, pages;
    };
    // Each case expects the number of pages in its range, clamped to the printout. With total = 6,
    // {3, 9999} gives 4 pages and {1, 11} gives 6.
    const std::vector<Case> cases = {{1, 1, 1},
                                     {1, 2, 2},
                                     {1, 3, 3},
                                     {2, 2, 1},
                                     {2, 3, 2},
                                     {3, 3, 1},
                                     {4, 4, 1},
                                     {3, 9999, total - 2},
                                     {1, total + 5, total}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
        const std::string path = print(c.first, c.last);
        ASSERT_EQ(pdfPages(path), c.pages);
        // The pages of a partial print must read exactly as the same pages of the full printout,
        // so a range does not reflow the text.
        EXPECT_EQ(pagesText(path, 1, c.pages), pagesText(all, c.first, c.first + c.pages - 1));
    }
    // The picture pages hold no text of the description, the first text page begins it.
    EXPECT_EQ(pagesText(all, 1, 2).find(Strings::translate("NOTES")), std::string::npos);
    EXPECT_NE(pagesText(all, 3, 3).find(Strings::translate("NOTES")), std::string::npos);

    if (const char* keep = std::getenv("CONCHIVA_KEEP_PRINT"))
        run("cp '" + all + "' '" + keep + "'");
    // With the description pane hidden, only the picture pages.
    w->ShowTextButton->Event_MouseDown(5, 5);
    // After clicking the show-text button, only the two picture pages are printed.
    EXPECT_EQ(pdfPages(print(1, 9999)), 2);

    // Cancelling prints nothing and changes nothing.
    Printing::setNextPrintCancelled();
    // The current image and the item's picture index are captured, and a cancelled print must
    // leave both as they were.
    const auto image = App::get().currImage;
    w->DoPrinting();
    EXPECT_EQ(App::get().currImage, image);
    EXPECT_EQ(w->itemOfRow(row)->CurrPicture, 1);
}

TEST_F(MainWindowTest, AOneParagraphNoteLongerThanAPagePrintsEveryWordAndNoHeadingEndsAPage) {
    const int row = firstRow("Points", [](ListItem&) { return true; });
    ASSERT_GE(row, 0);
    auto item = w->itemOfRow(row);
    std::string note;
    for (int i = 1; i <= 900; ++i)
        note += (i > 1 ? " " : "") + std::string(i % 7 == 0 ? "acupuncture" : "word") + std::to_string(i);
    addNote(item->ItemType, item->ID, note);
    selectRow(row);
    TempDir dir;
    const std::string path = dir.file("note.pdf");
    Printing::setPrintToPDF(path);
    w->DoPrinting();
    const std::string text = run("pdftotext '" + path + "' - 2>/dev/null");
    const std::set<std::string> words = wordsOf(text);
    int missing = 0;
    // Every word of the note must appear somewhere in the printout. All missing words are counted,
    // but only the first four are reported one by one.
    for (std::istringstream notes(note); notes;) {
        std::string word;
        if (notes >> word && !words.count(word) && ++missing < 5)
            ADD_FAILURE() << word << " is not in the printout";
    }
    EXPECT_EQ(missing, 0);
    // Every page of text that holds a heading holds more after it: the note's heading stands with
    // the note's first words.
    const int pages = pdfPages(path);
    // From page 2 on, any page that carries the heading must also carry "word1 " after it, so the
    // heading never ends a page on its own.
    for (int p = 2; p <= pages; ++p) {
        const std::string page =
            run("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + path + "' - 2>/dev/null");
        const auto heading = page.find(Strings::translate("NOTES"));
        if (heading != std::string::npos) {
            EXPECT_NE(page.find("word1 ", heading), std::string::npos) << "page " << p << ":\n" << page;
        }
        EXPECT_FALSE(Trim(page).empty()) << "page " << p << " is empty";
    }
    if (const char* keep = std::getenv("CONCHIVA_KEEP_PRINT"))
        run("cp '" + path + "' '" + keep + "-note.pdf'");
}

TEST_F(MainWindowTest, ASectionThatDoesNotFitStartsOnANewPage) {
    TempDir dir;
    Printing::setPrintToPDF(dir.file("s.pdf"));
    PrinterSetup setup;
    auto page = OpenPrinterDialog(setup, nullptr);
    ASSERT_TRUE(page);
    // printSection draws a heading and its text starting at the given y and returns the y below
    // what it drew.
    int y = w->printSection("<h2>Heading", "text", *page, 0, 36);
    EXPECT_GT(y, 0);
    // Starting 5 units above the page's bottom leaves no room, so the section moves to a new page
    // and the returned y is above atBottom.
    const int atBottom = page->Height() - 5;
    y = w->printSection("<h3>Next", "some text", *page, atBottom, 36);
    EXPECT_LT(y, atBottom); // it went onto a new page
    // A section whose text is only blanks is still accepted at the new y.
    y = w->printSection("<h3>Only a heading", "   ", *page, y, 36);
    // The PDF is read only after the page object has been released.
    page.reset();
    // Two pages are expected: the first one, and the new page that the second section moved to.
    EXPECT_EQ(pdfPages(dir.file("s.pdf")), 2);
}

TEST_F(MainWindowTest, PrintedTextShowsNoMarkup) {
    // A protocol with points and a point, each printed in full with a note: the descriptions are
    // stored as HTML, the printout is what a reader of the page sees.
    const int protocol = firstRow("Protocols", [](ListItem&) { return true; });
    const int point = firstRow("Points", [](ListItem&) { return true; });
    ASSERT_GE(protocol, 0);
    ASSERT_GE(point, 0);
    TempDir dir;
    int k = 0;
    for (int row : {protocol, point}) {
        auto item = w->itemOfRow(row);
        // The note mixes a tag, an escaped entity and a line break. The expected text has the bold
        // tags gone, keeps "&lt;" literally, and keeps the break, which -layout preserves.
        ASSERT_NO_FATAL_FAILURE(addNote(item->ItemType, item->ID, "Dose <b>low</b> &lt;5\nnext"));
        selectRow(row);
        const std::string path = dir.file("text" + std::to_string(k++) + ".pdf");
        Printing::setPrintToPDF(path);
        w->DoPrinting();
        const std::string text = run("pdftotext -layout '" + path + "' - 2>/dev/null");
        ASSERT_FALSE(text.empty()) << path;
        // None of the markup used by the stored HTML descriptions may appear in the extracted
        // text.
        for (const char* tag : {"<p>", "</p>", "<br", "<li>", "<h2>", "<h3>"})
            EXPECT_EQ(text.find(tag), std::string::npos) << tag << " in the printout of " << item->Name;
        // The note is the user's plain text and prints as typed, its own line break included.
        EXPECT_NE(text.find("Dose low &lt;5\n"), std::string::npos) << text;
        EXPECT_NE(text.find(Strings::translate("DESCRIPTION")), std::string::npos);
        if (const char* keep = std::getenv("CONCHIVA_KEEP_PRINT"))
            run("cp '" + path + "' '" + keep + "-" + item->ItemType + ".pdf'");
    }
}

TEST_F(MainWindowTest, ATextLongerThanAPageGoesOnOverTheNextPages) {
    TempDir dir;
    const std::string path = dir.file("long.pdf");
    Printing::setPrintToPDF(path);
    PrinterSetup setup;
    auto page = OpenPrinterDialog(setup, nullptr);
    ASSERT_TRUE(page);
    std::string content;
    // 150 lines, each ending in its own break, must run over more than one page.
    for (int i = 1; i <= 150; ++i)
        content += "Line " + std::to_string(i) + " of a long note\n";
    const int y = w->printSection("<h2>Notes", content, *page, 0, 36);
    EXPECT_GT(y, 0);
    // The returned y lies on the last page, within its height.
    EXPECT_LT(y, page->Height());
    page.reset();
    EXPECT_GE(pdfPages(path), 2);
    const std::string text = run("pdftotext '" + path + "' - 2>/dev/null");
    // The first line, a middle line and the last line must all be present.
    for (const char* line : {"Line 1 of", "Line 75 of", "Line 150 of"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(MainWindowTest, ANoteWithTabsAndLongAddressesPrintsEveryWordWithinTheSheet) {
    const int row = firstRow("Points", [](ListItem&) { return true; });
    ASSERT_GE(row, 0);
    auto item = w->itemOfRow(row);
    auto address = [](size_t length) {
        // Builds an address of exactly `length` characters by appending numbered query pairs until
        // it is long enough, then cutting it.
        std::string url = "https://www.conchiva.example/reference?";
        for (int k = 0; url.size() < length; ++k)
            url += "topic" + std::to_string(k) + "=ear-point&";
        return url.substr(0, length);
    };
    // Two addresses of 150 and 300 characters, plus a 180-character run of a single letter with no
    // space in it.
    const std::string url150 = address(150), url300 = address(300), unbroken(180, 'x');
    const std::string note = "Dose\t2 ml\tdaily\n\tIndented after a tab\ncol1\tcol2\tcol3\nSee " + url150 + " and " +
                             url300 + "\n" + unbroken + "\nend";
    addNote(item->ItemType, item->ID, note);
    selectRow(row);
    TempDir dir;
    const std::string path = dir.file("tabs.pdf");
    Printing::setPrintToPDF(path);
    w->DoPrinting();
    const std::string text = run("pdftotext '" + path + "' - 2>/dev/null");
    const std::set<std::string> words = wordsOf(text);
    for (const std::string word :
         {"Dose", "2", "ml", "daily", "Indented", "after", "a", "tab", "col1", "col2", "col3", "See", "and", "end"})
        EXPECT_TRUE(words.count(word)) << word << " is not in the printout:\n" << text;
    // The addresses are broken over lines, every character kept in order (read as laid out, where a
    // line that ends in "-" is not joined to the next as a hyphenated word).
    const std::string layout = run("pdftotext -layout '" + path + "' - 2>/dev/null");
    std::string flat = layout;
    // Removing every space and line break from the layout text rejoins the broken pieces, so each
    // whole string must be found in the result.
    flat.erase(std::remove_if(flat.begin(), flat.end(), [](char c) { return c == ' ' || c == '\n'; }), flat.end());
    for (const auto& url : {url150, url300, unbroken})
        EXPECT_NE(flat.find(url), std::string::npos) << url.substr(0, 40);
    // The columns stand apart on one line, and the tab at a line's start indents it.
    EXPECT_NE(layout.find("col1   col2    col3"), std::string::npos) << layout;
    // Tab stops appear as runs of spaces in the layout text: three and four between the columns,
    // and seven before the indented line.
    EXPECT_NE(layout.find("\n       Indented after a tab"), std::string::npos) << layout;

    // Every word lies on the sheet, within the margins.
    const std::string boxes = run("pdftotext -bbox '" + path + "' - 2>/dev/null");
    int checked = 0;
    // Walks each word element of the -bbox output and reads the number 6 characters past the start
    // of its xMin and xMax attribute names.
    for (size_t at = boxes.find("<word "); at != std::string::npos; at = boxes.find("<word ", at + 1)) {
        const auto xMin = boxes.find("xMin=\"", at), xMax = boxes.find("xMax=\"", at);
        ASSERT_NE(xMax, std::string::npos);
        const double left = std::atof(boxes.c_str() + xMin + 6), right = std::atof(boxes.c_str() + xMax + 6);
        EXPECT_GE(left, 0);
        // The right edge may reach 612 - 36, with one unit of slack.
        EXPECT_LE(right, 612 - 36 + 1) << boxes.substr(at, boxes.find('\n', at) - at);
        ++checked;
    }
    // More than 20 boxes must have been checked, so an empty or unparsed output cannot pass.
    EXPECT_GT(checked, 20);
    // The job is named after the entry, as the print queue and the saved file show it.
    EXPECT_NE(pdfInfo(path).find("Title:           " + Trim(item->Name)), std::string::npos);
    if (const char* keep = std::getenv("CONCHIVA_KEEP_PRINT"))
        run("cp '" + path + "' '" + keep + "-tabs.pdf'");
}

TEST_F(MainWindowTest, ARangeStartingAfterTheLastPagePrintsNothingAndSaysSo) {
    const int row = firstViewRow([](ListItem& i) { return i.HasAntRight() && i.HasPostRight(); });
    ASSERT_GE(row, 0);
    selectRow(row);
    TempDir dir;
    Printing::setPrintToPDF(dir.file("all.pdf"));
    w->DoPrinting();
    const int total = pdfPages(dir.file("all.pdf"));
    ASSERT_GE(total, 3);
    // A print within range reports no message.
    EXPECT_TRUE(messages().empty());

    struct Case {
        int first, last, pages; // pages 0: no file
    };
    // With total = 5, a range of 5 to 7 prints only page 5. Ranges of 6 to 6 and 10 to 9999 start
    // past the end, write no file, and give one message naming "(page 5)".
    const std::vector<Case> cases = {{total, total + 2, 1}, {total + 1, total + 1, 0}, {total + 5, 9999, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
        messages().clear();
        const std::string path = dir.file("range-" + std::to_string(c.first) + ".pdf");
        Printing::setPrintToPDF(path, c.first, c.last);
        w->DoPrinting();
        if (c.pages > 0) {
            EXPECT_EQ(pdfPages(path), c.pages);
            EXPECT_TRUE(messages().empty());
        } else {
            EXPECT_FALSE(FolderItem(path).Exists());
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_NE(messages()[0].find("(page " + std::to_string(total) + ")"), std::string::npos) << messages()[0];
        }
    }
}

TEST_F(MainWindowTest, APrintoutCarriesTheFrequencyLegendOnlyWhereThePictureShowsTheOverlay) {
    // Clicking the icon turns the frequency-zone overlay on for both cases.
    w->freqZoneIcon->Event_MouseDown(5, 5);
    ASSERT_TRUE(App::get().overlay.overlayFreqZones);
    // The caption's <BR> breaks are replaced by spaces so it can be searched for as one string in
    // the extracted text.
    const std::string caption = ReplaceAll(Strings::translate("ELECTRICAL_BR_FREQUENCIES"), "<BR>", " ");
    struct Case {
        const char* what;
        int row;
        bool legend;
    };
    // The anatomical-zones chart is drawn from its own zone pictures; a chart of points takes the overlay.
    const std::vector<Case> cases = {
        {"own zone pictures", firstRow("Charts", [](ListItem& i) { return i.ID == 201; }), false},
        {"drawn from its points", firstRow("Charts", [](ListItem& i) { return i.ID != 201 && i.HasAntRight(); }), true},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.row, 0);
        selectRow(c.row);
        const std::string path = dir.file(std::to_string(c.row) + ".pdf");
        Printing::setPrintToPDF(path);
        w->DoPrinting();
        const std::string text = run("pdftotext '" + path + "' - 2>/dev/null");
        ASSERT_FALSE(Trim(text).empty());
        // The caption must be found exactly when the case expects a legend.
        EXPECT_EQ(text.find(caption) != std::string::npos, c.legend) << text.substr(0, 400);
    }
}
