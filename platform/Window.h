// A top-level window. Each window class has one instance, made on first use by its accessor through
// Window::create<T>(), which runs the construction hooks: Layout() sets the window's properties,
// CreateControls() makes its controls and binds their events; the controls' Open events run, then the
// window's. Controls keep the distances to the window edges that their locks name when it is resized.
// A new window stays hidden unless Layout makes it visible. Left and Top are the position of the
// window's content on the screen, Width and Height the size of its content (without a menu bar).
// Frames: Document is an ordinary window; MovableModal and ModalDialog are dialogs, a ModalDialog
// application-modal whenever it shows; Floating is a tool window; PlainBox has no title bar. A
// window with a menu bar of its own shows it, a Document window without one shows the application's
// default menu bar, and the other frames draw none but answer the shortcuts of the default bar.
// A window other than the main window that does not fit the screen's free area at its first showing
// is made as large as the area allows and scrolls its content, which keeps its laid-out size; a
// plain box gets a frame then, so that it can be moved and closed. Each frame the window manager
// reports later (X11 tells it only once the window shows) fits the window again with it.
// A window that a modal one blocks hands an activation on to the modal one, which keeps the keyboard.
// Once the program names its main window, every other window but a Document one is that window's
// dialog: the window manager keeps it above the main window, it opens centred over it and moves
// with it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Color.h"

class Control;
class Graphics;
class MenuBar;
class QWidget;

class Window {
public:
    enum Frame { Document = 0, MovableModal = 1, ModalDialog = 2, Floating = 3, PlainBox = 4 };

    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes the single instance of T on first use.
    template <class T>
    static T& create(std::unique_ptr<T>& slot) {
        if (!slot) {
            slot.reset(new T());
            slot->construct();
        }
        return *slot;
    }
    // The single instance of T, made on first use and never destroyed: a window lives until the
    // program ends, past the toolkit's shutdown.
    template <class T>
    static T& single() {
        static auto* slot = new std::unique_ptr<T>();
        return create(*slot);
    }

    std::string Title() const;
    void setTitle(const std::string& title);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    int MinWidth = 64, MinHeight = 64, MaxWidth = 32000, MaxHeight = 32000;
    bool Resizeable = true;
    int FrameType() const { return m_frame; }
    void setFrame(int frame);
    Color BackColor = Color(255, 255, 255);
    bool HasBackColor = false;
    std::shared_ptr<MenuBar> MenuBar_;

    bool Visible() const;
    void setVisible(bool visible);
    void Show();
    void Hide();
    // Shows the window modally over `parent` and returns when it is hidden or closed.
    void ShowModalWithin(Window* parent);
    // Runs the Close event (once per showing) and hides the window; the object stays usable.
    void Close();
    // Brings the program's front window to the front: an open modal dialog or message box, else the
    // window that was active last, else the last visible window; a minimised one is restored.
    static void BringProgramToFront();

    // Events.
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    // The user closes the window from its title bar or the window manager: true keeps it open. The
    // program's own Close (and so quitting) does not ask.
    virtual bool Event_CancelClose() { return false; }
    // The user asks the program to quit (a Quit menu item, its shortcut): true keeps the program
    // running, the place to ask about unsaved work. A quit that a signal (a log-out) or the program
    // itself asks for does not ask.
    virtual bool Event_CancelQuit() { return false; }
    virtual void Event_Activate() {}
    // Each time the hidden window has just been shown (Show, ShowModalWithin, Visible = True),
    // before it is active: the place to put the focus where a new showing starts.
    virtual void Event_Shown() {}
    // The desktop's font changed, and the controls that show their text in it have grown to fit
    // it: the place to lay out again what lies around them.
    virtual void Event_DesktopFontChanged() {}
    // Painted over the background; a window that does not override it paints only its background.
    virtual void Event_Paint(Graphics& g);
    virtual bool Event_KeyDown(const std::string& key) {
        (void)key;
        return false;
    }
    virtual void Event_Resizing() {}
    virtual void Event_Resized() {}
    // Before a menu of the window's menu bar opens: the place to set the items' Enabled.
    virtual void Event_EnableMenuItems() {}

    Control* control(const std::string& name) const;
    const std::vector<std::shared_ptr<Control>>& controls() const { return m_controls; }
    void Refresh();
    // Shows the menu bar's texts as they are now (after the program changed an item's Text).
    void RefreshMenuTexts();

    QWidget* widget() const;

    // The program's main window, which the dialogs belong to (none until it is named).
    static Window* mainWindow();
    static void setMainWindow(Window* window);
    // The toolkit widget of the window a new message box belongs to: the active window of the
    // program, else the main window while it shows; none before any window shows.
    static QWidget* dialogParent();

protected:
    // Construction hooks.
    virtual void Layout() {}
    virtual void CreateControls() {}
    template <class C, class... Args>
    std::shared_ptr<C> add(Args&&... args) {
        auto c = std::make_shared<C>(this, std::forward<Args>(args)...);
        m_controls.push_back(c);
        return c;
    }

private:
    void construct();
    void applyLocks();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<std::shared_ptr<Control>> m_controls;
    int m_frame = Document;
    friend struct WindowWidget;
};
