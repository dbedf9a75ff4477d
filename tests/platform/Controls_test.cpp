/*
 * Drives five controls through a test window and checks their events and values. FormWindow adds
 * one of each control in CreateControls and keeps a shared handle to each, which the tests read
 * after Window::create. Keystrokes go through QTest to the text field's widget, so KeyDown and
 * KeyUp see real key events. The slider, popup menu and button are driven through their setters
 * and Push. Each handler is a lambda that captures test locals by reference, so it counts or
 * records exactly what fires.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/PopupMenu.h"
#include "platform/PushButton.h"
#include "platform/Slider.h"
#include "platform/TextArea.h"
#include "platform/TextField.h"
#include "platform/Window.h"

namespace {
// A window holding one of each control at fixed positions; its public fields are how the tests
// reach the controls.
class FormWindow : public Window {
public:
    std::shared_ptr<TextField> field;
    std::shared_ptr<TextArea> area;
    std::shared_ptr<Slider> slider;
    std::shared_ptr<PopupMenu> popup;
    std::shared_ptr<PushButton> button;

protected:
    void CreateControls() override {
        field = add<TextField>("SearchBox", 0, 0, 200, 22);
        area = add<TextArea>("notes", 0, 30, 200, 100);
        slider = add<Slider>("slider", 0, 140, 60, 20);
        popup = add<PopupMenu>("PopupMenu1", 0, 170, 120, 20);
        button = add<PushButton>("ok", 0, 200, 80, 24);
    }
};
} // namespace

TEST(Controls, TextFieldKeysAndText) {
    std::unique_ptr<FormWindow> w;
    Window::create(w);
    TextField& f = *w->field;
    std::vector<std::string> downs, ups;
    f.KeyDown = [&](const std::string& k) {
        downs.push_back(k);
        // Returning true consumes the key, so the field never receives it.
        return k == "x"; // taken: never reaches the text
    };
    f.KeyUp = [&](const std::string& k) { ups.push_back(k); };
    // Typing "axb" then Backspace leaves "a": "a" goes in, "x" is taken by KeyDown, "b" is
    // appended to make "ab", and Backspace removes the "b".
    QTest::keyClicks(f.widget(), "axb");
    QTest::keyClick(f.widget(), Qt::Key_Backspace);
    EXPECT_EQ(f.Text(), "a");
    // Every key reaches KeyDown, including the taken "x", and Backspace arrives as a one-character
    // string holding byte 8.
    EXPECT_EQ(downs, (std::vector<std::string>{"a", "x", "b", std::string(1, char(8))}));
    EXPECT_EQ(ups.back(), std::string(1, char(8)));
    int changes = 0;
    // The handler is attached only after the typing, so the single change counted comes from
    // setText alone.
    f.TextChange = [&] { ++changes; };
    f.setText("Search...");
    EXPECT_EQ(f.Text(), "Search...");
    EXPECT_EQ(changes, 1);
}

// Every kind of line end shows as a break; Text gives them back as LF.
TEST(Controls, TextAreaLineEnds) {
    std::unique_ptr<FormWindow> w;
    Window::create(w);
    // Each pair is an input and the Text expected back: CRLF and a lone CR both become LF, a
    // trailing CR becomes a trailing LF, and empty text and UTF-8 with blank lines pass through
    // unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {{"one\ntwo", "one\ntwo"},
                                                                    {"one\r\ntwo", "one\ntwo"},
                                                                    {"one\rtwo\r", "one\ntwo\n"},
                                                                    {"", ""},
                                                                    {"é\n\n", "é\n\n"}};
    for (const auto& [in, out] : cases) {
        w->area->setText(in);
        EXPECT_EQ(w->area->Text(), out) << in;
    }
}

TEST(Controls, SliderPopupAndButton) {
    std::unique_ptr<FormWindow> w;
    Window::create(w);
    Slider& s = *w->slider;
    s.setMinimum(0);
    s.setMaximum(3);
    int moves = 0;
    s.ValueChanged = [&] { ++moves; };
    s.setValue(1);
    // With a maximum of 3, the value 9 is clamped to 3; both calls move the value, so ValueChanged
    // fires twice.
    s.setValue(9);
    EXPECT_EQ(s.Value(), 3) << "clamped";
    EXPECT_EQ(moves, 2);

    PopupMenu& p = *w->popup;
    std::vector<std::string> chosen;
    p.Change = [&] { chosen.push_back(p.Text()); };
    p.AddRow("English");
    p.AddRow("Español");
    // With rows added but nothing chosen, the index is -1.
    EXPECT_EQ(p.ListIndex(), -1);
    p.setListIndex(1);
    // Change fires on each setListIndex, even when it repeats the current row; index 5 is past the
    // two rows and still fires, with empty Text.
    p.setListIndex(1);
    p.setListIndex(5);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Español", "Español", ""}));

    int pushes = 0;
    w->button->Action = [&] { ++pushes; };
    w->button->Push();
    // A disabled button ignores Push, so only the first push reaches Action.
    w->button->setEnabled(false);
    w->button->Push();
    EXPECT_EQ(pushes, 1);
}
