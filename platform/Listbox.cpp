#include "platform/Listbox.h"

#include <QWidget>

#include "platform/Graphics.h"
#include "platform/Picture.h"

struct Listbox::Impl {};

Listbox::Listbox(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new QWidget), m_impl(std::make_unique<Impl>()) {
    setBounds(left, top, width, height);
}
Listbox::~Listbox() = default;
int Listbox::ColumnCount() const { return 1; }
void Listbox::setColumnCount(int) {}
void Listbox::setColumnWidths(const std::string&) {}
std::string Listbox::ColumnWidths() const { return {}; }
int Listbox::ColumnWidth(int) const { return 0; }
void Listbox::AddRow(const std::string&) {}
void Listbox::RemoveRow(int) {}
void Listbox::DeleteAllRows() {}
int Listbox::ListCount() const { return 0; }
std::string Listbox::Cell(int, int) const { return {}; }
void Listbox::setCell(int, int, const std::string&) {}
int Listbox::ListIndex() const { return -1; }
void Listbox::setListIndex(int) {}
int Listbox::RowHeight() const { return 20; }
void Listbox::setRowHeight(int) {}
void Listbox::setTextFont(const std::string&) {}
void Listbox::setTextSize(double) {}
std::string Listbox::TextFont() const { return {}; }
double Listbox::TextSize() const { return 0; }
int Listbox::ScrollPosition() const { return 0; }
void Listbox::setScrollPosition(int) {}
void Listbox::Event_Change() {}
bool Listbox::Event_CellTextPaint(Graphics&, int, int, int, int) { return false; }
bool Listbox::Event_CellBackgroundPaint(Graphics&, int, int) { return false; }
bool Listbox::Event_KeyDown(const std::string&) { return false; }
std::shared_ptr<Picture> Listbox::grab() { return nullptr; }
