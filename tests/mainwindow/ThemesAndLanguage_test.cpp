// The main window on a desktop unlike the one it was laid out on: a dark palette, a larger desktop
// font, and the Spanish interface. Pictures for review go under the build folder's "screenshots".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "platform/Graphics.h"
#include "platform/GraphicsImpl.h"
#include "platform/Label.h"
#include "platform/Picture.h"
#include "platform/PopupMenu.h"

using namespace mainwindow_test;

namespace {
void shoot(Window1& w, const std::string& name) {
    Runtime::processEventsUntil([] { return false; }, 300);
    QDir().mkpath(CONCHIVA_SCREENSHOT_DIR);
    w.widget()->grab().toImage().save(
        QString::fromStdString(std::string(CONCHIVA_SCREENSHOT_DIR) + "/main-" + name + ".png"));
}

// The darkest grey in a widget's picture: text drawn in black shows as (nearly) 0.
int darkestIn(const QImage& image, QRect area) {
    area = area.intersected(image.rect());
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(40, 40, 40));
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    p.setColor(QPalette::Base, QColor(25, 25, 25));
    p.setColor(QPalette::Text, QColor(235, 235, 235));
    p.setColor(QPalette::Button, QColor(50, 50, 50));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    p.setColor(QPalette::Highlight, QColor(40, 90, 160));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return p;
}

std::vector<std::string> menuTexts(Window1& w) {
    std::vector<std::string> texts;
    auto* bar = w.widget()->findChild<QMenuBar*>();
    if (!bar)
        return texts;
    for (QAction* menu : bar->actions()) {
        texts.push_back(menu->text().toStdString());
        if (menu->menu())
            for (QAction* item : menu->menu()->actions())
                if (!item->isSeparator())
                    texts.push_back(item->text().toStdString());
    }
    return texts;
}
} // namespace

// The rows keep their pale tints under a dark desktop, so their text stays black; the labels on the
// window's own background picture are black too.
TEST_F(MainWindowTest, RowsAndLabelsStayReadableUnderADarkPalette) {
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(darkPalette());
    const int chart = firstRow("Charts", [](ListItem&) { return true; });
    selectRow(chart);
    Listbox& list = *w->namesListbox;
    const QImage rows = pictureImage(*list.grab());
    // Row 1 is the plain "Charts" header, row 2 the first chart; the selected row keeps the
    // desktop's highlight pair.
    for (int row : {1, chart + 1}) {
        ASSERT_NE(row, list.ListIndex());
        EXPECT_LT(darkestIn(rows, QRect(0, row * 20, 120, 20)), 60) << "row " << row << " is not drawn in black";
    }
    for (Label* label :
         {w->ListItemsCountText.get(), w->focusedLabel.get(), w->broadLabel.get(), w->LanguageSelectorLabel.get()}) {
        const QImage shot = label->widget()->grab().toImage();
        EXPECT_LT(darkestIn(shot, shot.rect()), 60) << label->Name();
    }
    shoot(*w, "dark-palette");
    QApplication::setPalette(saved);
}

// The desktop's font at 10, 12 and 14 points: "Select Language:" (and its Spanish text) is shown
// whole, the label growing to the left of the language menu it names.
TEST_F(MainWindowTest, TheLanguageLabelShowsItsWholeTextInALargerDesktopFont) {
    const QFont saved = QApplication::font();
    Label& label = *w->LanguageSelectorLabel;
    const int rightEdge = label.Left() + label.Width();
    for (int points : {10, 12, 14}) {
        QFont font = saved;
        font.setPointSize(points);
        QApplication::setFont(font);
        for (const std::string& language : {std::string(Strings::kEnglish), std::string(Strings::kSpanish)}) {
            App::get().currLang = language;
            w->TranslateUI();
            const QFontMetricsF metrics(label.widget()->font());
            const QString text = QString::fromStdString(label.Text());
            EXPECT_LE(metrics.horizontalAdvance(text), label.Width() - 2) << points << " pt, " << label.Text();
            EXPECT_LE(metrics.height(), label.Height()) << points << " pt";
            EXPECT_EQ(label.Left() + label.Width(), rightEdge) << points << " pt";
            EXPECT_LT(label.Left() + label.Width(), w->PopupMenu1->Left());
            if (points == 12 && language == Strings::kEnglish)
                shoot(*w, "desktop-font-12pt");
        }
    }
    App::get().currLang = Strings::kEnglish;
    QApplication::setFont(saved);
    w->TranslateUI();
}

// The group headers and the File menu follow the interface language; the stored item types and
// names the program looks entries up by stay English.
TEST_F(MainWindowTest, GroupHeadersAndTheFileMenuAreInTheCurrentLanguage) {
    struct Language {
        int popupRow;
        std::vector<std::string> headers;
        std::vector<std::string> menu;
    };
    const std::vector<Language> languages = {
        {1,
         {"Informaci\xC3\xB3n", "Mapas", "Protocolos", "Puntos"},
         {"&Archivo", "Acerca de Conchiva PC", "Buscar actualizaciones", "Imprimir", "&Salir"}},
        {0,
         {"Information", "Charts", "Protocols", "Points"},
         {"&File", "About Conchiva PC", "Check For Updates", "Print", "&Quit"}},
    };
    for (const Language& language : languages) {
        const int before = w->webViewer->loadsFinished();
        w->PopupMenu1->setListIndex(language.popupRow);
        waitForPage(before);
        std::vector<std::string> headers;
        for (int row = 0; row < w->namesListbox->ListCount(); ++row) {
            auto item = w->itemOfRow(row);
            if (item->ItemType == "Header") {
                headers.push_back(w->namesListbox->Cell(row, 0));
                EXPECT_TRUE(item->Name == "Information" || item->Name == "Charts" || item->Name == "Protocols" ||
                            item->Name == "Points")
                    << item->Name;
            }
        }
        EXPECT_EQ(headers, language.headers);
        EXPECT_EQ(menuTexts(*w), language.menu);
    }
}
