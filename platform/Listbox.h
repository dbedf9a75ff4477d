// A list of rows with columns, painted by the list itself or, cell by cell, by the program's paint
// handlers. Rows and columns are numbered from 0. A column of width 0 is hidden: it holds data the
// program keeps beside each row (the entry list keeps an index there).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Control.h"

class Graphics;
class Picture;

class Listbox : public Control {
public:
    Listbox(Window* window, std::string name, int left, int top, int width, int height);
    ~Listbox() override;

    int ColumnCount() const;
    // At least one column; cells beyond the new count are kept and show again when it grows.
    void setColumnCount(int count);
    // Widths as the framework writes them, comma-separated: pixels ("120"), a share of what is left
    // ("*", "2*") or a percentage of the list's width ("40%"). Missing entries mean "*".
    void setColumnWidths(const std::string& widths);
    std::string ColumnWidths() const;
    // The width in pixels that a column has at the list's current width.
    int ColumnWidth(int column) const;

    // Appends a row whose first cell holds `text` (the other cells empty).
    void AddRow(const std::string& text);
    // Appends a row with its cells in one call (an empty list makes one empty cell).
    void AddRow(std::vector<std::string> cells);
    // Removes a row; a row number out of range does nothing. The selection follows its row; the
    // removed row's selection becomes none (firing Change).
    void RemoveRow(int row);
    // Removes every row; a selection becomes none (firing Change).
    void DeleteAllRows();
    int ListCount() const;

    // The text of a cell; empty for a cell out of range. Setting a cell out of range does nothing.
    std::string Cell(int row, int column) const;
    void setCell(int row, int column, const std::string& text);

    // The selected row, -1 for none. Setting it fires Change even when the row stays the same, as
    // the framework does; a value out of range selects none. The selected row is scrolled into view.
    int ListIndex() const;
    void setListIndex(int row);

    int RowHeight() const;
    void setRowHeight(int pixels); // default 20
    void setTextFont(const std::string& font);
    void setTextSize(double points);
    std::string TextFont() const;
    double TextSize() const;
    // The colour of the rows' text; until it is set, the desktop's. A program that paints the rows'
    // background itself sets it too, so a dark desktop does not put pale text on its pale rows. The
    // selected row keeps the desktop's highlight colours.
    void setTextColor(Color c);

    // The first row shown at the top.
    int ScrollPosition() const;
    void setScrollPosition(int row);

    // Events. The defaults call the handlers below when they are set.
    virtual void Event_Change();
    // The Graphics covers the cell, (0, 0) at its top left. True: the handler drew the text, the
    // list draws none. x and y are where the list would draw the text (its baseline).
    virtual bool Event_CellTextPaint(Graphics& g, int row, int column, int x, int y);
    // Runs before the text. False keeps the list's own background (the selection highlight on the
    // selected row); true means the handler painted the background itself.
    virtual bool Event_CellBackgroundPaint(Graphics& g, int row, int column);
    // A key pressed while the list has the focus; true takes the key. Otherwise the list handles it:
    // the up and down arrows move the selection by one row, Page Up and Page Down by a page of rows,
    // Home and End to the first and the last row, all stopping at the ends.
    virtual bool Event_KeyDown(const std::string& key);

    std::function<void()> Change;
    std::function<bool(Graphics&, int, int, int, int)> CellTextPaint;
    std::function<bool(Graphics&, int, int)> CellBackgroundPaint;
    std::function<bool(const std::string&)> KeyDown;

    // What the list shows now, painted off screen at its size (for tests and screenshots).
    std::shared_ptr<Picture> grab();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
