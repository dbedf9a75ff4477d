/*
 * Wraps one toolkit widget per control. The constructor parents the widget to its window's
 * content, names it and shows it. Every getter and setter works on the widget only while it
 * exists, answering zero or false, or doing nothing, once the toolkit has destroyed it. Each call
 * goes through widget(), which checks that it runs on the GUI thread.
 */
#include "platform/Control.h"

#include <QWidget>

#include "platform/Thread.h"
#include "platform/WindowWidget.h"

namespace {
// Standard, and any value not listed, maps to the arrow.
Qt::CursorShape shapeOf(MouseCursor cursor) {
    switch (cursor) {
    case MouseCursor::FingerPointer:
        return Qt::PointingHandCursor;
    case MouseCursor::IBeam:
        return Qt::IBeamCursor;
    case MouseCursor::Wait:
        return Qt::WaitCursor;
    case MouseCursor::Standard:
        break;
    }
    return Qt::ArrowCursor;
}
} // namespace

Control::Control(Window* window, std::string name, QWidget* widget)
    : m_window(window), m_name(std::move(name)), m_widget(widget) {
    expectGuiThread("a control's construction");
    if (window)
        widget->setParent(WindowWidget::contentOf(window));
    widget->setObjectName(QString::fromStdString(m_name));
    // The toolkit may destroy the widget with its window; the control then answers as empty.
    QObject::connect(widget, &QObject::destroyed, [this] { m_widget = nullptr; });
    widget->show();
}

// The control owns its widget; if the toolkit destroyed it first, the pointer was cleared and
// nothing is deleted.
Control::~Control() { delete m_widget; }

QWidget* Control::widget() const {
    expectGuiThread("Control::widget");
    return m_widget;
}

int Control::Left() const { return widget() ? m_widget->x() : 0; }
int Control::Top() const { return widget() ? m_widget->y() : 0; }
int Control::Width() const { return widget() ? m_widget->width() : 0; }
int Control::Height() const { return widget() ? m_widget->height() : 0; }

// The toolkit cannot hold a negative size; such a size is shown as nothing.
void Control::setBounds(int left, int top, int width, int height) {
    if (widget())
        m_widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}
// Each single setter rebuilds the full bounds from the current ones, so on a control without a
// widget it does nothing.
void Control::setLeft(int v) { setBounds(v, Top(), Width(), Height()); }
void Control::setTop(int v) { setBounds(Left(), v, Width(), Height()); }
void Control::setWidth(int v) { setBounds(Left(), Top(), v, Height()); }
void Control::setHeight(int v) { setBounds(Left(), Top(), Width(), v); }

bool Control::Enabled() const { return widget() && m_widget->isEnabled(); }
void Control::setEnabled(bool v) {
    if (widget())
        m_widget->setEnabled(v);
}

// isHidden rather than isVisible: a control counts as visible when it is not hidden itself, even
// while its window is not shown.
bool Control::Visible() const { return widget() && !m_widget->isHidden(); }
void Control::setVisible(bool v) {
    if (widget())
        m_widget->setVisible(v);
}

void Control::setMouseCursor(MouseCursor cursor) {
    // The cursor is kept even without a widget, so Cursor answers what was last set.
    m_cursor = cursor;
    if (widget())
        m_widget->setCursor(shapeOf(cursor));
}

void Control::Refresh(bool eraseBackground) {
    (void)eraseBackground; // the toolkit always repaints what lies behind a control
    if (widget())
        m_widget->update();
}

void Control::Event_Open() {
    if (Open)
        Open();
}
