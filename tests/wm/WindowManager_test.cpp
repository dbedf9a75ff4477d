// The program's dialogs under a real window manager (openbox on an X server of their own, see
// with-openbox.sh): each tells the window manager that it belongs to the main window, stays above
// it when the main window is activated, and moves with it; the notes editor answers the keyboard,
// the window manager's close and the program's quit as a user meets them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "windows/WindowsTestSupport.h"
#include "core/App.h"
#include "core/mousyText.h"
#include "core/myIconCanvas.h"
#include "online/UpdateCheck.h"
#include "platform/Application.h"
#include "platform/BevelButton.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Printing.h"
#include "platform/PushButton.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"
#include "platform/TextArea.h"
#include "platform/Window.h"
#include "windows/AboutBox.h"
#include "windows/LicenseAgreement.h"
#include "windows/MainWindowLink.h"
#include "windows/NotesEditWindow.h"

namespace {

using XID = unsigned long;

// Every wait of these tests leaves room for a machine loaded with other tests: it ends as soon as
// the state it waits for is there, and fails only after this long.
constexpr int kLoadedMachineMs = 90000;

std::string run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(kLoadedMachineMs);
    return p.readAllStandardOutput().toStdString();
}

// The window ids in a property of the form "NAME(WINDOW): window id # 0x1, 0x2".
std::vector<XID> windowIds(const std::string& xpropLine) {
    std::vector<XID> ids;
    const auto hash = xpropLine.find('#');
    if (hash == std::string::npos)
        return ids;
    const QStringList parts = QString::fromStdString(xpropLine.substr(hash + 1)).split(',', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const XID id = part.trimmed().toULong(&ok, 16);
        if (ok)
            ids.push_back(id);
    }
    return ids;
}

XID xid(const QWidget* w) { return XID(w->winId()); }
XID xid(const Window& w) { return xid(w.widget()); }
QString hex(XID id) { return QStringLiteral("0x%1").arg(id, 0, 16); }

std::optional<XID> transientFor(XID id) {
    const auto ids = windowIds(run("xprop", {"-id", hex(id), "WM_TRANSIENT_FOR"}));
    return ids.empty() ? std::nullopt : std::optional<XID>(ids.front());
}

// Bottom to top, as the window manager stacks its clients.
std::vector<XID> stacking() { return windowIds(run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"})); }

bool managed(XID id) {
    const auto s = stacking();
    return std::find(s.begin(), s.end(), id) != s.end();
}

// Mapped and on the screen as the X server sees it.
bool viewable(XID id) { return run("xwininfo", {"-id", hex(id)}).find("Map State: IsViewable") != std::string::npos; }

bool stackedAbove(XID upper, XID lower) {
    const auto s = stacking();
    const auto u = std::find(s.begin(), s.end(), upper), l = std::find(s.begin(), s.end(), lower);
    return u != s.end() && l != s.end() && u > l;
}

int numberAfter(const std::string& text, const std::string& label);

// The numbers a property holds, as xprop prints them after "=".
std::vector<int> numbersOf(const std::string& xpropLine) {
    std::vector<int> numbers;
    const auto eq = xpropLine.find('=');
    if (eq == std::string::npos)
        return numbers;
    for (const QString& part : QString::fromStdString(xpropLine.substr(eq + 1)).split(',', Qt::SkipEmptyParts))
        numbers.push_back(part.trimmed().toInt());
    return numbers;
}

// A client window on the root as the window manager holds it, in the screen's own pixels: the
// client's box and the frame's extents around it (none while the window manager has not framed it).
struct OnScreen {
    QRect client;
    QMargins frame;
    bool framed = false;
    QRect withFrame() const { return client.marginsAdded(frame); }
};

// A client window's box on the root, in the screen's own pixels, as xwininfo tells it.
QRect clientBox(const QString& client) {
    const std::string info = run("xwininfo", {"-id", client});
    return QRect(numberAfter(info, "Absolute upper-left X:"), numberAfter(info, "Absolute upper-left Y:"),
                 numberAfter(info, "Width:"), numberAfter(info, "Height:"));
}

OnScreen onScreen(const QString& client) {
    OnScreen placed;
    placed.client = clientBox(client);
    const auto e = numbersOf(run("xprop", {"-id", client, "_NET_FRAME_EXTENTS"}));
    if (e.size() == 4) {
        placed.frame = QMargins(e[0], e[2], e[1], e[3]);
        placed.framed = true;
    }
    return placed;
}

// The part of the screen that windows may take, in the screen's own pixels.
QRect workArea() {
    const auto a = numbersOf(run("xprop", {"-root", "_NET_WORKAREA"}));
    return a.size() >= 4 ? QRect(a[0], a[1], a[2], a[3]) : QRect();
}

// A mouse button clicked at a point of the screen, in the screen's own pixels.
void mouseAt(const QPoint& p, const char* button) {
    run("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()), "click", button});
}

bool waitFor(const std::function<bool()>& condition) {
    return Runtime::processEventsUntil(condition, kLoadedMachineMs);
}

// Whether the window manager gives the keyboard to the client now.
bool isActive(const QString& client) { return run("xdotool", {"getactivewindow"}) == (client + "\n").toStdString(); }

// Whatever the window manager was sent before (a click, a key) it has handled: it has answered a
// request sent after it, one more desktop and then one less.
bool windowManagerCaughtUp() {
    const int desktops = std::atoi(run("xdotool", {"get_num_desktops"}).c_str());
    for (const int wanted : {desktops + 1, desktops}) {
        run("xdotool", {"set_num_desktops", QString::number(wanted)});
        if (!waitFor([&] { return std::atoi(run("xdotool", {"get_num_desktops"}).c_str()) == wanted; }))
            return false;
    }
    return true;
}

class MainStandIn : public Window {
protected:
    void Layout() override {
        setWidth(900);
        setHeight(650);
        setTitle("Conchiva PC");
        setMainWindow(this);
    }
};

class WindowManagerTest : public ::testing::Test, protected windows_test::NotesEditorSeams {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through with-openbox.sh";
        s_main = new std::unique_ptr<MainStandIn>();
        Window& main = Window::create(*s_main);
        main.setLeft(120);
        main.setTop(80);
        main.Show();
        ASSERT_TRUE(waitFor([&] { return managed(xid(main)); }));
        MainWindowLink& link = MainWindowLink::get();
        link.window = []() -> Window& { return **s_main; };
        link.setup = [](bool) {};
        link.loadCurrListItem = [] {};
        link.bgColor = [] { return Color(0, 0, 0); };
    }

    void SetUp() override {
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Execute("INSERT INTO notes(item_id, item_type, value) VALUES (3, 'Points', 'kept')", {}));
    }

    static Window& main() { return **s_main; }

    // The main window is activated and moved by the window manager, as the user's click on its
    // title bar and drag would: the dialog stays above it and keeps its place relative to it.
    static void expectDialogStaysWithMain(QWidget* dialog, const std::string& name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(waitFor([&] { return managed(xid(dialog)); }));
        EXPECT_EQ(transientFor(xid(dialog)), xid(main()));
        EXPECT_TRUE(waitFor([&] { return stackedAbove(xid(dialog), xid(main())); }));

        const QPoint dialogBefore = dialog->geometry().topLeft();
        const QPoint mainBefore = main().widget()->geometry().topLeft();
        run("xdotool", {"windowactivate", hex(xid(main()))});
        run("xdotool", {"windowraise", hex(xid(main()))});
        const QPoint to = mainBefore + QPoint(40, 30);
        run("xdotool", {"windowmove", hex(xid(main())), QString::number(to.x()), QString::number(to.y())});
        ASSERT_TRUE(waitFor([&] { return main().widget()->geometry().topLeft() != mainBefore; }));
        const QPoint moved = main().widget()->geometry().topLeft() - mainBefore;
        EXPECT_TRUE(waitFor([&] { return dialog->geometry().topLeft() == dialogBefore + moved; }))
            << "the dialog is at " << dialog->x() << "," << dialog->y();
        EXPECT_TRUE(stackedAbove(xid(dialog), xid(main())));
    }

    // The dialog's middle lies over the main window.
    static void expectOverMain(QWidget* dialog) {
        const QRect m = main().widget()->frameGeometry();
        EXPECT_TRUE(m.contains(dialog->frameGeometry().center()))
            << "dialog at " << dialog->x() << "," << dialog->y() << ", main window at " << m.x() << "," << m.y();
    }

    // Runs `checks` while the editor shows modally within the main window, then makes sure it ends.
    void withEditorOpen(const std::function<void(NotesEditWindow&)>& checks) {
        NotesEditWindow& editor = NotesEditWindow::instance();
        editor.loadNoteFromItemIDAndType(3, "Points");
        QTimer::singleShot(0, [&] {
            if (waitFor([&] { return managed(xid(editor)); }) && activated(editor.widget()))
                checks(editor);
            else
                ADD_FAILURE() << "the editor never became the active window";
            editor.discardEdit();
        });
        editor.ShowModalWithin(&main());
    }

    // The window shown is active; where the window manager did not give it the keyboard as it showed
    // (it may not on a loaded machine), it is activated as the user's click on its title bar would.
    static bool activated(QWidget* w) {
        if (Runtime::processEventsUntil([&] { return w->isActiveWindow(); }, 3000))
            return true;
        run("xdotool", {"windowactivate", "--sync", hex(xid(w))});
        if (waitFor([&] { return w->isActiveWindow(); }))
            return true;
        ADD_FAILURE() << w->windowTitle().toStdString() << " is not active: the window manager's active window is "
                      << run("xdotool", {"getactivewindow"}) << "the window is " << hex(xid(w)).toStdString()
                      << (managed(xid(w)) ? ", managed" : ", not managed") << ", visible " << w->isVisible()
                      << "; the toolkit's focus window: "
                      << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title().toStdString()
                                                         : "none")
                      << ", active window: "
                      << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                                       : "none");
        return false;
    }

    // A key as the keyboard sends it to the window that has the focus.
    static void key(const char* name) { run("xdotool", {"key", name}); }

    // Where the screen shows a point of a widget, in the screen's own pixels: the program may draw
    // at a larger scale than one.
    static QPoint screenPoint(const QWidget* w, const QPoint& local) {
        return (QPointF(w->mapToGlobal(local)) * w->devicePixelRatioF()).toPoint();
    }

    // A click where the user would click: the middle of a widget.
    static void clickOn(QWidget* w) { mouseAt(screenPoint(w, w->rect().center()), "1"); }

    // The middle of a control shows: within its window and on the screen's free area.
    static bool inView(QWidget* control) {
        const QPoint middle = control->rect().center();
        return control->isVisible() && control->visibleRegion().contains(middle) &&
               workArea().contains(screenPoint(control, middle));
    }

    // Turns the mouse wheel over the window's own scroll bar, towards the control, until the
    // control's middle shows; false when it cannot be brought into view.
    static bool scrollIntoView(Window& window, QWidget* control) {
        auto* scroller = window.widget()->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        for (int turn = 0; turn < 60 && !inView(control); ++turn) {
            if (!scroller)
                return false;
            const QWidget* view = scroller->viewport();
            const QPoint at = view->mapFromGlobal(control->mapToGlobal(control->rect().center()));
            const bool vertical = at.y() < 0 || at.y() >= view->height();
            QScrollBar* bar = vertical ? scroller->verticalScrollBar() : scroller->horizontalScrollBar();
            const bool onwards = vertical ? at.y() >= view->height() : at.x() >= view->width();
            if (!bar->isVisible())
                return false;
            const int before = bar->value();
            mouseAt(screenPoint(bar, bar->rect().center()), onwards ? "5" : "4");
            if (!waitFor([&] { return bar->value() != before; }))
                return false;
        }
        return inView(control);
    }

    // The window as the window manager shows it: inside the screen's free area with its frame;
    // framed unless it is a plain box that fits; exactly at its laid-out size wherever that fits,
    // and its content at that size either way.
    static void expectPlacedOnTheFreeArea(Window& w, const std::string& name, QSize laidOut, bool plainBox) {
        SCOPED_TRACE(name);
        const QRect area = workArea();
        ASSERT_FALSE(area.isEmpty());
        ASSERT_TRUE(waitFor([&] { return managed(xid(w)); }));
        const QSize wanted = laidOut * w.widget()->devicePixelRatioF();
        OnScreen placed;
        EXPECT_TRUE(waitFor([&] {
            placed = onScreen(hex(xid(w)));
            return placed.framed && area.contains(placed.withFrame());
        })) << "with its frame at "
            << placed.withFrame().x() << "," << placed.withFrame().y() << ", " << placed.withFrame().width() << " x "
            << placed.withFrame().height();
        const bool fitsAsPlainBox = wanted.width() <= area.width() && wanted.height() <= area.height();
        EXPECT_EQ(placed.frame.top() > 0, !plainBox || !fitsAsPlainBox) << "title bar " << placed.frame.top();
        const QSize wantedWithFrame = wanted.grownBy(placed.frame);
        if (wantedWithFrame.width() <= area.width() && wantedWithFrame.height() <= area.height()) {
            EXPECT_EQ(placed.client.size(), wanted);
        }
        EXPECT_EQ(QSize(w.Width(), w.Height()), laidOut);
    }

    // Brings the control into view and clicks it as a user would; `done` says that it did its work.
    static void pressWithTheMouse(Window& w, QWidget* control, const std::function<bool()>& done) {
        ASSERT_TRUE(activated(w.widget()));
        ASSERT_TRUE(scrollIntoView(w, control)) << "out of reach";
        clickOn(control);
        EXPECT_TRUE(waitFor(done)) << "the click did nothing";
    }

    // The stored value of the note the editor opens; none when it is not there.
    std::optional<std::string> storedNote() const {
        auto rs = db->Select("SELECT value FROM notes WHERE item_id = 3", {});
        if (!rs || rs->IsEOF())
            return std::nullopt;
        return rs->Field("value")->StringValue();
    }

    static inline std::unique_ptr<MainStandIn>* s_main = nullptr;
};

TEST_F(WindowManagerTest, AboutLicenceAndUpdateWindowsOpenOverTheMainWindowAndStayWithIt) {
    AboutBox& about = AboutBox::instance();
    about.Show();
    ASSERT_TRUE(waitFor([&] { return managed(xid(about)); }));
    expectOverMain(about.widget());
    expectDialogStaysWithMain(about.widget(), "About box");

    // The licence window is made visible by its layout when the About box's button first asks for it.
    about.BevelButton1_Action(*about.BevelButton1);
    LicenseAgreement& licence = LicenseAgreement::instance();
    ASSERT_TRUE(waitFor([&] { return managed(xid(licence)); }));
    EXPECT_FALSE(about.Visible());
    expectOverMain(licence.widget());
    expectDialogStaysWithMain(licence.widget(), "licence");
    licence.Hide();

    UpdateCheck& update = UpdateCheck::instance();
    update.Show();
    ASSERT_TRUE(waitFor([&] { return managed(xid(update)); }));
    expectOverMain(update.widget());
    expectDialogStaysWithMain(update.widget(), "update window");
    update.Hide();
}

// Every secondary window lies on the screen's free area, frame included, at its laid-out size
// wherever that fits, as at scale 1 on this screen. Where it does not (twice the scale: the About
// box and the licence), the window is made smaller and keeps a frame to be moved and closed by, and
// each of its buttons and links is still scrolled into view and clicked with the mouse.
TEST_F(WindowManagerTest, EachSecondaryWindowFitsTheFreeAreaAndEveryButtonIsReachedWithTheMouse) {
    std::vector<std::string> opened;
    Desktop::setShowURLHandler([&](const std::string& url) { opened.push_back(url); });
    struct Restore {
        ~Restore() { Desktop::setShowURLHandler(nullptr); }
    } restore;
    const std::string offer = "https://" + Settings::WebHost() + "/conchiva-2.0";
    auto lastOpened = [&](const std::string& part) {
        return !opened.empty() && opened.back().find(part) != std::string::npos;
    };

    struct Press {
        const char* what;
        std::function<QWidget*()> control;
        std::function<bool()> done;
    };
    struct Secondary {
        const char* name;
        std::function<Window&()> show;
        QSize laidOut;
        bool plainBox;
        std::vector<Press> presses;
    };
    AboutBox& about = AboutBox::instance();
    UpdateCheck& update = UpdateCheck::instance();
    auto licenceShows = [] { return LicenseAgreement::instance().Visible(); };
    const std::vector<Secondary> windows = {
        {"About box",
         [&]() -> Window& {
             about.Show();
             return about;
         },
         {360, 623},
         false,
         {{"support address", [&] { return about.StaticText1->widget(); },
           [&] { return !about.Visible() && lastOpened("mailto:"); }},
          {"website", [&] { return about.StaticText2->widget(); },
           [&] { return !about.Visible() && lastOpened("product=Conchiva"); }},
          {"other products", [&] { return about.StaticText3->widget(); },
           [&] { return !about.Visible() && lastOpened("product=all"); }},
          {"Close", [&] { return about.button1->widget(); }, [&] { return !about.Visible(); }},
          // The licence shows for the first time from here, as in the program.
          {"licence", [&] { return about.BevelButton1->widget(); },
           [&] { return !about.Visible() && licenceShows(); }}}},
        {"licence",
         []() -> Window& {
             LicenseAgreement::instance().Show();
             return LicenseAgreement::instance();
         },
         {612, 546},
         true,
         {{"Close", [] { return LicenseAgreement::instance().PushButton1->widget(); },
           [&] { return !licenceShows(); }}}},
        {"update window",
         [&]() -> Window& {
             update.Show();
             update.newVersionURL = offer;
             update.button1->setVisible(true);
             return update;
         },
         {464, 121},
         false,
         {{"Update Now", [&] { return update.button1->widget(); },
           [&] { return !update.Visible() && lastOpened(offer); }},
          {"Close", [&] { return update.button2->widget(); }, [&] { return !update.Visible(); }}}},
    };
    for (const Secondary& window : windows) {
        SCOPED_TRACE(window.name);
        Window& w = window.show();
        expectPlacedOnTheFreeArea(w, window.name, window.laidOut, window.plainBox);
        for (const Press& press : window.presses) {
            SCOPED_TRACE(press.what);
            opened.clear();
            window.show();
            pressWithTheMouse(w, press.control(), press.done);
        }
        w.Hide();
    }

    // The editor shows modally over the main window; Cancel and Save each end a showing.
    for (const bool save : {false, true}) {
        withEditorOpen([&](NotesEditWindow& editor) {
            expectPlacedOnTheFreeArea(editor, "notes editor", {600, 351}, true);
            pressWithTheMouse(editor, (save ? editor.SaveIcon : editor.CancelIcon)->widget(),
                              [&] { return !editor.Visible(); });
        });
    }
}

// A dialog that fits the free area with the window manager's frame, by a small margin.
class NearlyAsHighAsTheFreeArea : public Window {
protected:
    void Layout() override {
        setFrame(MovableModal);
        setTitle("Nearly as high as the free area");
        setWidth(400);
        setHeight(std::get<3>(Desktop::AvailableArea()) - 80);
    }
};

// The window manager may report a window's frame only after the window showed and settled, or
// change it later: the window is fitted to the free area again with the frame it reports, however
// late. Here the frame reported grows by more than the margin the window had.
TEST_F(WindowManagerTest, EachSecondaryWindowIsFittedAgainWithTheFrameTheWindowManagerReportsLate) {
    std::unique_ptr<NearlyAsHighAsTheFreeArea> slot;
    Window& w = Window::create(slot);
    const int laidOutHeight = w.Height();
    w.Show();
    const QString client = hex(xid(w));
    const QRect area = workArea();
    OnScreen placed;
    ASSERT_TRUE(waitFor([&] {
        placed = onScreen(client);
        return placed.framed && area.contains(placed.withFrame()) && w.widget()->isActiveWindow();
    })) << "not shown whole with its frame";
    const int before = placed.client.height();
    const int taller = int(160 * w.widget()->devicePixelRatioF());
    const QMargins reported = placed.frame + QMargins(0, taller, 0, 0);
    run("xprop", {"-id", client, "-f", "_NET_FRAME_EXTENTS", "32c", "-set", "_NET_FRAME_EXTENTS",
                  QStringLiteral("%1, %2, %3, %4")
                      .arg(reported.left())
                      .arg(reported.right())
                      .arg(reported.top())
                      .arg(reported.bottom())});
    EXPECT_TRUE(waitFor([&] {
        placed = onScreen(client);
        return placed.client.height() < before && area.contains(placed.withFrame());
    })) << "with its frame at "
        << placed.withFrame().y() << ", " << placed.withFrame().height() << " high, on a free area " << area.height()
        << " high";
    EXPECT_EQ(w.Height(), laidOutHeight) << "the content keeps its laid-out size";
    w.Hide();
}

class SmallDialog : public Window {
protected:
    void Layout() override {
        setFrame(MovableModal);
        setTitle("Small dialog");
        setWidth(300);
        setHeight(200);
    }
};

// A window shown and at once hidden and shown again to be modal (as the notes editor is the first
// time it opens), or hidden and shown again at once, ends shown, however far the window manager lags
// behind: here it stops for a moment, as on a loaded machine, while the program does it.
TEST_F(WindowManagerTest, AWindowShownAgainBeforeTheWindowManagerCaughtUpEndsShown) {
    const auto windowManager = pid_t(qEnvironmentVariableIntValue("WM_PID"));
    ASSERT_GT(windowManager, 0) << "with-openbox.sh names the window manager's process";
    struct Case {
        const char* what;
        bool managedFirst; // the window manager had taken the first showing in before it stopped
    };
    for (const Case& c : {Case{"shown, then at once shown modally", false},
                          Case{"managed, then hidden and shown modally at once", true}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SmallDialog> slot;
        Window& w = Window::create(slot);
        if (c.managedFirst) {
            w.Show();
            ASSERT_TRUE(waitFor([&] { return managed(xid(w)) && viewable(xid(w)); }));
        }
        ::kill(windowManager, SIGSTOP);
        std::thread resume([windowManager] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(windowManager, SIGCONT);
        });
        if (!c.managedFirst)
            w.Show();
        bool shown = false;
        QTimer::singleShot(0, [&] {
            shown = waitFor([&] { return managed(xid(w)) && viewable(xid(w)); });
            w.Hide();
        });
        w.ShowModalWithin(&main());
        resume.join();
        EXPECT_TRUE(shown) << "left " << (managed(xid(w)) ? "managed" : "unmanaged") << " and "
                           << (viewable(xid(w)) ? "viewable" : "unmapped");
        // Gone for the next row.
        ASSERT_TRUE(waitFor([&] { return !managed(xid(w)); }));
    }
}

TEST_F(WindowManagerTest, AMessageBoxBelongsToTheWindowInFrontAndIsTitledWithTheProgramsName) {
    Desktop::setMsgBoxHandler(nullptr);
    Desktop::setProgramName("Conchiva PC");
    main().Show();
    ASSERT_TRUE(waitFor([&] { return main().widget()->isActiveWindow(); }));
    bool checked = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = nullptr;
        if (waitFor([&] {
                box = QApplication::activeModalWidget();
                return box && managed(xid(box));
            })) {
            EXPECT_EQ(box->windowTitle().toStdString(), "Conchiva PC");
            expectOverMain(box);
            expectDialogStaysWithMain(box, "message box");
            checked = true;
        }
        if (box)
            box->close();
    });
    Desktop::MsgBox("A message");
    EXPECT_TRUE(checked);
}

TEST_F(WindowManagerTest, TheNotesEditorStaysAboveTheMainWindowAndMovesWithIt) {
    withEditorOpen([&](NotesEditWindow& editor) { expectDialogStaysWithMain(editor.widget(), "notes editor"); });
}

// Clicked into the text, the keyboard alone reaches Save and Cancel: Tab moves the focus to them,
// Return presses the one that has it, Escape cancels from anywhere.
TEST_F(WindowManagerTest, TheEditorIsUsedWithTheKeyboard) {
    withEditorOpen([&](NotesEditWindow& editor) {
        QWidget* text = editor.NotesTextArea->widget();
        clickOn(text);
        ASSERT_TRUE(waitFor([&] { return text->hasFocus(); }));
        key("Tab");
        ASSERT_TRUE(waitFor([&] { return editor.SaveIcon->widget()->hasFocus(); }));
        EXPECT_EQ(editor.NotesTextArea->Text(), "kept") << "Tab typed into the note";
        key("Tab");
        ASSERT_TRUE(waitFor([&] { return editor.CancelIcon->widget()->hasFocus(); }));
        // Cancel with the note as it was loaded closes without a question.
        key("Return");
        EXPECT_TRUE(waitFor([&] { return !editor.Visible(); }));
        EXPECT_TRUE(questions.empty());
    });

    withEditorOpen([&](NotesEditWindow& editor) {
        QWidget* text = editor.NotesTextArea->widget();
        clickOn(text);
        ASSERT_TRUE(waitFor([&] { return text->hasFocus(); }));
        key("x");
        ASSERT_TRUE(waitFor([&] { return editor.NotesTextArea->Text() != "kept"; }));
        // Changed text: Escape asks, and "keep editing" keeps the editor with the text.
        discardAnswer = false;
        key("Escape");
        ASSERT_TRUE(waitFor([&] { return questions.size() == 1; }));
        EXPECT_TRUE(editor.Visible());
        // Saved from the keyboard: Tab to Save, Space presses it.
        key("Tab");
        ASSERT_TRUE(waitFor([&] { return editor.SaveIcon->widget()->hasFocus(); }));
        key("space");
        EXPECT_TRUE(waitFor([&] { return !editor.Visible(); }));
    });
    const auto note = storedNote();
    ASSERT_TRUE(note);
    EXPECT_NE(*note, "kept");
}

// Whichever button the keyboard closed the last showing with, the next one starts in the text with
// the caret after the note's last character, so that typing goes on from there.
TEST_F(WindowManagerTest, EachShowingOfTheEditorStartsInTheTextWithTheCaretAtTheEnd) {
    struct Closing {
        int tabs; // from the text: 1 reaches Save, 2 Cancel
        const char* key;
    };
    for (const Closing& closing :
         {Closing{2, "Return"}, Closing{1, "space"}, Closing{2, "space"}, Closing{1, "Return"}}) {
        SCOPED_TRACE(std::string(closing.tabs == 1 ? "Save" : "Cancel") + " pressed with " + closing.key);
        withEditorOpen([&](NotesEditWindow& editor) {
            ASSERT_TRUE(waitFor([&] { return editor.NotesTextArea->widget()->hasFocus(); }))
                << "the focus is on "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
            EXPECT_EQ(editor.NotesTextArea->SelStart(), 4);
            for (int i = 0; i < closing.tabs; ++i)
                key("Tab");
            QWidget* button = (closing.tabs == 1 ? editor.SaveIcon : editor.CancelIcon)->widget();
            ASSERT_TRUE(waitFor([&] { return button->hasFocus(); }));
            key(closing.key);
            EXPECT_TRUE(waitFor([&] { return !editor.Visible(); }));
        });
    }
    withEditorOpen([&](NotesEditWindow& editor) {
        ASSERT_TRUE(waitFor([&] { return editor.NotesTextArea->widget()->hasFocus(); }));
        key("x");
        EXPECT_TRUE(waitFor([&] { return editor.NotesTextArea->Text() == "keptx"; })) << editor.NotesTextArea->Text();
    });
    EXPECT_TRUE(questions.empty());
}

// The window manager's close (the title bar's button, Alt+F4) is a Cancel: it asks when the text
// changed, and the answer decides.
TEST_F(WindowManagerTest, ClosingTheEditorFromTheWindowManagerCancelsAsCancelDoes) {
    withEditorOpen([&](NotesEditWindow& editor) {
        editor.NotesTextArea->setText("changed");
        discardAnswer = false;
        run("wmctrl", {"-i", "-c", hex(xid(editor))});
        ASSERT_TRUE(waitFor([&] { return questions.size() == 1; }));
        EXPECT_TRUE(editor.Visible());
        EXPECT_EQ(editor.NotesTextArea->Text(), "changed");

        discardAnswer = true;
        run("wmctrl", {"-i", "-c", hex(xid(editor))});
        EXPECT_TRUE(waitFor([&] { return !editor.Visible(); }));
        EXPECT_EQ(questions.size(), 2u);
    });
    const auto note = storedNote();
    ASSERT_TRUE(note);
    EXPECT_EQ(*note, "kept");
}

// Starts the real program, its output kept; its statistics and web hosts are a closed loopback port.
void startProgram(QProcess& program) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CONCHIVA_WEB_HOST", "127.0.0.1:9");
    env.insert("CONCHIVA_SECURE_HOST", "127.0.0.1:9");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(CONCHIVA_PROGRAM, {});
}

// Ctrl+Q while the splash screen shows quits as File > Quit does from the main window, through its
// Close: the run is stored and the scratch folder and the lock go.
TEST(ProgramUnderAWindowManager, CtrlQOnTheSplashScreenGoesThroughTheClose) {
    PrivateXdg xdg;
    QProcess program;
    startProgram(program);
    ASSERT_TRUE(program.waitForStarted(kLoadedMachineMs));
    std::string splash;
    ASSERT_TRUE(waitFor([&] {
        splash = run("xdotool", {"search", "--name", "Conchiva PC Starting"});
        return !splash.empty();
    })) << "no splash screen";
    splash = splash.substr(0, splash.find('\n'));
    run("xdotool", {"windowactivate", "--sync", QString::fromStdString(splash)});
    run("xdotool", {"key", "ctrl+q"});
    ASSERT_TRUE(program.waitForFinished(kLoadedMachineMs));
    const std::string said = program.readAll().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(program.exitCode(), 0) << said;
    EXPECT_TRUE(FolderItem(xdg.dataHome() + "/Conchiva PC/stat.dat").Exists()) << "no run stored: " << said;
    EXPECT_TRUE(QDir(QString::fromStdString(xdg.runtimeDir())).isEmpty()) << said;
}

// The real print dialog as a user prints an entry to a file: "Print to File (PDF)" chosen, the file
// it proposes taken as it is. An entry whose name holds a "/" must not send the file into a folder
// that does not exist, which the dialog refuses.
TEST(PrintDialog, TheFileItProposesForAnEntryNamedWithASlashIsOneItTakes) {
    struct Case {
        const char* entry;
        const char* file;
    };
    for (const Case& c :
         {Case{"Ovary / Testis", "Ovary - Testis.pdf"}, Case{"Ovario / Testículo", "Ovario - Testículo.pdf"}}) {
        SCOPED_TRACE(c.entry);
        TempDir home;
        EnvVar homeVariable("HOME", home.path());
        std::string proposed, refused;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                refused = box->text().toStdString();
                box->reject();
                return;
            }
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            if (!dialog || !dialog->isVisible())
                return;
            if (!proposed.empty()) {
                dialog->reject();
                return;
            }
            auto* printers = dialog->findChild<QComboBox*>("printers");
            auto* file = dialog->findChild<QLineEdit*>("filename");
            if (!printers || !file) {
                proposed = "(the dialog has no printer list or file name)";
                return;
            }
            printers->setCurrentIndex(printers->count() - 1);
            proposed = file->text().toStdString();
            dialog->accept();
        });
        user.start(20);
        PrinterSetup setup;
        setup.Title = c.entry;
        auto page = OpenPrinterDialog(setup);
        user.stop();
        EXPECT_EQ(proposed, home.file(c.file));
        EXPECT_EQ(refused, "");
        ASSERT_TRUE(page) << "the dialog did not print";
        page->FillRect(0, 0, 10, 10);
        page.reset();
        EXPECT_GT(QFileInfo(QString::fromStdString(home.file(c.file))).size(), 0);
    }
}

// A number that xwininfo or xprop prints after `label`; -1 when it is not there.
int numberAfter(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// The window manager's frame around a client window, on the root: its box, with the frame's
// extents added to the client's place and size; empty while the window manager has not framed it.
QRect frameOnScreen(const QString& client) {
    const OnScreen placed = onScreen(client);
    return placed.framed ? placed.withFrame() : QRect();
}

// The real program at twice the scale on a 1600 x 1000 screen (800 x 500 in its own pixels): its
// main window fits the screen with the window manager's frame, so that the title bar and its
// buttons can be reached.
TEST(ScaledScreen, TheFirstWindowFitsTheScreenFrameIncluded) {
    const std::string root = run("xwininfo", {"-root"});
    ASSERT_EQ(numberAfter(root, "Width:"), 1600) << "run with WM_SCREEN=1600x1000x24";
    ASSERT_EQ(numberAfter(root, "Height:"), 1000);
    PrivateXdg xdg;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", "2");
    env.insert("CONCHIVA_WEB_HOST", "127.0.0.1:9");
    env.insert("CONCHIVA_SECURE_HOST", "127.0.0.1:9");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(CONCHIVA_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(kLoadedMachineMs));

    // The program's windows named as the main window is (searched again each time: the splash
    // screen goes and the main window comes), framed, inside the screen, and using most of it.
    const QRect screen(0, 0, 1600, 1000);
    QRect frame;
    auto fits = [&] {
        const QStringList found =
            QString::fromStdString(run("xdotool", {"search", "--onlyvisible", "--pid",
                                                   QString::number(program.processId()), "--name", "^Conchiva PC$"}))
                .split('\n', Qt::SkipEmptyParts);
        for (const QString& client : found) {
            frame = frameOnScreen(client);
            if (screen.contains(frame) && frame.width() > 1200 && frame.height() > 700)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitFor(fits)) << "the frame lies at " << frame.x() << "," << frame.y() << ", " << frame.width()
                               << " x " << frame.height();
    // And it stays so.
    Runtime::processEventsUntil([] { return false; }, 1000);
    EXPECT_TRUE(fits()) << "the frame moved to " << frame.x() << "," << frame.y() << ", " << frame.width() << " x "
                        << frame.height();

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(kLoadedMachineMs));
}

} // namespace

namespace {
// The real program with its notes editor open, reached as a user reaches it: the first chart clicked
// in the list, the notes button clicked, then a click into the note's text. Each run has user
// folders of its own.
class EditorRun {
public:
    // The main window's first size; its menu bar lies above it in the window manager's client.
    static constexpr int kMainWidth = 1024, kMainHeight = 689;
    // Where the user clicks, in the main window's content at that size: the list's third row
    // ("Anatomical zones", after "Information" and "Charts") and the notes button, left of the flip
    // button; in the editor: its text and its Save button.
    static constexpr QPoint kFirstChartRow{100, 134}, kNotesButton{641, 634};
    static constexpr QPoint kEditorText{300, 160}, kSaveButton{532, 315};
    static constexpr int kFirstChartId = 201;

    EditorRun() { startProgram(program); }
    ~EditorRun() {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(kLoadedMachineMs);
        }
    }
    EditorRun(const EditorRun&) = delete;
    EditorRun& operator=(const EditorRun&) = delete;

    // Opens the editor, clicked into where the window manager did not give it the keyboard as it
    // opened; the editor's client, empty when it did not open.
    QString openEditor() {
        if (!waitFor([&] { return !(mainClient = clientSized(kMainWidth, kMainHeight, kMainHeight + 60)).isEmpty(); }))
            return {};
        // The notes button shows once the entry is loaded: the entry and the button are clicked
        // again until the editor opens, where the main window is now (the window manager may
        // still be placing it).
        QElapsedTimer clicking;
        clicking.start();
        while (editor.isEmpty() && clicking.elapsed() < kLoadedMachineMs) {
            content = originOf(mainClient) + QPoint(0, sizeOf(mainClient).height() - kMainHeight);
            click(content + kFirstChartRow);
            click(content + kNotesButton);
            Runtime::processEventsUntil([&] { return !(editor = editorClient()).isEmpty(); }, 2000);
        }
        if (!editor.isEmpty() && !Runtime::processEventsUntil([&] { return isActive(editor); }, 5000))
            clickIntoText();
        return editor;
    }

    // A click into the editor's text, once the editor has the keyboard: the user's click gives it to
    // the editor where the window manager had not.
    bool clickIntoText() {
        click(originOf(editor) + kEditorText);
        return waitFor([&] { return isActive(editor); });
    }

    QString editorClient() { return clientSized(600, 351, 351); }
    // The program's windows, shown or not, with their boxes, their map state and what the window
    // manager says of them, and the active window: what a failure shows.
    std::string describeClients() const {
        std::string said;
        const QStringList all =
            QString::fromStdString(run("xdotool", {"search", "--pid", QString::number(program.processId())}))
                .split('\n', Qt::SkipEmptyParts);
        for (const QString& client : all) {
            const QRect box = clientBox(client);
            const std::string info = run("xwininfo", {"-id", client});
            const auto state = info.find("Map State:");
            said += client.toStdString() + " " + std::to_string(box.width()) + "x" + std::to_string(box.height()) +
                    "+" + std::to_string(box.x()) + "+" + std::to_string(box.y()) + " " +
                    (state == std::string::npos ? "" : info.substr(state, info.find('\n', state) - state)) + " " +
                    QString::fromStdString(
                        run("xprop", {"-id", client, "WM_STATE", "_NET_WM_STATE", "WM_TRANSIENT_FOR", "WM_NAME"}))
                        .simplified()
                        .toStdString() +
                    "; ";
        }
        return said + "active: " + run("xdotool", {"getactivewindow"});
    }
    // Points of the main window beside the editor: a row of its list further down, and the File
    // menu's title in its menu bar.
    QPoint mainListPoint() const { return content + kFirstChartRow + QPoint(0, 60); }
    QPoint mainMenuBarPoint() const {
        return originOf(mainClient) + QPoint(20, (content.y() - originOf(mainClient).y()) / 2);
    }
    // A window of the program that belongs to the editor: a message box over it.
    QString boxOverEditor() {
        for (const QString& client : visibleClients())
            if (transientFor(client.toULong()) == editor.toULong())
                return client;
        return {};
    }
    void signal(int sig) const { ::kill(pid_t(program.processId()), sig); }
    bool endsWithin(int ms) { return program.state() == QProcess::NotRunning || program.waitForFinished(ms); }

    // The note stored on the first chart; none when it has no row.
    std::optional<std::string> storedNote() const {
        SQLDatabase db;
        db.DatabaseFile = std::make_shared<FolderItem>(xdg.dataHome() + "/Conchiva PC/notes.db");
        db.EncryptionKey = bundleKey();
        if (!db.Connect())
            return "(notes.db does not open)";
        std::optional<std::string> note;
        auto rs = db.Select("SELECT value FROM notes WHERE item_id = ?1 AND item_type = 'Charts'",
                            {SQLValue(int64_t(kFirstChartId))});
        if (rs && !rs->IsEOF())
            note = rs->Field("value")->StringValue();
        rs.reset();
        db.Close();
        return note;
    }

    static void click(QPoint at) { mouseAt(at, "1"); }
    static QPoint originOf(const QString& client) { return clientBox(client).topLeft(); }

    PrivateXdg xdg;
    QProcess program;
    QString mainClient, editor;
    QPoint content; // where the main window's content begins on the screen

private:
    static QSize sizeOf(const QString& client) { return clientBox(client).size(); }
    QStringList visibleClients() const {
        return QString::fromStdString(
                   run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(program.processId())}))
            .split('\n', Qt::SkipEmptyParts);
    }
    // The program's visible window of this width and a height in the range; empty when none.
    QString clientSized(int width, int minHeight, int maxHeight) const {
        for (const QString& client : visibleClients()) {
            const QSize s = sizeOf(client);
            if (s.width() == width && s.height() >= minHeight && s.height() <= maxHeight)
                return client;
        }
        return {};
    }
};
} // namespace

// A quit the user asks for while the editor holds typed text asks the editor's question first: "keep
// editing" keeps the program and the text as typed, "discard" lets the quit go on. An untouched note
// asks nothing, and a log-out or a kill never waits for an answer: the text goes, nothing is stored.
// A click on the main window that the editor blocks (its list, its menu bar) leaves the keyboard with
// the editor: what is typed next lands in the note, and Ctrl+Q asks.
TEST(QuitWithTheNotesEditorOpen, CtrlQAsksBeforeTypedTextGoesAndASignalNeverWaits) {
    const std::string sentence = "A sentence typed before quitting";
    enum class Quit { CtrlQ, Term, Hup };
    enum class Click { None, List, MenuBar };
    struct Case {
        const char* what;
        Click clickOnMain; // before typing
        bool typed;
        Quit quit;
        bool asks;
        const char* answer;   // keys that answer the question: Escape keeps editing
        int signalWhileAsked; // a log-out while the question shows, instead of an answer
        std::optional<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"typed, Ctrl+Q, keep editing, then Save", Click::None, true, Quit::CtrlQ, true, "Escape", 0, sentence},
        {"typed, Ctrl+Q, Discard", Click::None, true, Quit::CtrlQ, true, "Tab space", 0, std::nullopt},
        {"typed, Ctrl+Q, a log-out while asked", Click::None, true, Quit::CtrlQ, true, nullptr, SIGHUP, std::nullopt},
        {"untouched, Ctrl+Q", Click::None, false, Quit::CtrlQ, false, nullptr, 0, std::nullopt},
        {"typed, SIGTERM", Click::None, true, Quit::Term, false, nullptr, 0, std::nullopt},
        {"typed, SIGHUP", Click::None, true, Quit::Hup, false, nullptr, 0, std::nullopt},
        {"the main window's list clicked, typed, Ctrl+Q, keep editing, then Save", Click::List, true, Quit::CtrlQ, true,
         "Escape", 0, sentence},
        {"the main window's menu bar clicked, typed, Ctrl+Q, keep editing, then Save", Click::MenuBar, true,
         Quit::CtrlQ, true, "Escape", 0, sentence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun r;
        ASSERT_TRUE(r.program.waitForStarted(kLoadedMachineMs)) << "the program did not start";
        const QString editor = r.openEditor();
        ASSERT_FALSE(editor.isEmpty()) << "the notes editor did not open; the program's windows: "
                                       << r.describeClients() << "; it said: " << r.program.readAll().toStdString();
        ASSERT_TRUE(isActive(editor)) << "the editor " << editor.toStdString()
                                      << " did not take the keyboard; the active window is "
                                      << run("xdotool", {"getactivewindow"});
        if (c.clickOnMain != Click::None) {
            EditorRun::click(c.clickOnMain == Click::List ? r.mainListPoint() : r.mainMenuBarPoint());
            // The window manager has taken the click (it activates the main window), and the
            // program has had the time to answer it.
            ASSERT_TRUE(windowManagerCaughtUp());
            ASSERT_TRUE(waitFor([&] { return isActive(editor); })) << "the main window kept the keyboard";
        } else {
            // Given the keyboard right before typing, as a user clicks into the text first.
            ASSERT_TRUE(r.clickIntoText()) << "the editor does not take the keyboard";
        }
        if (c.typed) {
            run("xdotool", {"type", "--delay", "20", QString::fromStdString(sentence)});
            EXPECT_TRUE(isActive(editor)) << "the keyboard left the editor while the sentence was typed";
        }
        if (c.quit == Quit::CtrlQ)
            run("xdotool", {"key", "ctrl+q"});
        else
            r.signal(c.quit == Quit::Term ? SIGTERM : SIGHUP);

        if (c.asks) {
            QString box;
            ASSERT_TRUE(waitFor(
                [&] { return !(box = r.boxOverEditor()).isEmpty() || r.program.state() == QProcess::NotRunning; }));
            ASSERT_FALSE(box.isEmpty()) << "the program ended without a question";
            EXPECT_EQ(run("xdotool", {"getwindowname", box}), "Conchiva PC\n");
            // Answered once it has the keyboard, as a user sees it come to the front first.
            ASSERT_TRUE(waitFor([&] { return isActive(box); }));
            if (c.signalWhileAsked)
                r.signal(c.signalWhileAsked);
            else
                run("xdotool", QStringList{"key"} + QString(c.answer).split(' '));
        }
        if (c.asks && c.stored) {
            // Kept: the program runs on with the editor, and Save stores the text as it was typed.
            EXPECT_FALSE(r.endsWithin(1500)) << "the program quit after keep editing";
            ASSERT_TRUE(waitFor([&] { return r.boxOverEditor().isEmpty(); }));
            ASSERT_FALSE(r.editorClient().isEmpty()) << "the editor went";
            EditorRun::click(EditorRun::originOf(editor) + EditorRun::kSaveButton);
            ASSERT_TRUE(waitFor([&] { return r.editorClient().isEmpty(); }));
            run("xdotool", {"windowactivate", "--sync", r.mainClient});
            run("xdotool", {"key", "ctrl+q"});
        }
        ASSERT_TRUE(r.endsWithin(30000)) << "the program did not end";
        const std::string said = r.program.readAll().toStdString();
        EXPECT_EQ(r.program.exitStatus(), QProcess::NormalExit) << said;
        EXPECT_EQ(r.program.exitCode(), 0) << said;
        EXPECT_EQ(r.storedNote(), c.stored) << said;
    }
}
