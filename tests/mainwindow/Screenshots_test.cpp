// Pictures of the main window for review, written under the build folder's "screenshots": a chart,
// a protocol and a point, with and without the overlay, and a search, in both languages. They check only that the
// window draws at its size with the buttons of the entry; a person looks at them.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "MainWindowFixture.h"
#include "platform/PopupMenu.h"

using namespace mainwindow_test;

namespace {
void shoot(Window1& w, const std::string& name) { EXPECT_EQ(screenshot(w, name).width(), w.Width()) << name; }
} // namespace

TEST_F(MainWindowTest, ScreenshotsOfAChartAProtocolAndAPoint) {
    for (const std::string& lang : {std::string(Strings::kEnglish), std::string(Strings::kSpanish)}) {
        useLanguage(lang);
        const std::string suffix = lang == Strings::kEnglish ? "en" : "es";
        shoot(*w, "information-" + suffix);
        const int chart = firstRow("Charts", [](ListItem& i) { return i.HasAntRight(); });
        const int protocol = firstRow("Protocols", [](ListItem& i) { return i.HasAntRight() && i.HasPostRight(); });
        const int point = firstRow("Points", [](ListItem&) { return true; });
        ASSERT_GE(chart, 0);
        ASSERT_GE(protocol, 0);
        ASSERT_GE(point, 0);
        selectRow(chart);
        shoot(*w, "chart-" + suffix);
        const int back = firstRow("Charts", [](ListItem& i) { return !i.HasAntRight() && i.HasPostLeft(); });
        ASSERT_GE(back, 0);
        selectRow(back);
        shoot(*w, "chart-posterior-" + suffix);
        selectRow(protocol);
        EXPECT_TRUE(w->AntPostIcon->Visible());
        shoot(*w, "protocol-" + suffix);
        const int before = w->webViewer->loadsFinished();
        w->freqZoneIcon->Event_MouseDown(5, 5);
        waitForPage(before);
        EXPECT_TRUE(w->freqZoneNextIcon->Visible());
        shoot(*w, "protocol-overlay-" + suffix);
        selectRow(point);
        shoot(*w, "point-overlay-" + suffix);
        w->freqZoneIcon->Event_MouseDown(5, 5);
        // A search leaves no row selected: Notes and Print show their grey pictures.
        w->SearchBox_GotFocus(*w->SearchBox);
        w->SearchBox->setText("ea");
        w->SearchBox_KeyUp(*w->SearchBox, "a");
        EXPECT_EQ(w->namesListbox->ListIndex(), -1);
        shoot(*w, "search-" + suffix);
        w->ClearSearchIcon->Event_MouseDown(3, 3);
    }
}
