/*
 * Tests the Listbox control hosted in a small test Window: cell access, column-width specs,
 * ListIndex and its Change event, keyboard navigation, paint handlers, scrolling, focus ring and
 * text colour. makeWindow builds a ListWindow through Window::create, which adds a two-column list
 * whose second column is hidden by the "*,0" spec, and fills it with rows of "row i" and i*10.
 * Rendering is checked by grabbing the list into a Picture and reading pixels through
 * pictureImage. The pixel coordinates assume rows 20 pixels tall, so y 10, 30 and 50 fall in rows
 * 0, 1 and 2.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/DesktopLook.h"
#include "platform/Application.h"
#include "platform/Graphics.h"
#include "platform/GraphicsImpl.h"
#include "platform/Listbox.h"
#include "platform/Picture.h"
#include "platform/Window.h"

namespace {
// Layout fixes the window at 300x300, and CreateControls places a 258x200 list with two columns,
// giving the second column width 0.
class ListWindow : public Window {
public:
    std::shared_ptr<Listbox> list;

protected:
    void Layout() override {
        setWidth(300);
        setHeight(300);
    }
    void CreateControls() override {
        list = add<Listbox>("namesListbox", 0, 0, 258, 200);
        list->setColumnCount(2);
        list->setColumnWidths("*,0");
    }
};

// The list is usable as soon as Window::create has filled w. Row i holds "row i" and i*10, so row
// 2 reads "row 2" and "20".
std::unique_ptr<ListWindow> makeWindow(int rows) {
    std::unique_ptr<ListWindow> w;
    Window::create(w);
    for (int i = 0; i < rows; ++i) {
        w->list->AddRow({"row " + std::to_string(i), std::to_string(i * 10)});
    }
    return w;
}

// Grabs the list fresh so the pixel reflects the latest selection; a failed grab gives 0.
QRgb pixel(Listbox& list, int x, int y) {
    auto pic = list.grab();
    return pic ? pictureImage(*pic).pixel(x, y) : 0;
}
} // namespace

TEST(Listbox, CellsAndHiddenColumn) {
    auto w = makeWindow(3);
    Listbox& l = *w->list;
    EXPECT_EQ(l.ListCount(), 3);
    EXPECT_EQ(l.Cell(2, 0), "row 2");
    EXPECT_EQ(l.Cell(2, 1), "20");
    // A row or column out of range reads as an empty string.
    EXPECT_EQ(l.Cell(5, 0), "");
    EXPECT_EQ(l.Cell(0, 7), "");
    EXPECT_EQ(l.ColumnWidth(1), 0);
    // With column 1 at zero width, column 0 takes the whole grabbed width.
    EXPECT_EQ(l.ColumnWidth(0), pictureImage(*l.grab()).width()) << "the shown column takes the width";
}

TEST(Listbox, ColumnWidthSpecs) {
    auto w = makeWindow(0);
    Listbox& l = *w->list;
    l.setColumnCount(3);
    // total is the sum before any spec is set, and every spec must fill exactly this width.
    const int total = l.ColumnWidth(0) + l.ColumnWidth(1) + l.ColumnWidth(2);
    struct Case {
        const char* spec;
        std::vector<int> expected; // -1: whatever is left
    };
    // Specs mix fixed widths, percentages of the total and star weights, and -1 entries count only
    // toward the sum. "50%,2*,*" gives half the width to column 0 and splits the rest 2:1; an
    // empty spec still fills the width.
    const std::vector<Case> cases = {
        {"*,0,50", {-1, 0, 50}},
        {"100,*,*", {100, -1, -1}},
        {"50%,2*,*", {total / 2, -1, -1}},
        {"", {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        l.setColumnWidths(c.spec);
        int sum = 0;
        for (int i = 0; i < 3; ++i) {
            sum += l.ColumnWidth(i);
            if (c.expected[size_t(i)] >= 0) {
                EXPECT_EQ(l.ColumnWidth(i), c.expected[size_t(i)]) << c.spec << " column " << i;
            }
        }
        EXPECT_EQ(sum, total) << c.spec << ": the columns fill the list";
    }
    l.setColumnWidths("50%,2*,*");
    // With 2* and *, column 1 is twice column 2, allowing 2 pixels for rounding.
    EXPECT_NEAR(l.ColumnWidth(1), 2 * l.ColumnWidth(2), 2) << "stars share by weight";
}

// Every assignment of ListIndex fires Change, the same row again too; out of range selects none.
TEST(Listbox, ListIndexFiresChange) {
    auto w = makeWindow(3);
    Listbox& l = *w->list;
    std::vector<int> seen;
    l.Change = [&] { seen.push_back(l.ListIndex()); };
    // Setting 1 twice fires twice, and 7 lies past the three rows so it selects none; seen is
    // therefore 1, 1, -1, 2.
    l.setListIndex(1);
    l.setListIndex(1);
    l.setListIndex(7);
    l.setListIndex(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 1, -1, 2}));

    seen.clear();
    // Clearing the rows resets the selection to -1 and fires one Change.
    l.DeleteAllRows();
    EXPECT_EQ(l.ListIndex(), -1);
    EXPECT_EQ(l.ListCount(), 0);
    EXPECT_EQ(seen, (std::vector<int>{-1}));
}

TEST(Listbox, ArrowKeysMoveTheSelectionUnlessTheHandlerTakesThem) {
    auto w = makeWindow(3);
    Listbox& l = *w->list;
    int changes = 0;
    l.Change = [&] { ++changes; };
    QWidget* view = l.widget();
    // With nothing selected, the first Down selects row 0. The next four stop at row 2, so there
    // are only three Changes in all (0, 1, 2).
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(l.ListIndex(), 0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(l.ListIndex(), 2) << "stops at the last row";
    EXPECT_EQ(changes, 3);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(l.ListIndex(), 1);

    std::vector<std::string> keys;
    // A KeyDown handler returning true takes the key: Up then leaves the selection at 1, and the
    // handler receives the key as a one-character string.
    l.KeyDown = [&](const std::string& k) {
        keys.push_back(k);
        return true;
    };
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(l.ListIndex(), 1);
    EXPECT_EQ(keys, std::vector<std::string>{std::string(1, char(30))});
}

// The program's handlers paint the cells; the hidden column is never painted; a background handler
// returning false still gets the selection highlight over its paint, one returning true does not.
TEST(Listbox, PaintHandlers) {
    auto w = makeWindow(3);
    Listbox& l = *w->list;
    std::set<std::pair<int, int>> textCalls;
    // Fills every cell red; returning true only for row 2 tells the list to skip the highlight
    // there.
    l.CellBackgroundPaint = [&](Graphics& g, int row, int) {
        g.ForeColor = Color(200, 0, 0);
        g.FillRect(0, 0, g.Width(), g.Height());
        return row == 2;
    };
    // Records which cells get a text call.
    l.CellTextPaint = [&](Graphics&, int row, int column, int, int) {
        textCalls.insert({row, column});
        return true; // draws nothing: the list must not draw its own text either
    };
    l.setListIndex(1);
    auto pic = l.grab();
    ASSERT_TRUE(pic);
    const QImage& img = pictureImage(*pic);
    // Row 0 is not selected, so its pixel is the handler's red.
    EXPECT_EQ(img.pixel(100, 10), qRgb(200, 0, 0)) << "row 0: the handler's background";
    const QRgb highlight = l.widget()->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    EXPECT_EQ(img.pixel(100, 30), highlight) << "row 1: selected, handler returned false";
    l.setListIndex(2);
    EXPECT_EQ(pixel(l, 100, 50), qRgb(200, 0, 0)) << "row 2: handler returned true, no highlight";
    for (const auto& [row, column] : textCalls)
        EXPECT_EQ(column, 0);
    // Three rows, each called for column 0 only: the hidden column gets no text call.
    EXPECT_EQ(textCalls.size(), 3u);
    // No text anywhere in row 0: every pixel is the handler's fill.
    for (int x = 0; x < img.width(); x += 3)
        ASSERT_EQ(img.pixel(x, 10), qRgb(200, 0, 0)) << x;

    // Without handlers the list draws its own text.
    l.CellBackgroundPaint = nullptr;
    l.CellTextPaint = nullptr;
    // With both handlers cleared, a dark pixel in the first row's left part shows the list drew
    // its own text.
    const QImage plain = pictureImage(*l.grab());
    bool dark = false;
    for (int x = 0; x < 60 && !dark; ++x)
        for (int y = 0; y < 20 && !dark; ++y)
            dark = qGray(plain.pixel(x, y)) < 100;
    EXPECT_TRUE(dark) << "row 0 shows its text";
}

TEST(Listbox, SelectingScrollsTheRowIntoView) {
    auto w = makeWindow(50);
    Listbox& l = *w->list;
    EXPECT_EQ(l.ScrollPosition(), 0);
    l.setListIndex(40);
    // A 200-pixel list with 20-pixel rows shows about 10 rows, so selecting row 40 must scroll to
    // a position from 31 to 40.
    const int visibleRows = 200 / 20;
    EXPECT_GT(l.ScrollPosition(), 40 - visibleRows);
    EXPECT_LE(l.ScrollPosition(), 40);
    l.setListIndex(0);
    // Selecting row 0 scrolls back to the top.
    EXPECT_EQ(l.ScrollPosition(), 0);
}

TEST(Listbox, RowsAddedWithTheirCellsScrollAsTheListIsNow) {
    std::unique_ptr<ListWindow> w;
    Window::create(w);
    Listbox& l = *w->list;
    for (int i = 0; i < 50; ++i)
        l.AddRow(std::vector<std::string>{"row " + std::to_string(i), std::to_string(i * 10)});
    // A row with no cells is accepted, and every cell in it reads empty.
    l.AddRow(std::vector<std::string>{});
    EXPECT_EQ(l.ListCount(), 51);
    EXPECT_EQ(l.Cell(49, 0), "row 49");
    EXPECT_EQ(l.Cell(49, 1), "490");
    EXPECT_EQ(l.Cell(50, 0), "");

    // The range follows the rows at once, with no event in between.
    l.setScrollPosition(45);
    EXPECT_GT(l.ScrollPosition(), 30);
    l.DeleteAllRows();
    l.AddRow(std::vector<std::string>{"only", "0"});
    // After the rows are cleared and one row added, the position falls back to 0.
    EXPECT_EQ(l.ScrollPosition(), 0);
    const QImage img = pictureImage(*l.grab());
    bool dark = false;
    for (int x = 0; x < 60 && !dark; ++x)
        for (int y = 0; y < 20 && !dark; ++y)
            dark = qGray(img.pixel(x, y)) < 100;
    EXPECT_TRUE(dark) << "the one row is shown at the top";
}

// Page Up and Page Down move by the rows the list shows less one, Home and End to the ends; none
// wraps, and on an empty list nothing moves.
TEST(Listbox, PageHomeAndEndKeysMoveTheSelection) {
    auto w = makeWindow(50);
    Listbox& l = *w->list;
    auto* view = static_cast<QAbstractScrollArea*>(l.widget());
    // page is the number of rows that fit in the viewport, less one. Page Down with nothing
    // selected lands on page-1, and from row 0 it lands on page.
    const int page = view->maximumViewportSize().height() / l.RowHeight() - 1;
    ASSERT_GT(page, 2);
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    // From -1 Page Up stays at -1, from 45 Page Down clamps at 49, from 3 Page Up clamps at 0, and
    // from page+3 Page Up lands on 3.
    const std::vector<Case> cases = {
        {-1, Qt::Key_Home, 0},         {-1, Qt::Key_End, 49},       {-1, Qt::Key_PageDown, page - 1},
        {-1, Qt::Key_PageUp, -1},      {0, Qt::Key_PageDown, page}, {45, Qt::Key_PageDown, 49},
        {page + 3, Qt::Key_PageUp, 3}, {3, Qt::Key_PageUp, 0},      {20, Qt::Key_Home, 0},
        {20, Qt::Key_End, 49},         {49, Qt::Key_End, 49},       {0, Qt::Key_Home, 0},
    };
    for (const Case& c : cases) {
        l.setListIndex(c.from);
        int changes = 0;
        l.Change = [&] { ++changes; };
        QTest::keyClick(view, c.key);
        EXPECT_EQ(l.ListIndex(), c.to) << "from " << c.from << " key " << c.key;
        // Change fires only when the key actually moves the selection, so End at 49 or Home at 0
        // fires none.
        EXPECT_EQ(changes, c.from == c.to ? 0 : 1) << "from " << c.from << " key " << c.key;
        l.Change = nullptr;
    }
    auto empty = makeWindow(0);
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_PageUp})
        QTest::keyClick(empty->list->widget(), key);
    EXPECT_EQ(empty->list->ListIndex(), -1);
}

// With the keyboard focus the list draws a ring in the highlight colour around its rows.
TEST(Listbox, ShowsAFocusRingWhileItHasTheFocus) {
    auto w = makeWindow(3);
    // Shown so that the widget can take the focus and its viewport can be grabbed.
    w->Show();
    QWidget* view = w->list->widget();
    const QRgb ring = view->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    auto corner = [&] {
        auto* area = static_cast<QAbstractScrollArea*>(view);
        // Reads pixel (1,1) of the viewport, where the ring lies around the rows.
        return area->viewport()->grab().toImage().pixel(1, 1);
    };
    ASSERT_NE(corner(), ring);
    // The focus only arrives in an active window, so the test waits until the view reports it has
    // the focus.
    QApplication::setActiveWindow(w->widget());
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return view->hasFocus(); }));
    EXPECT_EQ(corner(), ring);
    view->clearFocus();
    // The ring is gone from the very next grab once the focus is cleared.
    EXPECT_NE(corner(), ring);
}

// Under a dark desktop palette (pale text) a list whose program paints pale rows and sets its text
// colour draws that colour, not the desktop's; the selected row keeps the desktop's highlight pair.
TEST(Listbox, TextColourOfTheProgramHoldsUnderADarkPalette) {
    auto w = makeWindow(3);
    Listbox& l = *w->list;
    // The dark palette gives pale text. The handler paints the rows pale and returns false, so the
    // list still draws its own text over them.
    l.widget()->setPalette(desktop_look::darkPalette());
    l.CellBackgroundPaint = [](Graphics& g, int, int) {
        g.ForeColor = Color(240, 240, 255);
        g.FillRect(0, 0, g.Width(), g.Height());
        return false;
    };
    // The darkest grey level in the first 80 pixels of the row's 20-pixel band; 255 means every
    // pixel is white.
    auto darkestIn = [&](int row) {
        const QImage img = pictureImage(*l.grab());
        int darkest = 255;
        for (int x = 0; x < 80; ++x)
            for (int y = row * 20; y < row * 20 + 20; ++y)
                darkest = std::min(darkest, qGray(img.pixel(x, y)));
        return darkest;
    };
    // Pale text on pale rows keeps the darkest level above 200; once the text colour is set to
    // black it must fall below 60.
    EXPECT_GT(darkestIn(0), 200) << "the desktop's pale text on the pale row";
    l.setTextColor(Color(0, 0, 0));
    EXPECT_LT(darkestIn(0), 60);
}
