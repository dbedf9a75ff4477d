// What the main window puts on the screen, read from its pixels: the faded background wherever no
// control covers it, each icon button's band of that background behind its picture, and in Spanish
// the Spanish pictures of the buttons. The pictures are read from the bundle's files, apart from the
// program's own picture lookup.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "common/ShownPixels.h"
#include "core/Pictures.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"

using namespace mainwindow_test;

namespace {

// A button as it should look with `picture`: the band of the window's background behind it, the
// picture over that.
PicturePtr buttonWith(const Control& c, const Picture& background, const Picture& picture) {
    auto p = Picture::New(c.Width(), c.Height());
    p->graphics().DrawPicture(background, 0, 0, c.Width(), c.Height(), c.Left(), c.Top(), c.Width(), c.Height());
    p->graphics().DrawPicture(picture, 0, 0);
    return p;
}

} // namespace

// The background is the faded picture stretched over the whole window. Every pixel that no control
// covers shows it, and so does every pixel of an icon button that its picture leaves clear: the
// button draws the band of the window's background that lies behind it, not another one.
TEST_F(MainWindowTest, TheFadedBackgroundShowsEverywhereNothingIsDrawnOverIt) {
    const PicturePtr fade = shown::bundlePicture("BkgFade");
    ASSERT_TRUE(fade);
    // A fade: the top and the bottom differ, so a band from elsewhere shows.
    ASSERT_FALSE(shown::near(fade->pixel(0, 0), fade->pixel(0, fade->Height() - 1)));
    const int row = firstViewRow([](ListItem& i) { return i.HasAntRight() && i.HasPostRight(); });
    ASSERT_GE(row, 0);
    selectRow(row);

    const auto n = shown::compareBackground(*w, shown::content(*w), *shown::stretched(*fade, w->Width(), w->Height()));
    EXPECT_GT(n.open.all, 20000) << "the window shows its background between the controls";
    EXPECT_GT(n.behindIcons.all, 5000) << "the buttons' pictures leave their background clear around them";
    EXPECT_EQ(n.open.same, n.open.all) << "between the controls, first at " << n.open.firstWrong;
    EXPECT_EQ(n.behindIcons.same, n.behindIcons.all)
        << "behind the icon buttons, first at " << n.behindIcons.firstWrong;
}

// In Spanish every button under the picture shows its Spanish picture, in each of its states: the
// overlay button shown and hidden, the side button on either side, and under the pointer.
TEST_F(MainWindowTest, InSpanishTheButtonsShowTheirSpanishPictures) {
    useLanguage(Strings::kSpanish);
    const int row = firstViewRow([](ListItem& i) { return i.HasAntRight() && i.HasPostRight(); });
    ASSERT_GE(row, 0);
    selectRow(row);
    ASSERT_TRUE(w->AntPostIcon->Visible());
    const PicturePtr fade = shown::bundlePicture("BkgFade");
    ASSERT_TRUE(fade);
    const PicturePtr background = shown::stretched(*fade, w->Width(), w->Height());

    auto press = [&](myIconCanvas& button) {
        const int before = w->webViewer->loadsFinished();
        button.Event_MouseDown(5, 5);
        waitForPage(before);
    };
    struct Case {
        const char* state;
        myIconCanvas* button;
        std::string picture; // the English file's name; the Spanish one adds "_es"
        std::function<void()> before = [] {};
    };
    const std::string textPicture = App::get().ShowText ? "show_text_icon" : "hide_text_icon";
    const std::vector<Case> cases = {
        {"overlay button, zones hidden", w->freqZoneIcon.get(), "zones_show"},
        {"side button on the front", w->AntPostIcon.get(), "posterior_icon"},
        {"flip button", w->FlipButton.get(), "flip_image_icon"},
        {"notes button", w->NotesIcon.get(), "notes_icon"},
        {"print button", w->PrintButton.get(), "print_icon"},
        {"text button", w->ShowTextButton.get(), textPicture},
        {"overlay button, zones shown", w->freqZoneIcon.get(), "zones_hide", [&] { press(*w->freqZoneIcon); }},
        {"overlay button under the pointer", w->freqZoneIcon.get(), "zones_hide_over",
         [&] { w->freqZoneIcon->Event_MouseEnter(); }},
        {"side button on the back", w->AntPostIcon.get(), "anterior_icon",
         [&] {
             w->freqZoneIcon->Event_MouseExit();
             press(*w->AntPostIcon);
         }},
        {"side button under the pointer", w->AntPostIcon.get(), "anterior_over",
         [&] { w->AntPostIcon->Event_MouseEnter(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        c.before();
        const PicturePtr spanish = shown::bundlePicture(c.picture + "_es");
        const PicturePtr english = shown::bundlePicture(c.picture);
        ASSERT_TRUE(spanish && english);
        const PicturePtr es = buttonWith(*c.button, *background, *spanish);
        const PicturePtr en = buttonWith(*c.button, *background, *english);
        const QImage content = shown::content(*w);
        shown::Count all, telling;
        for (int y = 0; y < c.button->Height(); ++y)
            for (int x = 0; x < c.button->Width(); ++x) {
                const bool same =
                    shown::near(content.pixel(c.button->Left() + x, c.button->Top() + y), es->pixel(x, y));
                all.add(same, x, y);
                if (!shown::near(en->pixel(x, y), es->pixel(x, y)))
                    telling.add(same, x, y);
            }
        ASSERT_GT(telling.all, 10) << "the pictures of the two languages differ";
        EXPECT_EQ(telling.same, telling.all) << "where the languages differ, the Spanish picture shows";
        EXPECT_EQ(all.same, all.all) << "the button shows its Spanish picture over its band of the background";
    }
    w->AntPostIcon->Event_MouseExit();
}
