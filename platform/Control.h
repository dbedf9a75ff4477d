// The base of every control of a window: geometry in pixels from the window's top left corner,
// edge locks applied when the window is resized, and the mouse cursor shown over it.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Window;
class QWidget;

enum class MouseCursor { Standard, FingerPointer, IBeam, Wait };

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return m_name; }
    Window* window() const { return m_window; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    void setBounds(int left, int top, int width, int height);

    bool Enabled() const;
    void setEnabled(bool v);
    bool Visible() const;
    void setVisible(bool v);

    bool LockLeft = true, LockTop = true, LockRight = false, LockBottom = false;

    MouseCursor Cursor() const { return m_cursor; }
    void setMouseCursor(MouseCursor cursor);

    // Asks for a repaint.
    virtual void Refresh(bool eraseBackground = true);

    // The control's Open event, run while its window is being built.
    virtual void Event_Open();
    std::function<void()> Open;

    // The toolkit widget (platform code and tests only); on the GUI thread only, as every call of a
    // control.
    QWidget* widget() const;

protected:
    Control(Window* window, std::string name, QWidget* widget);

private:
    friend class Window;
    Window* m_window;
    std::string m_name;
    QWidget* m_widget;
    MouseCursor m_cursor = MouseCursor::Standard;
    // Distances kept to the window's edges, measured when the window's layout is finished.
    int m_rightGap = 0, m_bottomGap = 0;
};
