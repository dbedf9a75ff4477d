#include "platform/PopupMenu.h"

#include <QComboBox>

#include "platform/WidgetFont.h"

namespace {
using MenuWidget = WidgetFont::FittedHeight<QComboBox>;
} // namespace

struct PopupMenu::Impl {
    QComboBox* box = nullptr;
    // Set while the program changes the rows, which are no choice of the user's.
    bool quiet = false;
};

PopupMenu::PopupMenu(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new MenuWidget), m_impl(std::make_unique<Impl>()) {
    m_impl->box = static_cast<QComboBox*>(widget());
    // A choice of the user's fires Change; the program's own setListIndex fires it itself.
    QObject::connect(m_impl->box, &QComboBox::activated, [this](int) { Event_Change(); });
    setBounds(left, top, width, height);
    static_cast<MenuWidget*>(m_impl->box)->fitFrom(height);
}

// The widget goes after this object's parts: its signals must not reach them any more.
PopupMenu::~PopupMenu() {
    if (widget())
        QObject::disconnect(widget(), nullptr, nullptr, nullptr);
}

void PopupMenu::AddRow(const std::string& text) {
    if (!widget())
        return;
    m_impl->box->addItem(QString::fromStdString(text));
    // A box of the toolkit chooses its first row by itself; the framework's menu chooses none.
    if (m_impl->box->count() == 1)
        m_impl->box->setCurrentIndex(-1);
}

void PopupMenu::DeleteAllRows() {
    if (widget())
        m_impl->box->clear();
}

int PopupMenu::RowCount() const { return widget() ? m_impl->box->count() : 0; }

std::string PopupMenu::List(int row) const {
    if (!widget() || row < 0 || row >= m_impl->box->count())
        return {};
    return m_impl->box->itemText(row).toStdString();
}

int PopupMenu::ListIndex() const { return widget() ? m_impl->box->currentIndex() : -1; }

void PopupMenu::setListIndex(int row) {
    if (!widget())
        return;
    if (row < 0 || row >= m_impl->box->count())
        row = -1;
    m_impl->box->setCurrentIndex(row);
    Event_Change();
}

std::string PopupMenu::Text() const { return List(ListIndex()); }

void PopupMenu::setTextFont(const std::string& font) { WidgetFont::setFamily(widget(), font); }
void PopupMenu::setTextSize(double points) { WidgetFont::setPointSize(widget(), points); }

void PopupMenu::Event_Change() {
    if (Change)
        Change();
}
