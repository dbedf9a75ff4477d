/*
 * Tests the Window layer built on Qt widgets. It covers the order of the creation hooks, edge
 * locks during resizing, translation of keys and mouse events for Canvas and Label, painting,
 * closing, modal showing, default placement, and menu bars. Each test defines a small Window
 * subclass that overrides the hooks it needs. It builds that subclass through Window::create into
 * a unique_ptr slot, then drives it with direct calls or with events from QTest and
 * QApplication::sendEvent. Finally it checks logs, geometry and the state of the underlying
 * QWidget.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMenuBar>
#include <QTest>
#include <QWidget>

#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Graphics.h"
#include "platform/Label.h"
#include "platform/MenuBar.h"
#include "platform/Picture.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/Desktop.h"

namespace {
// Every OrderWindow appends to this log, including the ones used only as parents in later tests,
// so a test that reads it must clear it first.
std::vector<std::string> g_log;

class OrderWindow : public Window {
public:
    void Layout() override {
        g_log.push_back("Layout");
        setTitle("Order");
        setWidth(300);
        setHeight(200);
    }
    void CreateControls() override {
        g_log.push_back("CreateControls");
        for (const char* name : {"first", "second"}) {
            auto c = add<Canvas>(name, 0, 0, 10, 10);
            // Each Open handler records its own name, so the log shows both that controls open in
            // the order they were added and that they open before Event_Open.
            c->Open = [name = std::string(name)] { g_log.push_back("Open " + name); };
        }
    }
    void Event_Open() override { g_log.push_back("Event_Open"); }
};

TEST(Window, ConstructionRunsLayoutControlsOpenThenWindowOpenOnce) {
    g_log.clear();
    std::unique_ptr<OrderWindow> slot;
    OrderWindow& w = Window::create(slot);
    // Calling create again with a slot that is already filled gives back the same window, and the
    // log below shows that the hooks did not run a second time.
    EXPECT_EQ(&Window::create(slot), &w);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Layout", "CreateControls", "Open first", "Open second", "Event_Open"}));
    EXPECT_FALSE(w.Visible()) << "a window shows only when its layout asks for it";
    EXPECT_EQ(w.Title(), "Order");
    EXPECT_EQ(w.Width(), 300);
    EXPECT_EQ(w.Height(), 200);
    w.setLeft(470);
    w.setTop(300);
    EXPECT_EQ(w.Left(), 470);
    EXPECT_EQ(w.Top(), 300);
    ASSERT_NE(w.control("second"), nullptr);
    EXPECT_EQ(w.control("second")->Name(), "second");
    EXPECT_EQ(w.control("missing"), nullptr);
}

class LockWindow : public Window {
public:
    int resized = 0;
    void Layout() override {
        setWidth(400);
        setHeight(300);
        // These minimums clamp later setWidth and setHeight calls.
        MinWidth = 200;
        MinHeight = 150;
    }
    void CreateControls() override {
        auto place = [this](const char* name, int l, int t, int w, int h, bool left, bool top, bool right,
                            bool bottom) {
            auto c = add<Canvas>(name, l, t, w, h);
            c->LockLeft = left;
            c->LockTop = top;
            c->LockRight = right;
            c->LockBottom = bottom;
        };
        // The arguments are left, top, width and height, then the locks for the left, top, right
        // and bottom edges.
        place("topLeft", 10, 10, 50, 20, true, true, false, false);
        place("right", 300, 10, 50, 20, false, true, true, false);
        place("stretch", 10, 40, 380, 20, true, true, true, false);
        place("bottom", 10, 250, 30, 30, true, false, false, true);
        place("all", 10, 70, 380, 170, true, true, true, true);
        place("corner", 340, 250, 50, 40, false, false, true, true);
    }
    void Event_Resized() override { ++resized; }
};

struct Geometry {
    int left, top, width, height;
    bool operator==(const Geometry&) const = default;
};
Geometry geometryOf(Window& w, const char* name) {
    Control* c = w.control(name);
    return {c->Left(), c->Top(), c->Width(), c->Height()};
}

TEST(Window, EdgeLocksKeepDistancesWhenTheWindowIsResized) {
    std::unique_ptr<LockWindow> slot;
    LockWindow& w = Window::create(slot);
    w.setWidth(500);
    w.setHeight(400);
    struct Row {
        const char* name;
        Geometry expected;
    };
    // Each dimension grew by 100. A control locked on the right moves by 100 (300 to 400 for
    // right, 340 to 440 for corner). One locked on both sides grows by 100 (stretch from 380 to
    // 480). One locked only at the bottom moves down by 100 (250 to 350).
    const std::vector<Row> grown = {
        {"topLeft", {10, 10, 50, 20}}, {"right", {400, 10, 50, 20}}, {"stretch", {10, 40, 480, 20}},
        {"bottom", {10, 350, 30, 30}}, {"all", {10, 70, 480, 270}},  {"corner", {440, 350, 50, 40}},
    };
    for (const auto& row : grown)
        EXPECT_EQ(geometryOf(w, row.name), row.expected) << row.name;
    // Event_Resized ran once for each of the two size calls.
    EXPECT_EQ(w.resized, 2);

    // Below the minimum the window stops at it; the locks follow the size it really has.
    w.setWidth(100);
    // The requested 100 is clamped to the minimum of 200, so the change is -200: right moves from
    // 300 to 100, and stretch shrinks from 380 to 180.
    EXPECT_EQ(w.Width(), 200);
    EXPECT_EQ(geometryOf(w, "right"), (Geometry{100, 10, 50, 20}));
    EXPECT_EQ(geometryOf(w, "stretch"), (Geometry{10, 40, 180, 20}));

    // Back at the layout's size everything stands where the layout put it.
    w.setWidth(400);
    w.setHeight(300);
    // The locks keep distances rather than scaling, so returning to 400 x 300 gives back the exact
    // layout positions.
    EXPECT_EQ(geometryOf(w, "corner"), (Geometry{340, 250, 50, 40}));
    EXPECT_EQ(geometryOf(w, "all"), (Geometry{10, 70, 380, 170}));
}

class KeyWindow : public Window {
public:
    std::vector<std::string> keys;
    bool Event_KeyDown(const std::string& key) override {
        keys.push_back(key);
        return true;
    }
};

TEST(Window, KeyDownGetsTheFrameworksKeyCodes) {
    std::unique_ptr<KeyWindow> slot;
    KeyWindow& w = Window::create(slot);
    struct Row {
        Qt::Key key;
        std::string expected;
    };
    // Return and Enter both give the same string, and A gives a lowercase letter because no
    // modifier is held.
    const std::vector<Row> rows = {
        {Qt::Key_Up, "\x1e"},      {Qt::Key_Down, "\x1f"},   {Qt::Key_Left, "\x1c"},
        {Qt::Key_Right, "\x1d"},   {Qt::Key_Return, "\r"},   {Qt::Key_Enter, "\r"},
        {Qt::Key_Backspace, "\b"}, {Qt::Key_Delete, "\x7f"}, {Qt::Key_A, "a"},
    };
    for (const auto& row : rows) {
        w.keys.clear();
        QTest::keyClick(w.widget(), row.key);
        ASSERT_EQ(w.keys.size(), 1u) << row.expected;
        EXPECT_EQ(w.keys[0], row.expected);
    }
    w.keys.clear();
    QTest::keyClick(w.widget(), Qt::Key_Shift);
    // Shift alone produces no character, so the handler must not be called.
    EXPECT_TRUE(w.keys.empty()) << "a key without a character is no KeyDown";
}

class CanvasWindow : public Window {
public:
    std::shared_ptr<Canvas> canvas;
    std::shared_ptr<Label> label;
    void Layout() override {
        setWidth(200);
        setHeight(100);
    }
    void CreateControls() override {
        canvas = add<Canvas>("Canvas1", 10, 10, 40, 30);
        label = add<Label>("link", 60, 10, 100, 20);
    }
};

void sendEnter(QWidget* w) {
    // The local, scene and global positions are all (1, 1), which is inside both controls.
    // sendEvent delivers the event at once, so its effects can be checked on the next line.
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &e);
}
void sendLeave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

TEST(Canvas, MouseEnterAndExitReachTheHandlersAndSetTheCursor) {
    std::unique_ptr<CanvasWindow> slot;
    CanvasWindow& w = Window::create(slot);
    Canvas& c = *w.canvas;
    c.MouseEnter = [&] { c.setMouseCursor(MouseCursor::FingerPointer); };
    c.MouseExit = [&] { c.setMouseCursor(MouseCursor::Standard); };
    sendEnter(c.widget());
    // Cursor() reports the framework's own value, and the widget's shape shows what Qt was given
    // for it.
    EXPECT_EQ(c.Cursor(), MouseCursor::FingerPointer);
    EXPECT_EQ(c.widget()->cursor().shape(), Qt::PointingHandCursor);
    sendLeave(c.widget());
    EXPECT_EQ(c.widget()->cursor().shape(), Qt::ArrowCursor);

    Label& l = *w.label;
    l.MouseEnter = [&] { l.setMouseCursor(MouseCursor::FingerPointer); };
    l.setEnabled(false);
    sendEnter(l.widget());
    // Enter events still reach a label after setEnabled(false), so a hover handler can set the
    // cursor anyway.
    EXPECT_EQ(l.widget()->cursor().shape(), Qt::PointingHandCursor) << "a disabled label still hears the mouse";
}

TEST(Canvas, MouseUpFollowsOnlyAMouseDownThatReturnedTrue) {
    std::unique_ptr<CanvasWindow> slot;
    CanvasWindow& w = Window::create(slot);
    Canvas& c = *w.canvas;
    std::vector<std::string> log;
    bool take = false;
    // The return value of MouseDown decides whether a MouseUp follows. The first click returns
    // false and gets no "up", while the second returns true and gets one.
    c.MouseDown = [&](int x, int y) {
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return take;
    };
    c.MouseUp = [&](int, int) { log.push_back("up"); };
    QTest::mouseClick(c.widget(), Qt::LeftButton, {}, QPoint(5, 7));
    take = true;
    QTest::mouseClick(c.widget(), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_EQ(log, (std::vector<std::string>{"down 5,7", "down 6,8", "up"}));
}

TEST(Control, GeometryVisibilityAndEnabledState) {
    std::unique_ptr<CanvasWindow> slot;
    CanvasWindow& w = Window::create(slot);
    Control& c = *w.canvas;
    c.setLeft(-5);
    c.setWidth(-5); // a negative size shows as nothing
    EXPECT_EQ(c.Left(), -5);
    // The negative left is kept as is, but the negative width reads back as 0.
    EXPECT_EQ(c.Width(), 0);
    c.setVisible(false);
    EXPECT_FALSE(c.Visible());
    c.setVisible(true);
    EXPECT_TRUE(c.Visible()) << "visible even while its window is hidden";
    c.setEnabled(false);
    EXPECT_FALSE(c.Enabled());
}

TEST(Label, ShowsItsTextAsPlainText) {
    std::unique_ptr<CanvasWindow> slot;
    CanvasWindow& w = Window::create(slot);
    Label& l = *w.label;
    l.setText("Notes <b>&amp;</b> more");
    // Markup and entities come back unchanged and are not interpreted.
    EXPECT_EQ(l.Text(), "Notes <b>&amp;</b> more");
    l.setTextSize(11);
    l.setBold(true);
    EXPECT_TRUE(l.widget()->font().bold());
    // The point size given to setTextSize is the same number as the widget's pixel size.
    EXPECT_EQ(l.widget()->font().pixelSize(), 11); // sizes are points at 72 per inch
}

TEST(Canvas, GrabShowsTheBackdropUnderWhatPaintDrew) {
    std::unique_ptr<CanvasWindow> slot;
    CanvasWindow& w = Window::create(slot);
    Canvas& c = *w.canvas;
    auto backdrop = Picture::New(40, 30, 24);
    backdrop->graphics().ForeColor = Color(0, 0, 255);
    backdrop->graphics().FillRect(0, 0, 40, 30);
    c.Backdrop = backdrop;
    c.Paint = [](Graphics& g) {
        g.ForeColor = Color(255, 0, 0);
        g.FillRect(0, 0, 10, 10);
    };
    auto shot = c.grab();
    ASSERT_NE(shot, nullptr);
    // The grab has the canvas's own 40 x 30 size.
    EXPECT_EQ(shot->Width(), 40);
    EXPECT_EQ(shot->Height(), 30);
    // The mask drops the top byte so that only RGB is compared. (5, 5) lies inside the red 10 x 10
    // square that Paint drew, while (20, 20) lies outside it and shows the blue backdrop.
    EXPECT_EQ(shot->pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot->pixel(20, 20) & 0xFFFFFF, 0x0000FFu);
}

class PaintWindow : public Window {
public:
    void Layout() override {
        setWidth(50);
        setHeight(40);
        HasBackColor = true;
        BackColor = Color(0, 255, 0);
    }
    void Event_Paint(Graphics& g) override {
        g.ForeColor = Color(255, 0, 0);
        g.FillRect(0, 0, 10, 10);
    }
};

TEST(Window, PaintDrawsOverTheBackColor) {
    std::unique_ptr<PaintWindow> slot;
    PaintWindow& w = Window::create(slot);
    const QImage shot = w.widget()->grab().toImage();
    // (5, 5) is inside the rectangle drawn by Event_Paint, while (30, 30) shows the green
    // BackColor behind it.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(30, 30), QColor(0, 255, 0));
}

class DialogWindow : public Window {
public:
    int closes = 0;
    void Layout() override {
        setFrame(ModalDialog);
        setWidth(120);
        setHeight(80);
    }
    void Event_Close() override { ++closes; }
};

TEST(Window, CloseRunsTheCloseEventOnceAndHides) {
    std::unique_ptr<DialogWindow> slot;
    DialogWindow& w = Window::create(slot);
    w.Show();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.widget()->windowModality(), Qt::ApplicationModal);
    w.Close();
    // A second Close on a window that is already hidden does not run Event_Close again, so the
    // count stays at 1.
    w.Close();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.closes, 1);
    w.Show();
    // Closing the widget through Qt takes the same path as Close: the event runs and the window
    // hides.
    w.widget()->close(); // the title bar's close button
    EXPECT_EQ(w.closes, 2);
    EXPECT_FALSE(w.Visible());
}

TEST(Window, ShowModalWithinReturnsWhenTheWindowIsHidden) {
    std::unique_ptr<OrderWindow> parentSlot;
    OrderWindow& parent = Window::create(parentSlot);
    parent.Show();
    std::unique_ptr<DialogWindow> slot;
    DialogWindow& dialog = Window::create(slot);

    Timer hide;
    bool wasVisible = false;
    hide.setPeriod(20);
    // The timer fires while ShowModalWithin is waiting. It records that the dialog was showing and
    // then hides it, which is what lets the call return.
    hide.Action = [&] {
        wasVisible = dialog.Visible();
        dialog.Hide();
    };
    hide.setEnabled(true);
    dialog.ShowModalWithin(&parent);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(dialog.Visible());

    // From a cooperative thread the wait suspends only that thread.
    bool returned = false;
    auto t = std::make_shared<Thread>();
    t->Body = [&] {
        dialog.ShowModalWithin(&parent);
        returned = true;
    };
    t->Run();
    // The main loop keeps running while the thread's modal wait is in progress, so the dialog can
    // be seen becoming visible while returned is still false.
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return dialog.Visible(); }));
    EXPECT_FALSE(returned);
    dialog.Hide();
    // Hiding the dialog from outside resumes the thread, which then finishes its body.
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return returned; }));
    parent.Hide();
}

TEST(Window, DefaultPlacementCentresDialogsAndHangsModalWindowsFromTheirParent) {
    struct Box : Window {
        void Layout() override {
            setFrame(PlainBox);
            setWidth(300);
            setHeight(100);
        }
    };
    struct Dialog : Window {
        void Layout() override {
            setFrame(ModalDialog);
            setWidth(400);
            setHeight(200);
        }
    };
    Desktop::setScreenSize(1440, 900);
    std::unique_ptr<Dialog> dialogSlot;
    Dialog& dialog = Window::create(dialogSlot);
    dialog.Show();
    // The dialog is centred on the 1440 x 900 screen: (1440 - 400) / 2 = 520 and (900 - 200) / 2 =
    // 350.
    EXPECT_EQ(dialog.Left(), 520);
    EXPECT_EQ(dialog.Top(), 350);
    dialog.Hide();
    Desktop::setScreenSize(0, 0);

    std::unique_ptr<OrderWindow> parentSlot;
    OrderWindow& parent = Window::create(parentSlot);
    parent.setLeft(100);
    parent.setTop(80);
    parent.setWidth(801);
    parent.Show();
    std::unique_ptr<Box> boxSlot;
    Box& box = Window::create(boxSlot);
    Timer hide;
    int left = 0, top = 0;
    hide.setPeriod(20);
    hide.Action = [&] {
        left = box.Left();
        top = box.Top();
        box.Hide();
    };
    hide.setEnabled(true);
    box.ShowModalWithin(&parent);
    EXPECT_EQ(left, parent.Left() + 250); // (801 - 300) / 2, the half dropped
    // The box hangs from its parent's top edge, so the tops are equal.
    EXPECT_EQ(top, parent.Top());
    parent.Hide();
}

// Once a main window is named, a dialog's first showing is over it (kept on the screen), and the
// main window's own first showing fits the screen's free area, its minimum size giving way: a
// 1600 x 1000 screen at scale 2 leaves 800 x 500 for a window laid out at 1024 x 689, at least 800 x 600.
TEST(Window, MainWindowFitsTheScreenAndDialogsOpenOverIt) {
    struct Main : Window {
        void Layout() override {
            setWidth(1024);
            setHeight(689);
            MinWidth = 800;
            MinHeight = 600;
            setMainWindow(this);
        }
    };
    struct Dialog : Window {
        void Layout() override {
            setFrame(ModalDialog);
            setWidth(300);
            setHeight(200);
        }
    };
    Desktop::setScreenSize(800, 500);
    std::unique_ptr<Main> mainSlot;
    Main& main = Window::create(mainSlot);
    // The window starts partly off the screen, and Show must pull it back into the 800 x 500 area.
    main.setLeft(-112);
    main.setTop(-94);
    main.Show();
    // The window with its frame fills the area.
    EXPECT_EQ(main.widget()->frameGeometry(), QRect(0, 0, 800, 500));
    // The laid-out minimum of 600 had to give way, because the area is only 500 high.
    EXPECT_LT(main.MinHeight, 500);

    std::unique_ptr<Dialog> dialogSlot;
    Dialog& dialog = Window::create(dialogSlot);
    dialog.Show();
    const QPoint centre = dialog.widget()->geometry().center(), over = main.widget()->geometry().center();
    // A tolerance of 2 pixels allows for rounding when the centres are computed.
    EXPECT_NEAR(centre.x(), over.x(), 2);
    EXPECT_NEAR(centre.y(), over.y(), 2);
    dialog.Hide();
    main.Hide();
    // The main window is a single setting shared by every window, so it is cleared to keep it from
    // affecting later tests.
    Window::setMainWindow(nullptr);
    Desktop::setScreenSize(0, 0);
}

TEST(Window, ShowingActivatesTheWindow) {
    struct Activated : Window {
        int activations = 0;
        void Event_Activate() override { ++activations; }
    };
    std::unique_ptr<Activated> slot;
    Activated& w = Window::create(slot);
    w.Show();
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return w.activations > 0; }, 2000));
    w.Hide();
}

TEST(Window, PlainBoxHasNoTitleBar) {
    struct Box : Window {
        void Layout() override { setFrame(PlainBox); }
    };
    std::unique_ptr<Box> slot;
    Box& w = Window::create(slot);
    EXPECT_EQ(w.FrameType(), Window::PlainBox);
    EXPECT_TRUE(w.widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

class MenuWindow : public Window {
public:
    int enableAsked = 0;
    std::shared_ptr<MenuItem> print;
    void Layout() override {
        auto bar = std::make_shared<MenuBar>();
        // The "-" item becomes a separator, and "Cmd+P" becomes Qt's Ctrl+P, as the checks below
        // show.
        auto file = bar->Append(std::make_shared<MenuItem>("FileMenu", "&File"));
        print = file->Append(std::make_shared<MenuItem>("FilePrint", "Print", "Cmd+P"));
        file->Append(std::make_shared<MenuItem>("UntitledSeparator", "-"));
        file->Append(std::make_shared<QuitMenuItem>("FileQuit", "&Quit", "Cmd+Q"));
        // The menu bar is assigned during Layout, before the window's widget is built.
        MenuBar_ = bar;
        setWidth(300);
        setHeight(200);
    }
    void Event_EnableMenuItems() override { ++enableAsked; }
};

TEST(MenuBar, ItemsAreFoundByNameAndChosenItemsRunTheirAction) {
    std::unique_ptr<MenuWindow> slot;
    MenuWindow& w = Window::create(slot);
    EXPECT_EQ(w.MenuBar_->find("FilePrint"), w.print);
    EXPECT_EQ(w.MenuBar_->find("nothing"), nullptr);
    // The menu bar takes no part of the 200 pixel content height.
    EXPECT_EQ(w.Height(), 200) << "the menu bar is not part of the content";

    auto* bar = w.widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* printAction = nullptr;
    // The first top-level menu holds the File items, and the test picks out Print by its text.
    for (QAction* a : bar->actions().at(0)->menu()->actions())
        if (a->text() == "Print")
            printAction = a;
    ASSERT_NE(printAction, nullptr);
    EXPECT_EQ(printAction->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(bar->actions().at(0)->menu()->actions().size(), 3) << "print, separator, quit";

    int printed = 0;
    w.print->Action = [&] {
        ++printed;
        return true;
    };
    printAction->trigger();
    EXPECT_EQ(printed, 1);
    // Triggering the item asks the window once to update its items' enabled state, then runs the
    // item's Action.
    EXPECT_EQ(w.enableAsked, 1);
    w.print->Enabled = false;
    printAction->trigger();
    // Once the item is disabled, triggering it no longer runs its Action.
    EXPECT_EQ(printed, 1);
}
} // namespace
