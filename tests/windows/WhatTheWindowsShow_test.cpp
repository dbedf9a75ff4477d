// What the About box and the notes editor put on the screen, read from their pixels and compared with
// the bundle's pictures read from their files.
#include <gtest/gtest.h>

#include <memory>

#include "WindowsTestSupport.h"
#include "common/ShownPixels.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "windows/AboutBox.h"
#include "windows/NotesEditWindow.h"

using namespace windows_test;

namespace {
void showAndSettle(Window& w) {
    w.Show();
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return w.Visible(); }, 2000));
}

// Whether a control other than `except` covers the window's point.
bool coveredByAnother(const Window& w, const Control& except, int x, int y) {
    for (const auto& c : w.controls()) {
        if (c.get() != &except && c->Visible() && x >= c->Left() && y >= c->Top() && x < c->Left() + c->Width() &&
            y < c->Top() + c->Height())
            return true;
    }
    return false;
}
} // namespace

// The start picture fills the box's picture area and a black line frames it, wherever the lines
// written over the picture leave it clear.
TEST(WhatTheWindowsShow, TheAboutBoxShowsItsPictureInABlackFrame) {
    loadSmallLangTables();
    std::unique_ptr<AboutBox> slot;
    AboutBox& box = Window::create(slot);
    box.TranslateUI();
    ASSERT_NO_FATAL_FAILURE(showAndSettle(box));
    const PicturePtr picture = shown::bundlePicture("Default");
    ASSERT_TRUE(picture);
    const Canvas& area = *box.Canvas1;
    const PicturePtr expected = shown::stretched(*picture, area.Width(), area.Height());
    const QImage content = shown::content(box);
    constexpr uint32_t kBlack = 0xFF000000;

    shown::Count frame, inside;
    int frameOverDarkPicture = 0;
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) {
            const int wx = area.Left() + x, wy = area.Top() + y;
            if (coveredByAnother(box, area, wx, wy))
                continue;
            if (x == 0 || y == 0 || x == area.Width() - 1 || y == area.Height() - 1) {
                frame.add(shown::near(content.pixel(wx, wy), kBlack), wx, wy);
                frameOverDarkPicture += shown::near(expected->pixel(x, y), kBlack) ? 1 : 0;
            } else {
                inside.add(shown::near(content.pixel(wx, wy), expected->pixel(x, y)), wx, wy);
            }
        }
    EXPECT_GT(frame.all, 1000);
    EXPECT_LT(frameOverDarkPicture, frame.all / 2) << "the picture's own edge is not what makes the frame black";
    EXPECT_EQ(frame.same, frame.all) << "the frame, first wrong at " << frame.firstWrong;
    EXPECT_GT(inside.all, 100000);
    EXPECT_EQ(inside.same, inside.all) << "the picture, first wrong at " << inside.firstWrong;
    box.Hide();
}

// The notes editor stands on the faded background, stretched over the whole window; its Save and
// Cancel buttons show their band of it around their pictures.
TEST(WhatTheWindowsShow, TheNotesEditorShowsTheFadedBackground) {
    loadSmallLangTables();
    MainWindowColourScope link;
    std::unique_ptr<NotesEditWindow> slot;
    NotesEditWindow& editor = Window::create(slot);
    ASSERT_NO_FATAL_FAILURE(showAndSettle(editor));
    const PicturePtr fade = shown::bundlePicture("BkgFade");
    ASSERT_TRUE(fade);
    ASSERT_FALSE(shown::near(fade->pixel(0, 0), fade->pixel(0, fade->Height() - 1)));

    const auto n = shown::compareBackground(editor, shown::content(editor),
                                            *shown::stretched(*fade, editor.Width(), editor.Height()));
    EXPECT_GT(n.open.all, 20000);
    EXPECT_GT(n.behindIcons.all, 1000);
    EXPECT_EQ(n.open.same, n.open.all) << "between the controls, first wrong at " << n.open.firstWrong;
    EXPECT_EQ(n.behindIcons.same, n.behindIcons.all)
        << "behind the buttons, first wrong at " << n.behindIcons.firstWrong;
    editor.Hide();
}
