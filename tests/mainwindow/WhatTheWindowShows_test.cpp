// What the main window puts on the screen, read from its pixels: the faded background wherever no
// control covers it, each icon button's band of that background behind its picture, and in Spanish
// the Spanish pictures of the buttons. The pictures are read from the bundle's files, apart from the
// program's own picture lookup.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "core/Pictures.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"

using namespace mainwindow_test;

namespace {

// The window's content as the user sees it, without the menu bar above it.
QImage shownContent(Window1& w) {
    const QImage all = w.widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    return all.copy(0, all.height() - w.Height(), w.Width(), w.Height());
}

// The same colour to within rounding.
bool near(QRgb shown, uint32_t expected) {
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    for (int shift : {0, 8, 16}) {
        if (std::abs(channel(shown, shift) - channel(expected, shift)) > 2)
            return false;
    }
    return true;
}

PicturePtr bundlePicture(const std::string& name) {
    return Picture::Open(FolderItem(std::string(CONCHIVA_BUNDLE_DIR) + "/Resources/" + name + ".png"));
}

bool transparent(uint32_t argb) { return (argb >> 24) == 0; }

// The faded background as the window draws it: stretched over the whole window.
PicturePtr backgroundOf(const Window1& w, const Picture& fade) {
    auto p = Picture::New(w.Width(), w.Height());
    p->graphics().DrawPicture(fade, 0, 0, w.Width(), w.Height(), 0, 0, fade.Width(), fade.Height());
    return p;
}

// A button as it should look with `picture`: the band of the window's background behind it, the
// picture over that.
PicturePtr buttonWith(const Control& c, const Picture& background, const Picture& picture) {
    auto p = Picture::New(c.Width(), c.Height());
    p->graphics().DrawPicture(background, 0, 0, c.Width(), c.Height(), c.Left(), c.Top(), c.Width(), c.Height());
    p->graphics().DrawPicture(picture, 0, 0);
    return p;
}

struct Count {
    int same = 0, all = 0;
};

} // namespace

// The background is the faded picture stretched over the whole window. Every pixel that no control
// covers shows it, and so does every pixel of an icon button that its picture leaves clear: the
// button draws the band of the window's background that lies behind it, not another one.
TEST_F(MainWindowTest, TheFadedBackgroundShowsEverywhereNothingIsDrawnOverIt) {
    const PicturePtr fade = bundlePicture("BkgFade");
    ASSERT_TRUE(fade);
    // A fade: the top and the bottom differ, so a band from elsewhere shows.
    ASSERT_FALSE(near(fade->pixel(0, 0), fade->pixel(0, fade->Height() - 1)));
    const int row = firstViewRow([](ListItem& i) { return i.HasAntRight() && i.HasPostRight(); });
    ASSERT_GE(row, 0);
    selectRow(row);

    const QImage content = shownContent(*w);
    const PicturePtr expected = backgroundOf(*w, *fade);

    Count open, behindIcons;
    std::vector<std::string> wrong;
    for (int y = 0; y < w->Height(); ++y)
        for (int x = 0; x < w->Width(); ++x) {
            Count* count = &open;
            bool covered = false;
            for (const auto& c : w->controls()) {
                if (!c->Visible() || x < c->Left() || y < c->Top() || x >= c->Left() + c->Width() ||
                    y >= c->Top() + c->Height())
                    continue;
                const auto* icon = dynamic_cast<const myIconCanvas*>(c.get());
                const int ix = x - c->Left(), iy = y - c->Top();
                if (icon && icon->currImage &&
                    (ix >= icon->currImage->Width() || iy >= icon->currImage->Height() ||
                     transparent(icon->currImage->pixel(ix, iy))))
                    count = &behindIcons;
                else
                    covered = true;
            }
            if (covered)
                continue;
            ++count->all;
            if (near(content.pixel(x, y), expected->pixel(x, y))) {
                ++count->same;
            } else if (wrong.size() < 5) {
                wrong.push_back(std::to_string(x) + "," + std::to_string(y));
            }
        }
    EXPECT_GT(open.all, 20000) << "the window shows its background between the controls";
    EXPECT_GT(behindIcons.all, 5000) << "the buttons' pictures leave their background clear around them";
    EXPECT_EQ(open.same, open.all) << "between the controls, first at " << (wrong.empty() ? "" : wrong.front());
    EXPECT_EQ(behindIcons.same, behindIcons.all)
        << "behind the icon buttons, first at " << (wrong.empty() ? "" : wrong.front());
}

// In Spanish every button under the picture shows its Spanish picture, in each of its states: the
// overlay button shown and hidden, the side button on either side, and under the pointer.
TEST_F(MainWindowTest, InSpanishTheButtonsShowTheirSpanishPictures) {
    App::get().currLang = Strings::kSpanish;
    w->setup(true);
    const int row = firstViewRow([](ListItem& i) { return i.HasAntRight() && i.HasPostRight(); });
    ASSERT_GE(row, 0);
    selectRow(row);
    ASSERT_TRUE(w->AntPostIcon->Visible());
    const PicturePtr fade = bundlePicture("BkgFade");
    ASSERT_TRUE(fade);
    const PicturePtr background = backgroundOf(*w, *fade);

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
        const PicturePtr spanish = bundlePicture(c.picture + "_es");
        const PicturePtr english = bundlePicture(c.picture);
        ASSERT_TRUE(spanish && english);
        const PicturePtr es = buttonWith(*c.button, *background, *spanish);
        const PicturePtr en = buttonWith(*c.button, *background, *english);
        const QImage content = shownContent(*w);
        Count shown, telling;
        for (int y = 0; y < c.button->Height(); ++y)
            for (int x = 0; x < c.button->Width(); ++x) {
                const bool same = near(content.pixel(c.button->Left() + x, c.button->Top() + y), es->pixel(x, y));
                ++shown.all;
                shown.same += same ? 1 : 0;
                if (!near(en->pixel(x, y), es->pixel(x, y))) {
                    ++telling.all;
                    telling.same += same ? 1 : 0;
                }
            }
        ASSERT_GT(telling.all, 10) << "the pictures of the two languages differ";
        EXPECT_EQ(telling.same, telling.all) << "where the languages differ, the Spanish picture shows";
        EXPECT_EQ(shown.same, shown.all) << "the button shows its Spanish picture over its band of the background";
    }
    w->AntPostIcon->Event_MouseExit();
}
