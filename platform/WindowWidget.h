// Platform-internal: the toolkit side of a Window. Not for program folders.
#pragma once

#include <QWidget>

class Window;

// The top-level widget behind a Window: its menu bar and, below it, the content widget that holds
// the controls.
struct WindowWidget : QWidget {
    explicit WindowWidget(Window* window);

    // The widget that a window's controls live in.
    static QWidget* contentOf(Window* window);

    Window* window;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The key of a key press as the program's KeyDown events receive it: one character, with the
// framework's codes for the arrows (28 left, 29 right, 30 up, 31 down), return and enter (13),
// backspace (8), delete (127), tab (9) and escape (27); empty for a key without a character.
std::string keyDownText(int qtKey, const QString& text);
