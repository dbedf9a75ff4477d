#include "platform/Window.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QMoveEvent>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/Desktop.h"
#include "platform/MenuBar.h"
#include "platform/Picture.h"
#include "platform/RuntimeInternal.h"
#include "platform/Thread.h"
#include "platform/WindowWidget.h"

#include "platform/GraphicsImpl.h"

namespace {
// Where a box of the given size goes to be centred in an area: halves in double precision, the
// fraction dropped.
std::pair<int, int> centredOrigin(int areaWidth, int areaHeight, int width, int height) {
    return {int(areaWidth / 2.0 - width / 2.0), int(areaHeight / 2.0 - height / 2.0)};
}

// Every live window, for quitting.
std::vector<Window*> g_windows;
Window* g_mainWindow = nullptr;

// Where a box goes to lie within an area, as far as it fits: a box larger than the area keeps its
// top left corner in it.
QPoint keptInside(QRect box, const QRect& area) {
    if (area.isEmpty())
        return box.topLeft();
    box.moveRight(std::min(box.right(), area.right()));
    box.moveBottom(std::min(box.bottom(), area.bottom()));
    box.moveLeft(std::max(box.left(), area.left()));
    box.moveTop(std::max(box.top(), area.top()));
    return box.topLeft();
}

QRect availableArea() {
    const auto [left, top, width, height] = Desktop::AvailableArea();
    return QRect(left, top, width, height);
}

// How long a window's frame and place stay unchanged before it is fitted to them.
constexpr int kSettleMs = 100;

// The user has quit: no window shows again this run.
bool g_windowsGone = false;

// Holds a window's content at its laid-out size while the window is smaller than that. Keys go on
// to the window, as in a window without it.
struct ContentScroller : QScrollArea {
    explicit ContentScroller(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
};

// What an X11 desktop tells the program's windows where the toolkit draws no event of its own:
// - The window manager reports the frame it draws around a window in a property of the window
//   (_NET_FRAME_EXTENTS), and the toolkit reads the new frame from it without an event, so that no
//   move or resize may follow. Each report is watched, and the window is fitted again once the
//   toolkit has taken it in.
// - A window shown again soon after it was hidden, while the toolkit still counts it as the window
//   with the focus, gets the focus back without being made active: the toolkit drops the news as
//   nothing new, so the window would take keys but no shortcut (Ctrl+Q). It is made active then.
// - The window manager tells in a window's WM_STATE that it has taken the window's showing in, and
//   takes the property away (or says Withdrawn) once it has let a hidden window go. A window shown
//   and hidden again before the window manager has caught up may stay unmapped for good (the notes
//   editor, shown as it is made and at once again to be modal): each showing and hiding waits until
//   the window manager has taken in the one before.
class X11Reports : public QAbstractNativeEventFilter {
public:
    // Watches the reports of the running application's X11 connection; nothing on another platform.
    static void watch() {
        X11Reports*& reports = instance();
        static QCoreApplication* watched = nullptr;
        if (!qGuiApp || watched == qGuiApp || QGuiApplication::platformName() != "xcb")
            return;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return;
        if (!reports)
            reports = new X11Reports();
        reports->m_connection = connection;
        reports->m_atom = atom("_NET_FRAME_EXTENTS");
        reports->m_wmState = atom("WM_STATE");
        // Each screen's window manager owns the selection WM_S<screen number>.
        reports->m_wmSelections.clear();
        int screen = 0;
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it), ++screen)
            reports->m_wmSelections.emplace_back(it.data->root, atom("WM_S" + std::to_string(screen)));
        if (reports->m_atom == XCB_ATOM_NONE)
            return;
        qGuiApp->installNativeEventFilter(reports);
        watched = qGuiApp;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Queued: the toolkit handles the event after this filter has seen it.
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
            if (WindowWidget* window = change->atom == m_atom ? windowOf(change->window) : nullptr)
                QMetaObject::invokeMethod(
                    window, [window] { window->frameReported(); }, Qt::QueuedConnection);
            break;
        }
        case XCB_FOCUS_IN: {
            const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
            if (WindowWidget* window = focus->detail != XCB_NOTIFY_DETAIL_POINTER ? windowOf(focus->event) : nullptr)
                QMetaObject::invokeMethod(
                    window,
                    [window] {
                        if (window->isVisible() && QGuiApplication::focusWindow() == window->windowHandle() &&
                            QApplication::activeWindow() != window)
                            QApplication::setActiveWindow(window);
                    },
                    Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
        return false;
    }

    // Before a window is hidden: the window manager has taken in its showing. Before it shows again:
    // the window manager has let its last showing go. Each wait is short on a working desktop and
    // ends after a while at most; none where no window manager runs.
    static void waitUntilManaged(const QWidget* w) { waitForWindowManager(w, true); }
    static void waitUntilWithdrawn(const QWidget* w) { waitForWindowManager(w, false); }

private:
    // A window manager that hangs holds up no showing longer than this.
    static constexpr int kWindowManagerMs = 3000;

    static X11Reports*& instance() {
        static X11Reports* reports = nullptr;
        return reports;
    }

    static xcb_atom_t atom(const std::string& name) {
        xcb_connection_t* connection = instance()->m_connection;
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    // Whether a window manager holds the screen of the window's root.
    static bool windowManagerRuns(xcb_window_t root) {
        xcb_connection_t* connection = instance()->m_connection;
        for (const auto& [screenRoot, selection] : instance()->m_wmSelections) {
            if (screenRoot != root)
                continue;
            xcb_get_selection_owner_reply_t* reply =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
            const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
            std::free(reply);
            return owned;
        }
        return false;
    }

    // Whether the window manager holds the window now: WM_STATE Normal or Iconic.
    static bool heldByWindowManager(xcb_window_t id) {
        xcb_connection_t* connection = instance()->m_connection;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, instance()->m_wmState, XCB_ATOM_ANY, 0, 1), nullptr);
        bool held = false;
        if (reply && reply->type != XCB_ATOM_NONE && xcb_get_property_value_length(reply) >= 4)
            held = *static_cast<const uint32_t*>(xcb_get_property_value(reply)) != 0; // 0: Withdrawn
        std::free(reply);
        return held;
    }

    static void waitForWindowManager(const QWidget* w, bool held) {
        const X11Reports* reports = instance();
        if (!reports || reports->m_wmState == XCB_ATOM_NONE || !qGuiApp || !w->testAttribute(Qt::WA_WState_Created))
            return;
        // The connection watched is the running application's (none on another platform).
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || x11->connection() != reports->m_connection)
            return;
        const auto id = xcb_window_t(w->internalWinId());
        if (!id)
            return;
        xcb_connection_t* connection = reports->m_connection;
        // The requests the toolkit has queued (the map or unmap) reach the server first.
        xcb_flush(connection);
        if (heldByWindowManager(id) == held)
            return;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
        const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        if (!windowManagerRuns(root))
            return;
        const QDeadlineTimer deadline(kWindowManagerMs);
        while (heldByWindowManager(id) != held && !deadline.hasExpired())
            QThread::msleep(2);
    }

    static WindowWidget* windowOf(xcb_window_t id) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<WindowWidget*>(w);
            if (window && window->internalWinId() == id)
                return window;
        }
        return nullptr;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    std::vector<std::pair<xcb_window_t, xcb_atom_t>> m_wmSelections; // each screen's root and selection
};

struct ContentWidget : QWidget {
    explicit ContentWidget(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (paint)
            paint(painter);
    }
};
} // namespace

struct Window::Impl {
    Window* owner = nullptr;
    WindowWidget* widget = nullptr;
    ContentWidget* content = nullptr;
    QMenuBar* menuBar = nullptr;
    std::vector<std::pair<QAction*, std::shared_ptr<MenuItem>>> menuActions;
    std::vector<std::pair<QMenu*, std::shared_ptr<MenuItem>>> menus;
    QEventLoop* modalLoop = nullptr;
    bool constructed = false;
    bool closed = false;
    bool visibleAfterConstruction = false;
    bool paintOverridden = true;  // until the base Event_Paint runs once
    bool placedByProgram = false; // Left or Top set; otherwise the window takes its default place
    bool everShown = false;
    QSize fittedFrame;               // the window manager's frame the window was last fitted with (none yet)
    QTimer* settling = nullptr;      // runs from each report or move of the window until it settles
    bool framedToFit = false;        // a plain box too large for the screen, framed to be moved and closed
    QScrollArea* scroller = nullptr; // once the window is fitted to a screen smaller than its content
    Window* modalParent = nullptr;   // while it shows modally within another window
    QSize lastContentSize;

    // The window it stays above: the one it shows modally within, else the main window for any
    // window but the main one and documents.
    Window* ownerWindow() const {
        if (modalParent)
            return modalParent;
        if (g_mainWindow && g_mainWindow != owner && owner->m_frame != Document)
            return g_mainWindow;
        return nullptr;
    }

    // Places the window as Left and Top do, without counting as placed by the program.
    void moveTo(int left, int top) {
        QRect g = widget->geometry();
        g.moveTopLeft(QPoint(left, top));
        widget->setGeometry(g);
    }

    int menuBarHeight() const { return menuBar ? menuBar->sizeHint().height() : 0; }

    void placeChildren() {
        const int mb = menuBarHeight();
        const QSize s = widget->size();
        if (menuBar)
            menuBar->setGeometry(0, 0, s.width(), mb);
        QWidget* below = scroller ? static_cast<QWidget*>(scroller) : content;
        below->setGeometry(0, mb, s.width(), std::max(0, s.height() - mb));
    }

    void sizeChanged() {
        placeChildren();
        const QSize s(owner->Width(), owner->Height());
        if (s == lastContentSize)
            return;
        lastContentSize = s;
        if (!constructed)
            return;
        owner->applyLocks();
        // The toolkit reports no end of a live resize: every change is both.
        owner->Event_Resizing();
        owner->Event_Resized();
    }

    void applySizeLimits() {
        const int mb = menuBarHeight();
        if (!owner->Resizeable) {
            widget->setFixedSize(widget->size());
            return;
        }
        widget->setMinimumSize(std::max(0, owner->MinWidth), std::max(0, owner->MinHeight) + mb);
        widget->setMaximumSize(std::min(owner->MaxWidth, QWIDGETSIZE_MAX),
                               std::min(owner->MaxHeight + mb, QWIDGETSIZE_MAX));
    }

    // A plain box that belongs to another window is a dialog without a frame: only a dialog's
    // window tells the window manager which window it belongs to.
    Qt::WindowFlags frameFlags(bool owned) const {
        switch (owner->m_frame) {
        case MovableModal:
        case ModalDialog:
            return Qt::Dialog;
        case Floating:
            return Qt::Tool;
        case PlainBox:
            if (framedToFit)
                return owned ? Qt::Dialog : Qt::Window;
            return (owned ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint;
        default:
            return Qt::Window;
        }
    }

    void applyFrame() {
        const bool visible = widget->isVisible();
        widget->setWindowFlags(frameFlags(ownerWindow() != nullptr));
        if (visible)
            widget->show();
    }

    // Before the window shows: its frame as a dialog of `parent`, and the window manager told so.
    void attachTo(Window* parent) {
        if (widget->isVisible())
            return;
        // Compared without the hints the toolkit adds by itself to a window's flags.
        const Qt::WindowFlags flags = frameFlags(parent != nullptr);
        const Qt::WindowFlags mask = Qt::WindowType_Mask | Qt::FramelessWindowHint;
        if ((widget->windowFlags() & mask) != (flags & mask))
            widget->setWindowFlags(flags);
        if (!parent) {
            if (QWindow* handle = widget->windowHandle())
                handle->setTransientParent(nullptr);
            return;
        }
        widget->winId();
        parent->widget()->winId();
        if (QWindow* handle = widget->windowHandle())
            handle->setTransientParent(parent->widget()->windowHandle());
    }

    // The first showing of a window that the program has not placed: over the window it belongs
    // to while that one shows, else a dialog in the middle of the screen. Either way within the
    // screen's free area.
    void placeAtFirstShowing(Window* parent) {
        if (placedByProgram || everShown || modalLoop)
            return;
        const QRect area = availableArea();
        QRect box(QPoint(0, 0), withFrame().size());
        if (parent && parent->Visible()) {
            const QRect p = parent->widget()->geometry();
            const auto [left, top] = centredOrigin(p.width(), p.height(), box.width(), box.height());
            box.moveTopLeft(QPoint(p.x() + left, p.y() + top));
        } else if (owner->m_frame == ModalDialog) {
            const auto [left, top] =
                centredOrigin(Desktop::ScreenWidth(), Desktop::ScreenHeight(), owner->Width(), owner->Height());
            box.moveTopLeft(QPoint(left, top));
        } else {
            return;
        }
        const QPoint at = keptInside(box, area);
        moveTo(at.x(), at.y());
    }

    // The main window's first showing fits the screen's free area, frame included: a minimum size
    // that cannot fit gives way, and the window is moved into the area. Any other window keeps its
    // size where it fits and scrolls its content where it does not. Where the window manager tells
    // the frame only once the window shows (X11), the window is fitted again then.
    void fitFirstShowing() {
        if (everShown)
            return;
        if (owner == g_mainWindow) {
            widget->winId();
            fitToArea();
        } else {
            scrollToFit();
        }
        fittedFrame = frameSize();
    }

    // The frame as the window manager reports it now: the widget's own frame geometry follows a
    // new report only at the next move or resize.
    QMargins frame() const {
        const QWindow* handle = widget->windowHandle();
        return handle ? handle->frameMargins() : QMargins();
    }
    QSize frameSize() const {
        const QMargins m = frame();
        return {m.left() + m.right(), m.top() + m.bottom()};
    }
    QRect withFrame() const { return widget->geometry().marginsAdded(frame()); }

    // Whenever the window manager reports a frame other than the one the window was fitted with
    // (late, after the window showed, or changed later), the window is fitted again with it where
    // the frame reaches out of the free area. A window shown without a frame is left as it is.
    // The window manager reports the frame, then moves the window into it: the window is fitted
    // once its reports and moves have stopped for a moment, to the geometry they settled on.
    void refitWhenSettled() {
        if (!settling) {
            settling = new QTimer(widget);
            settling->setSingleShot(true);
            settling->setInterval(kSettleMs);
            QObject::connect(settling, &QTimer::timeout, widget, [this] { refitWithFrame(); });
        }
        settling->start();
    }

    void refitWithFrame() {
        if (!everShown || !widget->isVisible())
            return;
        const QSize frame = frameSize();
        if (frame.isNull() || frame == fittedFrame)
            return;
        fittedFrame = frame;
        const QRect area = availableArea();
        if (area.isEmpty() || area.contains(withFrame()))
            return;
        if (owner == g_mainWindow)
            fitToArea();
        else
            scrollToFit();
    }

    void fitToArea() {
        const QRect area = availableArea();
        if (area.isEmpty())
            return;
        const QSize frame = frameSize();
        const int width = area.width() - frame.width();
        const int height = area.height() - frame.height() - menuBarHeight();
        if (owner->MinWidth > width)
            owner->MinWidth = std::max(64, width);
        if (owner->MinHeight > height)
            owner->MinHeight = std::max(64, height);
        applySizeLimits();
        if (owner->Width() > width)
            owner->setWidth(std::max(owner->MinWidth, width));
        if (owner->Height() > height)
            owner->setHeight(std::max(owner->MinHeight, height));
        keepInside(area);
    }

    // The window with its menu bar at the size its content was laid out for.
    QSize laidOutSize() const {
        const QSize c = scroller ? content->minimumSize() : QSize(owner->Width(), owner->Height());
        return QSize(c.width(), c.height() + menuBarHeight());
    }

    // Before a plain box first shows: one that cannot fit the free area gets a frame, without which
    // a window cut by the screen could be neither moved nor closed.
    void frameWhenTooLarge() {
        if (everShown || owner == g_mainWindow || owner->m_frame != PlainBox)
            return;
        const QRect area = availableArea();
        const QSize size = laidOutSize();
        framedToFit = !area.isEmpty() && (size.width() > area.width() || size.height() > area.height());
    }

    // A window too large for the free area, frame included, is made as large as the area allows and
    // shows its content at the laid-out size under scroll bars, so that every control can still be
    // reached; it is moved into the area. A window that fits is left as it is.
    void scrollToFit() {
        const QRect area = availableArea();
        if (area.isEmpty())
            return;
        const QSize room = area.size() - frameSize();
        QSize size = laidOutSize();
        if (size.width() <= room.width() && size.height() <= room.height())
            return;
        // The scroll bar of one direction takes room of its own: the other keeps the whole content
        // where the area allows.
        const int bar = widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
        if (size.height() > room.height())
            size.rwidth() += bar;
        if (size.width() > room.width())
            size.rheight() += bar;
        size = size.boundedTo(room);
        if (!scroller) {
            content->setMinimumSize(content->size());
            scroller = new ContentScroller(widget);
            scroller->setWidget(content);
            scroller->show();
        }
        const int mb = menuBarHeight();
        owner->MinWidth = std::min(owner->MinWidth, size.width());
        owner->MinHeight = std::min(owner->MinHeight, size.height() - mb);
        if (owner->Resizeable) {
            applySizeLimits();
            widget->resize(size);
        } else {
            widget->setFixedSize(size);
        }
        sizeChanged();
        keepInside(area);
    }

    // Moves the window, frame included, into the area as far as it fits.
    void keepInside(const QRect& area) {
        const QPoint at = keptInside(withFrame(), area);
        moveTo(at.x() + frame().left(), at.y() + frame().top());
    }

    // Hidden once the window manager has taken in its showing (see X11Reports).
    void hide() {
        if (widget->isVisible())
            X11Reports::waitUntilManaged(widget);
        widget->hide();
    }

    void runClose() {
        if (closed)
            return;
        closed = true;
        owner->Event_Close();
    }

    void runMenuItem(const std::shared_ptr<MenuItem>& item) {
        owner->Event_EnableMenuItems();
        if (item->Enabled && item->Action)
            item->Action();
    }

    void addMenuItems(QMenu* menu, const std::shared_ptr<MenuItem>& parent) {
        for (const auto& item : parent->Items) {
            if (item->Text == "-") {
                menu->addSeparator();
            } else if (!item->Items.empty()) {
                QMenu* sub = menu->addMenu(QString::fromStdString(item->Text));
                menus.emplace_back(sub, item);
                addMenuItems(sub, item);
            } else {
                QAction* action = menu->addAction(QString::fromStdString(item->Text));
                action->setShortcut(keySequenceOf(item->Shortcut));
                QObject::connect(action, &QAction::triggered, [this, item] { runMenuItem(item); });
                menuActions.emplace_back(action, item);
            }
        }
        QObject::connect(menu, &QMenu::aboutToShow, [this] {
            owner->Event_EnableMenuItems();
            for (auto& [action, item] : menuActions)
                action->setEnabled(item->Enabled);
        });
        // Shortcuts reach runMenuItem, which asks for the items' state at the time they are used.
        QObject::connect(menu, &QMenu::aboutToHide, [this] {
            for (auto& [action, item] : menuActions)
                action->setEnabled(true);
        });
    }

    // "Cmd+Q" (or "Q") is Ctrl+Q here; an empty shortcut gives none.
    static QKeySequence keySequenceOf(std::string key) {
        if (key.rfind("Cmd+", 0) == 0)
            key = key.substr(4);
        return key.empty() ? QKeySequence() : QKeySequence(QString::fromStdString("Ctrl+" + key));
    }

    // A dialog or a plain box draws no menu bar on Linux, yet the application's menu keeps its
    // shortcuts while such a window is in front (Ctrl+Q quits from the splash screen or the About
    // box as it does from the main window).
    void addShortcuts(const std::vector<std::shared_ptr<MenuItem>>& items) {
        for (const auto& item : items) {
            if (!item->Items.empty()) {
                addShortcuts(item->Items);
                continue;
            }
            const QKeySequence keys = keySequenceOf(item->Shortcut);
            // An item that does nothing (Copy and Paste of the default bar) leaves its keys to the
            // text fields, which copy and paste by themselves.
            if (item->Text == "-" || keys.isEmpty() || !item->Action)
                continue;
            auto* action = new QAction(widget);
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            widget->addAction(action);
            QObject::connect(action, &QAction::triggered, [this, item] { runMenuItem(item); });
            menuActions.emplace_back(action, item);
        }
    }

    void buildMenuBar() {
        std::shared_ptr<MenuBar> bar = owner->MenuBar_;
        const bool ownBar = bool(bar);
        if (!bar && Application::instance())
            bar = Application::instance()->MenuBar_;
        if (!bar)
            return;
        if (!ownBar && owner->m_frame != Document) {
            addShortcuts(bar->Menus);
            return;
        }
        menuBar = new QMenuBar(widget);
        menuBar->setNativeMenuBar(false);
        for (const auto& menu : bar->Menus) {
            QMenu* shown = menuBar->addMenu(QString::fromStdString(menu->Text));
            menus.emplace_back(shown, menu);
            addMenuItems(shown, menu);
        }
        menuBar->show();
    }
};

WindowWidget::WindowWidget(Window* w) : QWidget(nullptr, Qt::Window), window(w) { X11Reports::watch(); }

void WindowWidget::frameReported() { window->m_impl->refitWhenSettled(); }

namespace {
// The modal window that keeps the input from `w`: an application-modal window other than it, or a
// window-modal one that belongs to it; none while `w` takes input.
QWidget* blockerOf(const QWidget* w) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == w || !modal->isVisible())
        return nullptr;
    if (modal->windowModality() == Qt::ApplicationModal)
        return modal;
    for (const QWindow* owner = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr; owner;
         owner = owner->transientParent()) {
        if (owner == w->windowHandle())
            return modal;
    }
    return nullptr;
}
} // namespace

QWidget* WindowWidget::contentOf(Window* window) { return window->m_impl->content; }

bool WindowWidget::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        // A click on a window that a modal one blocks (the main window under the notes editor)
        // makes the window manager activate it, where no key reaches: the keyboard goes back to
        // the window that blocks it, so that typing and the shortcuts still reach that one.
        if (QWidget* blocker = blockerOf(this)) {
            QMetaObject::invokeMethod(
                blocker,
                [blocker] {
                    if (blocker->isVisible())
                        blocker->activateWindow();
                },
                Qt::QueuedConnection);
        }
        window->Event_Activate();
    }
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::WindowActivate ||
        e->type() == QEvent::Show)
        window->m_impl->refitWhenSettled();
    if (e->type() == QEvent::Move && window == g_mainWindow && isVisible()) {
        auto* move = static_cast<QMoveEvent*>(e);
        const QPoint delta = move->pos() - move->oldPos();
        // The main window's dialogs (message boxes too) go with it, as a sheet would.
        const QWindow* self = windowHandle();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != this && w->isVisible() && self && w->windowHandle() &&
                w->windowHandle()->transientParent() == self)
                w->move(w->pos() + delta);
        }
    }
    const bool handled = QWidget::event(e);
    // A new desktop font changes the menu bar's height: the content goes below it again. The
    // controls have taken the new font before their window hears of it.
    if (e->type() == QEvent::FontChange) {
        window->m_impl->sizeChanged();
        if (window->m_impl->constructed)
            window->Event_DesktopFontChanged();
    }
    return handled;
}

void WindowWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    window->m_impl->sizeChanged();
}

void WindowWidget::closeEvent(QCloseEvent* e) {
    if (window->Event_CancelClose()) {
        e->ignore();
        return;
    }
    window->m_impl->runClose();
    e->accept();
}

void WindowWidget::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (window->m_impl->modalLoop)
        window->m_impl->modalLoop->quit();
}

void WindowWidget::keyPressEvent(QKeyEvent* e) {
    const std::string key = keyDownText(e->key(), e->text());
    if (!key.empty() && window->Event_KeyDown(key)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

std::string keyDownText(int qtKey, const QString& text) {
    switch (qtKey) {
    case Qt::Key_Left:
        return std::string(1, char(28));
    case Qt::Key_Right:
        return std::string(1, char(29));
    case Qt::Key_Up:
        return std::string(1, char(30));
    case Qt::Key_Down:
        return std::string(1, char(31));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return std::string(1, char(13));
    case Qt::Key_Backspace:
        return std::string(1, char(8));
    case Qt::Key_Delete:
        return std::string(1, char(127));
    case Qt::Key_Tab:
        return std::string(1, char(9));
    case Qt::Key_Escape:
        return std::string(1, char(27));
    default:
        break;
    }
    if (text.isEmpty())
        return {};
    // One character: the first code point of what the key typed.
    const QString first = text.at(0).isHighSurrogate() && text.size() > 1 ? text.left(2) : text.left(1);
    return first.toStdString();
}

void RuntimeInternal::hideAllWindows() {
    g_windowsGone = true;
    for (Window* w : g_windows)
        w->Hide();
}

void RuntimeInternal::allowWindows() { g_windowsGone = false; }

namespace {
// Runs `f` on each window that lived when it began, skipping one gone while an earlier one ran, until
// `f` says true; whether one did.
bool untilAWindowSays(const std::function<bool(Window&)>& f) {
    const auto windows = g_windows;
    for (Window* w : windows) {
        if (std::find(g_windows.begin(), g_windows.end(), w) != g_windows.end() && f(*w))
            return true;
    }
    return false;
}
} // namespace

void RuntimeInternal::closeAllWindows() {
    untilAWindowSays([](Window& w) {
        w.Close();
        return false;
    });
}

bool RuntimeInternal::aWindowKeepsRunning() {
    return untilAWindowSays([](Window& w) { return w.Event_CancelQuit(); });
}

Window::Window() : m_impl(std::make_unique<Impl>()) {
    expectGuiThread("a window's construction");
    m_impl->owner = this;
    m_impl->widget = new WindowWidget(this);
    m_impl->content = new ContentWidget(m_impl->widget);
    m_impl->content->paint = [this](QPainter& painter) {
        if (HasBackColor)
            painter.fillRect(m_impl->content->rect(), QColor(BackColor.r, BackColor.g, BackColor.b));
        if (!m_impl->paintOverridden || Width() <= 0 || Height() <= 0)
            return;
        auto buffer = Picture::New(Width(), Height(), 32);
        Event_Paint(buffer->graphics());
        if (m_impl->paintOverridden)
            painter.drawImage(0, 0, pictureImage(*buffer));
    };
    m_impl->widget->resize(600, 400);
    m_impl->placeChildren();
    m_impl->lastContentSize = QSize(Width(), Height());
    g_windows.push_back(this);
}

Window::~Window() {
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), this), g_windows.end());
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    if (m_impl->modalLoop)
        m_impl->modalLoop->quit();
    // The controls' widgets go first, while their window still exists.
    m_controls.clear();
    delete m_impl->widget;
}

void Window::construct() {
    Layout();
    const int contentHeight = Height();
    m_impl->applyFrame();
    m_impl->buildMenuBar();
    m_impl->widget->resize(m_impl->widget->width(), contentHeight + m_impl->menuBarHeight());
    m_impl->placeChildren();
    m_impl->applySizeLimits();
    m_impl->lastContentSize = QSize(Width(), Height());

    CreateControls();
    const int w = Width(), h = Height();
    for (const auto& c : m_controls) {
        c->m_rightGap = w - (c->Left() + c->Width());
        c->m_bottomGap = h - (c->Top() + c->Height());
    }
    m_impl->constructed = true;

    const auto controls = m_controls;
    for (const auto& c : controls)
        c->Event_Open();
    Event_Open();
    if (m_impl->visibleAfterConstruction)
        Show();
}

void Window::applyLocks() {
    const int w = Width(), h = Height();
    for (const auto& c : m_controls) {
        if (c->LockRight) {
            if (c->LockLeft)
                c->setWidth(std::max(0, w - c->Left() - c->m_rightGap));
            else
                c->setLeft(w - c->Width() - c->m_rightGap);
        }
        if (c->LockBottom) {
            if (c->LockTop)
                c->setHeight(std::max(0, h - c->Top() - c->m_bottomGap));
            else
                c->setTop(h - c->Height() - c->m_bottomGap);
        }
    }
}

void Window::Event_Paint(Graphics& g) {
    (void)g;
    m_impl->paintOverridden = false;
}

std::string Window::Title() const { return widget()->windowTitle().toStdString(); }
void Window::setTitle(const std::string& title) { widget()->setWindowTitle(QString::fromStdString(title)); }

int Window::Left() const { return widget()->geometry().x(); }
int Window::Top() const { return widget()->geometry().y(); }
// A window fitted to a smaller screen keeps its content's size; only the part it shows is smaller.
int Window::Width() const { return m_impl->scroller ? m_impl->content->width() : widget()->width(); }
int Window::Height() const {
    return m_impl->scroller ? m_impl->content->height() : widget()->height() - m_impl->menuBarHeight();
}

void Window::setLeft(int v) {
    m_impl->placedByProgram = true;
    m_impl->moveTo(v, Top());
}

void Window::setTop(int v) {
    m_impl->placedByProgram = true;
    m_impl->moveTo(Left(), v);
}

void Window::setWidth(int v) {
    widget()->resize(v, widget()->height());
    m_impl->sizeChanged(); // a hidden window gets its resize event only when it shows
}

void Window::setHeight(int v) {
    widget()->resize(widget()->width(), v + m_impl->menuBarHeight());
    m_impl->sizeChanged();
}

void Window::setFrame(int frame) {
    m_frame = frame;
    m_impl->applyFrame();
}

bool Window::Visible() const { return widget()->isVisible(); }

void Window::setVisible(bool visible) {
    if (!m_impl->constructed) {
        m_impl->visibleAfterConstruction = visible;
        return;
    }
    if (visible)
        Show();
    else
        Hide();
}

void Window::Show() {
    if (g_windowsGone)
        return;
    m_impl->closed = false;
    QWidget* w = widget();
    Window* parent = m_impl->ownerWindow();
    m_impl->frameWhenTooLarge();
    m_impl->attachTo(parent);
    // Later showings keep where the user moved the window.
    m_impl->fitFirstShowing();
    m_impl->placeAtFirstShowing(parent);
    m_impl->everShown = true;
    const bool wasHidden = !w->isVisible();
    if (m_frame == ModalDialog && !m_impl->modalLoop && wasHidden)
        w->setWindowModality(Qt::ApplicationModal);
    if (wasHidden)
        X11Reports::waitUntilWithdrawn(w);
    w->show();
    if (wasHidden)
        Event_Shown();
    w->raise();
    w->activateWindow();
}

void Window::Hide() { m_impl->hide(); }

void Window::ShowModalWithin(Window* parent) {
    QWidget* w = widget();
    if (m_impl->modalLoop || g_windowsGone)
        return; // already showing modally, or the program is on its way out
    if (w->isVisible())
        m_impl->hide(); // modality only changes while hidden
    if (parent && parent != this) {
        // Default placement within a parent, like a sheet: centred across the parent and hanging from
        // the top of its content, wherever the parent is now.
        if (!m_impl->placedByProgram) {
            m_impl->moveTo(parent->Left() + centredOrigin(parent->Width(), 0, Width(), 0).first,
                           parent->Top() + parent->m_impl->menuBarHeight());
        }
        w->setWindowModality(Qt::WindowModal);
        m_impl->modalParent = parent;
    } else {
        w->setWindowModality(Qt::ApplicationModal);
    }
    QEventLoop loop;
    m_impl->modalLoop = &loop;
    Show();
    if (Thread::current())
        WaitUntil([w] { return !w->isVisible(); });
    else if (w->isVisible())
        loop.exec();
    m_impl->modalLoop = nullptr;
    m_impl->modalParent = nullptr;
    if (!w->isVisible())
        w->setWindowModality(Qt::NonModal);
}

void Window::BringProgramToFront() {
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        front = QApplication::activeWindow();
    for (auto it = g_windows.rbegin(); !front && it != g_windows.rend(); ++it)
        if ((*it)->m_impl->widget->isVisible())
            front = (*it)->m_impl->widget;
    if (!front)
        return;
    front->setWindowState((front->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    front->show();
    front->raise();
    front->activateWindow();
}

void Window::Close() {
    expectGuiThread("Window::Close");
    m_impl->runClose();
    m_impl->hide();
}

Control* Window::control(const std::string& name) const {
    for (const auto& c : m_controls)
        if (c->Name() == name)
            return c.get();
    return nullptr;
}

void Window::Refresh() {
    expectGuiThread("Window::Refresh");
    m_impl->content->update();
}

void Window::RefreshMenuTexts() {
    for (auto& [menu, item] : m_impl->menus)
        menu->setTitle(QString::fromStdString(item->Text));
    for (auto& [action, item] : m_impl->menuActions)
        action->setText(QString::fromStdString(item->Text));
}

QWidget* Window::widget() const {
    expectGuiThread("a window");
    return m_impl->widget;
}

Window* Window::mainWindow() { return g_mainWindow; }
void Window::setMainWindow(Window* window) { g_mainWindow = window; }

QWidget* Window::dialogParent() {
    QWidget* active = QApplication::activeWindow();
    for (Window* w : g_windows) {
        if (w->widget() == active && active->isVisible())
            return active;
    }
    if (g_mainWindow && g_mainWindow->Visible())
        return g_mainWindow->widget();
    return nullptr;
}
