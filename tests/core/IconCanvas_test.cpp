/*
 * Tests an icon button that shows one of four pictures by state, swaps picture and cursor on
 * hover, and draws behind itself the band of its host window's background, and a text link whose
 * cursor changes on hover. HostWindow takes the part of the main window: it places the button and
 * the link and answers the button's questions about the background's height and offset. The
 * fixture creates the window, gives the button a 4×4 picture of one colour per state, connects it
 * to the window and shows state 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/myIconCanvas.h"
#include "core/myIconCanvasInterface.h"
#include "core/mousyText.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/Window.h"

namespace {
// Opaque ARGB colours, so pixels compare exactly after drawing.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

PicturePtr filled(int w, int h, uint32_t argb) {
    auto p = Picture::New(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->setPixel(x, y, argb);
    return p;
}

// A host window as the main window is one: its background drawn at its height from its top.
class HostWindow : public Window, public myIconCanvasInterface {
public:
    std::shared_ptr<myIconCanvas> button;
    std::shared_ptr<mousyText> link;
    int32_t getBGHeight() override { return Height(); }
    // The background starts at the window's top, so a control at top 607 draws it shifted up by
    // 607.
    int32_t getBGTopOffset(int32_t top) override { return 0 - top; }

protected:
    void Layout() override {
        setWidth(300);
        setHeight(689);
    }
    void CreateControls() override {
        button = add<myIconCanvas>("PrintIcon", 10, 607, 40, 20);
        link = add<mousyText>("WebsiteLink", 10, 10, 100, 20);
    }
};

class IconCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        Window::create(host);
        b = host->button.get();
        b->icon = filled(4, 4, kRed);
        b->overIcon = filled(4, 4, kGreen);
        b->onIcon = filled(4, 4, kBlue);
        b->disabledIcon = filled(4, 4, kWhite);
        b->parentWindowInterface = host.get();
        b->showIcon(1);
    }
    std::unique_ptr<HostWindow> host;
    myIconCanvas* b = nullptr;
};
} // namespace

// States 1 to 4 pick icon, overIcon, onIcon and disabledIcon; 0, 5 and -1 fall back to the plain
// icon.
TEST_F(IconCanvas, ShowIconPicksThePictureOfTheState) {
    const std::vector<std::pair<int, PicturePtr>> cases = {{1, b->icon},         {2, b->overIcon}, {3, b->onIcon},
                                                           {4, b->disabledIcon}, {0, b->icon},     {5, b->icon},
                                                           {-1, b->icon}};
    for (const auto& [state, expected] : cases) {
        b->showIcon(state);
        EXPECT_EQ(b->currImage, expected) << state;
    }
}

// Hover shows overIcon only when enabled and not locked; the finger cursor shows whenever enabled.
// Leaving restores the icon and the standard cursor in every case.
TEST_F(IconCanvas, HoverSwapsPictureAndCursorUnlessLockedOrDisabled) {
    struct Case {
        bool enabled, locked;
        PicturePtr overPicture;
        MouseCursor overCursor;
    };
    const std::vector<Case> cases = {
        {true, false, b->overIcon, MouseCursor::FingerPointer},
        {true, true, b->icon, MouseCursor::FingerPointer},
        {false, false, b->icon, MouseCursor::Standard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + std::to_string(c.locked));
        b->setEnabled(c.enabled);
        b->lockIcon = c.locked;
        b->showIcon(1);
        b->setMouseCursor(MouseCursor::Standard);
        b->Event_MouseEnter();
        EXPECT_EQ(b->currImage, c.overPicture);
        EXPECT_EQ(b->Cursor(), c.overCursor);
        b->Event_MouseExit();
        EXPECT_EQ(b->currImage, b->icon);
        EXPECT_EQ(b->Cursor(), MouseCursor::Standard);
    }
}

// The button sits at top 607 in a window 689 high, so the offset is 0 - 607 = -607 and the height
// 689; pixel (20, 1) is background row 608 and (39, 19) row 626, both in the green band.
TEST_F(IconCanvas, DrawsTheBandOfTheWindowBackgroundBehindIt) {
    // Background rows 0..606 blue, 607..626 green (the band behind the button), the rest blue.
    auto bg = filled(40, 689, kBlue);
    for (int y = 607; y < 627; ++y)
        for (int x = 0; x < 40; ++x)
            bg->setPixel(x, y, kGreen);
    b->bgImage = bg;
    b->icon = filled(4, 4, kRed);
    b->showIcon(1);

    auto target = Picture::New(40, 20);
    b->draw(target->graphics());

    EXPECT_EQ(b->bgImageTopOffset, -607);
    EXPECT_EQ(b->bgImageHeight, 689);
    EXPECT_EQ(target->pixel(2, 2), kRed); // the icon at its natural size
    EXPECT_EQ(target->pixel(20, 1), kGreen);
    EXPECT_EQ(target->pixel(39, 19), kGreen);
}

// Without a background picture the colour fills the area outside the 4×4 icon, which still draws
// in red.
TEST_F(IconCanvas, WithoutBackgroundPictureFillsWithTheColour) {
    b->bgImage = nullptr;
    b->bgColor = Color(0, 0, 255);
    auto target = Picture::New(40, 20);
    b->draw(target->graphics());
    EXPECT_EQ(target->pixel(30, 10), kBlue);
    EXPECT_EQ(target->pixel(1, 1), kRed);
}

// The link's cursor follows hover whether it is enabled or not.
TEST_F(IconCanvas, HoverLabelChangesItsCursorEvenWhenDisabled) {
    mousyText* link = host->link.get();
    for (bool enabled : {true, false}) {
        link->setEnabled(enabled);
        link->Event_MouseEnter();
        EXPECT_EQ(link->Cursor(), MouseCursor::FingerPointer);
        link->Event_MouseExit();
        EXPECT_EQ(link->Cursor(), MouseCursor::Standard);
    }
}
