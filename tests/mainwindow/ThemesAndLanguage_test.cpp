// The main window on a desktop unlike the one it was laid out on: a dark palette, a larger desktop
// font, and the Spanish interface. Pictures for review go under the build folder's "screenshots".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMenuBar>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QPalette>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "common/DesktopLook.h"
#include "platform/GraphicsImpl.h"
#include "platform/Label.h"
#include "platform/Picture.h"
#include "platform/PopupMenu.h"
#include "platform/Printing.h"

using namespace mainwindow_test;
using desktop_look::darkPalette;
using desktop_look::rightClickMenu;
using desktop_look::shownText;

namespace {
// The darkest grey in a widget's picture: text drawn in black shows as (nearly) 0.
int darkestIn(const QImage& image, QRect area) {
    area = area.intersected(image.rect());
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}


// How many rows of `area` hold a dark pixel: the height of the text drawn there, frames and
// backgrounds being lighter.
int darkRows(const QImage& image, QRect area) {
    area = area.intersected(image.rect());
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool dark = false;
        for (int x = area.left(); x <= area.right() && !dark; ++x)
            dark = qGray(image.pixel(x, y)) < 110;
        rows += dark ? 1 : 0;
    }
    return rows;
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
    screenshot(*w, "dark-palette");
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
                screenshot(*w, "desktop-font-12pt");
        }
    }
    App::get().currLang = Strings::kEnglish;
    QApplication::setFont(saved);
    w->TranslateUI();
}

// The desktop's font at 10, 12 and 14 points, in both languages: the search box and the language
// menu grow to show their text whole (an accent above, a "g" below), and the window is laid out
// around them: nothing under the search box is covered, and the menu stays above the picture.
TEST_F(MainWindowTest, TheSearchBoxAndTheLanguageMenuShowTheirTextWholeInALargerDesktopFont) {
    const QFont saved = QApplication::font();
    TextField& search = *w->SearchBox;
    PopupMenu& menu = *w->PopupMenu1;
    const QString typed = QStringLiteral("\u00C1g gy");
    for (int points : {10, 12, 14}) {
        QFont font = saved;
        font.setPointSize(points);
        QApplication::setFont(font);
        for (int row : {1, 0}) {
            SCOPED_TRACE(std::to_string(points) + " pt, language row " + std::to_string(row));
            const int before = w->webViewer->loadsFinished();
            menu.setListIndex(row);
            waitForPage(before);
            w->SearchBox_GotFocus(search);
            search.setText(typed.toStdString());
            Runtime::processEventsUntil([] { return false; }, 50);

            const QImage field = search.widget()->grab().toImage();
            const int needed = QFontMetrics(search.widget()->font()).tightBoundingRect(typed).height();
            EXPECT_GE(darkRows(field, field.rect().adjusted(3, 2, -3, -2)), needed - 2)
                << "the typed text is cut: the field is " << search.Height() << " high";
            const QImage shown = menu.widget()->grab().toImage();
            const QString choice = QString::fromStdString(menu.Text());
            const int menuNeeded = QFontMetrics(menu.widget()->font()).tightBoundingRect(choice).height();
            EXPECT_GE(darkRows(shown, QRect(3, 2, shown.width() * 3 / 5, shown.height() - 4)), menuNeeded - 2)
                << menu.Text() << " is cut: the menu is " << menu.Height() << " high";

            const int searchBottom = search.Top() + search.Height();
            for (Control* below :
                 {static_cast<Control*>(w->focusedLabel.get()), static_cast<Control*>(w->broadLabel.get()),
                  static_cast<Control*>(w->broadFocusedSlider.get()),
                  static_cast<Control*>(w->ListItemsCountText.get())}) {
                EXPECT_LE(searchBottom, below->Top()) << below->Name();
                EXPECT_LE(below->Top() + below->Height(), w->namesListbox->Top()) << below->Name();
            }
            EXPECT_GE(menu.Top(), 0);
            EXPECT_LE(menu.Top() + menu.Height(), w->webViewer->Top());
            EXPECT_LE(w->LanguageSelectorLabel->Top() + w->LanguageSelectorLabel->Height(), w->Canvas1->Top());
            search.setText("");
            w->SearchBox_LostFocus(search);
        }
        if (points == 14)
            screenshot(*w, "desktop-font-14pt");
    }
    QApplication::setFont(saved);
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

// In a Spanish session the toolkit's own texts are Spanish too (the print dialog, the search box's
// menu), and so is the description pane's menu, which the program words itself; switching back
// brings English back. A printout is named as the list shows the entry, and the print dialog
// proposes its file name from that.
TEST_F(MainWindowTest, TheToolkitsOwnTextsFollowTheLanguage) {
    struct Language {
        int popupRow;
        std::vector<std::string> searchMenu;
        std::vector<std::string> paneMenu;
        std::vector<std::string> printButtons;
        std::string toFile;
        std::string jobName;
    };
    const std::vector<Language> languages = {
        {1,
         {"Deshacer", "Rehacer", "Cortar", "Copiar", "Pegar", "Borrar", "Seleccionar todo"},
         {"Copiar", "Seleccionar todo"},
         {"Imprimir", "Cancelar"},
         "Imprimir a archivo (PDF)",
         "Informaci\xC3\xB3n"},
        {0,
         {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"},
         {"Copy", "Select all"},
         {"Print", "Cancel"},
         "Print to File (PDF)",
         "Information"},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.jobName);
        const int before = w->webViewer->loadsFinished();
        w->PopupMenu1->setListIndex(language.popupRow);
        waitForPage(before);
        ASSERT_EQ(w->itemOfRow(w->namesListbox->ListIndex())->Name, "Information");

        EXPECT_EQ(rightClickMenu(w->SearchBox->widget(), false), language.searchMenu);
        QWidget* view = w->webViewer->widget();
        QWidget* surface = nullptr;
        ASSERT_TRUE(Runtime::processEventsUntil([&] { return (surface = view->focusProxy()) != nullptr; }, 30000));
        EXPECT_EQ(rightClickMenu(surface), language.paneMenu);

        // The real print dialog, read while it shows and then cancelled.
        std::vector<std::string> buttons;
        std::string printers;
        bool seen = false;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->inherits("QPrintDialog") || seen)
                return;
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->isVisible())
                    buttons.push_back(shownText(button->text()));
            if (auto* field = dialog->findChild<QComboBox*>("printers"))
                printers = field->itemText(field->count() - 1).toStdString();
            seen = true;
            dialog->reject();
        });
        reader.start(10);
        w->DoPrinting();
        ASSERT_TRUE(seen);
        for (const std::string& button : language.printButtons)
            EXPECT_NE(std::find(buttons.begin(), buttons.end(), button), buttons.end())
                << button << " is not among the print dialog's buttons";
        EXPECT_EQ(printers, language.toFile);

        // The job's name, from which the dialog makes the file name it proposes: the name the list shows.
        TempDir dir;
        Printing::setPrintToPDF(dir.file("information.pdf"));
        w->DoPrinting();
        const std::string said = pdfInfo(dir.file("information.pdf"));
        EXPECT_NE(said.find("Title:           " + language.jobName + "\n"), std::string::npos) << said;
    }
}
