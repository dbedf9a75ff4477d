// A drop-down list of texts, one of them chosen. It grows downwards when its font needs more than
// its laid-out height.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"

class PopupMenu : public Control {
public:
    PopupMenu(Window* window, std::string name, int left, int top, int width, int height);
    ~PopupMenu() override;

    void AddRow(const std::string& text);
    void DeleteAllRows();
    int RowCount() const;
    int ListCount() const { return RowCount(); }
    std::string List(int row) const; // empty out of range

    // The chosen row, -1 for none. Setting it fires Change (also for the same row); out of range
    // chooses none.
    int ListIndex() const;
    void setListIndex(int row);
    // The chosen row's text; empty for none.
    std::string Text() const;
    void setTextFont(const std::string& font);
    void setTextSize(double points); // 0: the system size

    virtual void Event_Change();
    std::function<void()> Change;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
