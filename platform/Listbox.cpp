/*
 * Draws a list of rows and columns in a scroll area that paints every row itself, cell by cell,
 * and gives the program's handlers the first say over each cell's background and text. Listbox
 * keeps its rows, column widths, selection, row height and font in Impl. ListWidget reads them
 * through its d pointer when it paints or takes mouse and key input, and calls back into Listbox
 * for the selection and the events. Changes to the rows only mark the scroll range stale and queue
 * one update, while anything that reads or sets the scroll position brings the range up to date
 * first. The widget and the list can end in either order, so each clears its pointer to the other.
 */
#include "platform/Listbox.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "platform/Graphics.h"
#include "platform/GraphicsImpl.h"
#include "platform/Picture.h"
#include "platform/WidgetFont.h"
#include "platform/WindowWidget.h"

namespace {
// The room left of a cell's text; it is also the x handed to the text-paint handler.
constexpr int kTextInset = 4;

struct ListWidget : FocusRinged<QAbstractScrollArea> {
    Listbox* list = nullptr;
    Listbox::Impl* d = nullptr; // none once the list has gone

    ListWidget() {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setFocusPolicy(Qt::StrongFocus);
        // Qt does not fill the viewport; paintRows fills every pixel with the base colour itself.
        viewport()->setAutoFillBackground(false);
    }

    void paintRows(QPainter& p, int width, int height, int firstPixel);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
} // namespace

struct Listbox::Impl {
    ListWidget* view = nullptr;
    std::vector<std::vector<std::string>> rows;
    int columns = 1;
    // The width specification as the program set it, parsed again by each columnWidths call.
    std::string widths;
    // setListIndex keeps this at -1 or at a row below rows.size().
    int selected = -1;
    int rowHeight = 20;
    std::string font = "System";
    // Painting takes this as a pixel size, with 12 used when it is 0 or less.
    double size = 12;

    // Widths in pixels at the given total: fixed and percentage widths first, then the starred
    // columns share what is left by their weights.
    std::vector<int> columnWidths(int total) const {
        QStringList specs = QString::fromStdString(widths).split(QLatin1Char(','));
        std::vector<int> out(size_t(columns), 0);
        std::vector<double> stars(size_t(columns), 0);
        int used = 0;
        double starSum = 0;
        // Example at 400 pixels with "100,25%,*,2*": 100 and 100 are used, and the 200 left go 66
        // and 133 to the starred columns by their weights 1 and 2. The pixel lost to rounding
        // makes the last one 134. "0" or "0*" hides a column, and negative numbers count as 0.
        for (int c = 0; c < columns; ++c) {
            QString s = c < specs.size() ? specs[c].trimmed() : QString();
            if (s.isEmpty())
                s = QStringLiteral("*");
            if (s.endsWith(QLatin1Char('*'))) {
                const QString n = s.chopped(1).trimmed();
                stars[size_t(c)] = n.isEmpty() ? 1.0 : std::max(0.0, n.toDouble());
                starSum += stars[size_t(c)];
            } else if (s.endsWith(QLatin1Char('%'))) {
                out[size_t(c)] = int(total * std::max(0.0, s.chopped(1).toDouble()) / 100.0);
                used += out[size_t(c)];
            } else {
                out[size_t(c)] = std::max(0, s.toInt());
                used += out[size_t(c)];
            }
        }
        // Fixed and percentage widths wider than the list leave nothing, so the starred columns
        // then get 0.
        const int left = std::max(0, total - used);
        if (starSum > 0) {
            // A starSum above 0 means that some column had a weight, so lastStar is a real column.
            int given = 0, lastStar = -1;
            for (int c = 0; c < columns; ++c) {
                if (stars[size_t(c)] > 0) {
                    out[size_t(c)] = int(left * stars[size_t(c)] / starSum);
                    given += out[size_t(c)];
                    lastStar = c;
                }
            }
            out[size_t(lastStar)] += left - given; // rounding goes to the last starred column
        }
        return out;
    }

    // The rows' area; worked out from the frame, since a list on a window not yet shown has had
    // no layout of its scroll area.
    QSize viewSize() const {
        if (!view)
            return {};
        // maximumViewportSize is the area without scroll bars; when the rows are taller than it,
        // the vertical bar shows and takes its width.
        QSize size = view->maximumViewportSize();
        if (int(rows.size()) * rowHeight > size.height())
            size.rwidth() -= view->verticalScrollBar()->sizeHint().width();
        // A frame larger than the widget would give a negative size, so the size is clamped to 0.
        return size.expandedTo(QSize(0, 0));
    }
    int viewWidth() const { return viewSize().width(); }

    // Rows added or removed one by one move the range once, when the batch is over: the range
    // reaches the scroll area's layout, far dearer than a row. It is brought up to date by an event
    // that runs before the next repaint, and at once by anything that reads or moves the scroll
    // position.
    bool rangeStale = false;

    void invalidateRange() {
        if (!view)
            return;
        // Every change repaints, but only the first change of a batch queues the range update.
        view->viewport()->update();
        if (rangeStale)
            return;
        rangeStale = true;
        ListWidget* widget = view;
        QMetaObject::invokeMethod(
            widget,
            [widget] {
                // The list may be destroyed before the queued call runs; its destructor clears d,
                // and this check sees that.
                if (widget->d)
                    widget->d->syncScrollRange();
            },
            Qt::QueuedConnection);
    }

    void syncScrollRange() {
        if (rangeStale)
            updateScrollRange();
    }

    void updateScrollRange() {
        rangeStale = false;
        if (!view)
            return;
        const int content = int(rows.size()) * rowHeight;
        QScrollBar* bar = view->verticalScrollBar();
        const int h = viewSize().height();
        // Example: 50 rows of 20 pixels in a view 200 high scroll from 0 to 800. A page is the
        // view's height, and at least one row.
        bar->setRange(0, std::max(0, content - h));
        bar->setSingleStep(rowHeight);
        bar->setPageStep(std::max(rowHeight, h));
        view->viewport()->update();
    }

    void scrollToShow(int row) {
        if (!view || row < 0)
            return;
        // The bar clamps setValue to its range, so a stale range would stop the scroll short of a
        // newly added row.
        syncScrollRange();
        QScrollBar* bar = view->verticalScrollBar();
        const int top = row * rowHeight;
        const int bottom = top + rowHeight;
        const int h = viewSize().height();
        // Example: row 12 with rows of 20 pixels spans 240 to 260. With a view 200 high at
        // position 0, the list scrolls to 60, which puts the row at the bottom. A row already in
        // view does not scroll.
        if (top < bar->value())
            bar->setValue(top);
        else if (bottom > bar->value() + h)
            bar->setValue(bottom - h);
    }
};

void ListWidget::paintRows(QPainter& p, int width, int height, int firstPixel) {
    p.fillRect(0, 0, width, height, palette().color(QPalette::Base));
    if (!this->d)
        return;
    Listbox::Impl& d = *this->d;
    const std::vector<int> widths = d.columnWidths(width);
    // firstPixel need not fall on a row's start; the first row may then be cut off at the top,
    // because its y is negative.
    const int first = d.rowHeight > 0 ? firstPixel / d.rowHeight : 0;
    QFont font(GraphicsText::familyFor(d.font));
    font.setPixelSize(std::max(1, int(d.size > 0 ? d.size : 12)));
    const QFontMetricsF metrics(font);
    // Centres the text's ascent and descent in the row: a row 20 high with an ascent of 12 and a
    // descent of 4 gives a baseline at 14.
    const int baseline = int((d.rowHeight + metrics.ascent() - metrics.descent()) / 2.0);
    // One Graphics for the whole paint, its settings put back before each cell.
    auto g = makeGraphics(&p, 0, 0, 1.0);
    if (!g)
        return;
    for (int r = first; r < int(d.rows.size()); ++r) {
        const int y = r * d.rowHeight - firstPixel;
        if (y >= height)
            break;
        int x = 0;
        for (int c = 0; c < d.columns; ++c) {
            const int w = widths[size_t(c)];
            if (w <= 0)
                continue; // a hidden column
            p.save();
            // The clip and the origin are restored after the cell, so each cell paints only inside
            // itself, with (0, 0) at its top left.
            p.setClipRect(x, y, w, d.rowHeight);
            p.translate(x, y);
            // A handler may change the Graphics' settings, so they are put back for each cell;
            // width and height give the handler the cell's size.
            g->impl().width = w;
            g->impl().height = d.rowHeight;
            g->TextFont = d.font;
            g->TextSize = d.size;
            g->Bold = g->Italic = g->Underline = false;
            g->PenWidth = g->PenHeight = 1;
            const bool selected = r == d.selected;
            // The handler paints first; unless it took over, the selection is laid over its paint.
            if (!list->Event_CellBackgroundPaint(*g, r, c) && selected)
                p.fillRect(0, 0, w, d.rowHeight, palette().color(QPalette::Active, QPalette::Highlight));
            // The selected row's text takes the highlight text colour even when the handler
            // painted the background.
            const QColor fore =
                palette().color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
            g->ForeColor = Color(fore.red(), fore.green(), fore.blue());
            if (!list->Event_CellTextPaint(*g, r, c, kTextInset, baseline)) {
                const auto& row = d.rows[size_t(r)];
                // A row with fewer cells than columns shows the missing cells empty.
                if (size_t(c) < row.size())
                    g->DrawString(row[size_t(c)], kTextInset, baseline);
            }
            p.restore();
            x += w;
        }
    }
}

void ListWidget::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    // A range still waiting for its update must not leave the rows scrolled past their end.
    int first = verticalScrollBar()->value();
    if (d && d->rangeStale)
        first = std::min(first, std::max(0, int(d->rows.size()) * d->rowHeight - viewport()->height()));
    paintRows(p, viewport()->width(), viewport()->height(), first);
    // The keys go to the list while its ring shows.
    drawFocusRing(p);
}

void ListWidget::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // A new height changes the range, so the resize brings it up to date at once instead of
    // waiting for the queued call.
    if (d)
        d->updateScrollRange();
}

void ListWidget::mousePressEvent(QMouseEvent* e) {
    if (!this->d)
        return;
    auto& d = *this->d;
    // The scroll value is read next, so the range must be current first.
    d.syncScrollRange();
    setFocus(Qt::MouseFocusReason);
    const int y = int(e->position().y()) + verticalScrollBar()->value();
    const int row = d.rowHeight > 0 ? y / d.rowHeight : -1;
    // A click below the last row selects none. Every click fires Change through setListIndex, even
    // a click on the row already selected.
    list->setListIndex(row < int(d.rows.size()) ? row : -1);
}

// The list takes the key unless the program's handler did; arrows move by one row without wrapping.
void ListWidget::keyPressEvent(QKeyEvent* e) {
    if (!this->d) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    auto& d = *this->d;
    const std::string key = keyDownText(e->key(), e->text());
    // The handler sees the key first; a key that keyDownText gives no name goes straight to the
    // list's own handling.
    if (!key.empty() && list->Event_KeyDown(key)) {
        e->accept();
        return;
    }
    const int count = int(d.rows.size());
    // A page is the number of rows that fit in the view, less one, and at least 1: a view 200 high
    // with rows of 20 gives 9.
    const int page = std::max(1, d.viewSize().height() / std::max(1, d.rowHeight) - 1);
    int target;
    switch (e->key()) {
    case Qt::Key_Down:
        target = d.selected + 1;
        break;
    case Qt::Key_Up:
        target = d.selected < 0 ? -1 : d.selected - 1;
        break;
    case Qt::Key_PageDown:
        // With nothing selected, Page Down selects the last row of the first page (8 in the
        // example above), Down the first row, and Home the first row.
        target = d.selected < 0 ? page - 1 : d.selected + page;
        break;
    case Qt::Key_PageUp:
        target = d.selected < 0 ? -1 : d.selected - page;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
    // Up with nothing selected selects nothing; every move stops at the first and the last row.
    if (count == 0 || (target < 0 && d.selected < 0))
        return;
    target = std::clamp(target, 0, count - 1);
    // A move that stops at an end fires no Change.
    if (target != d.selected)
        list->setListIndex(target);
}

Listbox::Listbox(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new ListWidget), m_impl(std::make_unique<Impl>()) {
    m_impl->view = static_cast<ListWidget*>(widget());
    m_impl->view->list = this;
    m_impl->view->d = m_impl.get();
    // The widget can be destroyed before the list, and from then on Impl must not use it.
    QObject::connect(m_impl->view, &QObject::destroyed, [this] { m_impl->view = nullptr; });
    setBounds(left, top, width, height);
    // Sets the range and the steps for the default row height at once, without waiting for a
    // queued call.
    m_impl->updateScrollRange();
}

// The widget goes after this object's parts: it must not reach them any more.
Listbox::~Listbox() {
    if (m_impl->view) {
        m_impl->view->d = nullptr;
        // Drops every connection from the widget, the one whose lambda uses this object among
        // them.
        QObject::disconnect(m_impl->view, nullptr, nullptr, nullptr);
    }
}

void Listbox::setColumnCount(int count) {
    m_impl->columns = std::max(1, count);
    Refresh();
}
void Listbox::setColumnWidths(const std::string& widths) {
    m_impl->widths = widths;
    Refresh();
}
int Listbox::ColumnWidth(int column) const {
    if (column < 0 || column >= m_impl->columns)
        return 0;
    // The width is worked out for the rows' area, without the scroll bar when the bar shows.
    return m_impl->columnWidths(m_impl->viewWidth())[size_t(column)];
}

void Listbox::AddRow(const std::string& text) {
    m_impl->rows.push_back({text});
    // The range update is queued, so adding many rows in a row lays out the scroll area once.
    m_impl->invalidateRange();
}

void Listbox::AddRow(std::vector<std::string> cells) {
    if (cells.empty())
        cells.emplace_back();
    m_impl->rows.push_back(std::move(cells));
    m_impl->invalidateRange();
}

void Listbox::DeleteAllRows() {
    m_impl->rows.clear();
    m_impl->invalidateRange();
    // Change fires only when a row was selected.
    if (m_impl->selected != -1)
        setListIndex(-1);
}

int Listbox::ListCount() const { return int(m_impl->rows.size()); }

std::string Listbox::Cell(int row, int column) const {
    if (row < 0 || row >= ListCount() || column < 0)
        return {};
    const auto& r = m_impl->rows[size_t(row)];
    return size_t(column) < r.size() ? r[size_t(column)] : std::string();
}

int Listbox::ListIndex() const { return m_impl->selected; }

void Listbox::setListIndex(int row) {
    // scrollToShow ignores -1, so selecting none leaves the scroll position where it is.
    m_impl->selected = row >= 0 && row < ListCount() ? row : -1;
    m_impl->scrollToShow(m_impl->selected);
    Refresh();
    Event_Change();
}

int Listbox::RowHeight() const { return m_impl->rowHeight; }
void Listbox::setRowHeight(int pixels) {
    m_impl->rowHeight = std::max(1, pixels);
    // The height is at least 1, so the divisions by rowHeight elsewhere never see 0. The range is
    // redone at once, because every row's place changes.
    m_impl->updateScrollRange();
}
void Listbox::setTextFont(const std::string& font) {
    m_impl->font = font;
    Refresh();
}
void Listbox::setTextColor(Color c) {
    WidgetFont::setColor(widget(), QPalette::Text, c);
    Refresh();
}
void Listbox::setTextSize(double points) {
    m_impl->size = points;
    Refresh();
}
std::string Listbox::TextFont() const { return m_impl->font; }
double Listbox::TextSize() const { return m_impl->size; }

int Listbox::ScrollPosition() const {
    m_impl->syncScrollRange();
    // A row partly scrolled off the top still counts: a position of 130 with rows of 20 gives 6.
    return m_impl->view ? m_impl->view->verticalScrollBar()->value() / m_impl->rowHeight : 0;
}
void Listbox::setScrollPosition(int row) {
    m_impl->syncScrollRange();
    if (m_impl->view)
        m_impl->view->verticalScrollBar()->setValue(std::max(0, row) * m_impl->rowHeight);
}

void Listbox::Event_Change() {
    if (Change)
        Change();
}
bool Listbox::Event_CellTextPaint(Graphics& g, int row, int column, int x, int y) {
    return CellTextPaint ? CellTextPaint(g, row, column, x, y) : false;
}
bool Listbox::Event_CellBackgroundPaint(Graphics& g, int row, int column) {
    return CellBackgroundPaint ? CellBackgroundPaint(g, row, column) : false;
}
bool Listbox::Event_KeyDown(const std::string& key) { return KeyDown ? KeyDown(key) : false; }

// The rows as the viewport shows them now (without the frame and scroll bar).
std::shared_ptr<Picture> Listbox::grab() {
    m_impl->syncScrollRange();
    ListWidget* v = m_impl->view;
    const QSize size = m_impl->viewSize();
    // None comes back when the widget is gone or has no area.
    if (!v || size.isEmpty())
        return nullptr;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        // The bar's value is used as it stands; the range was synced above, so the value lies
        // within the rows.
        v->paintRows(p, image.width(), image.height(), v->verticalScrollBar()->value());
    }
    return pictureFromImage(image);
}
