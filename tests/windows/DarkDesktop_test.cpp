// The secondary windows on a dark desktop: every text keeps a contrast of at least 4.5:1 with what
// lies behind it, measured on the drawn windows, and the About box's links keep a link colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "WindowsTestSupport.h"
#include "common/DesktopLook.h"
#include "common/TestSupport.h"
#include "core/mousyText.h"
#include "online/UpdateCheck.h"
#include "platform/Application.h"
#include "platform/BevelButton.h"
#include "platform/Label.h"
#include "platform/PushButton.h"
#include "platform/TextArea.h"
#include "windows/AboutBox.h"
#include "windows/LicenseAgreement.h"
#include "windows/NotesEditWindow.h"

using namespace windows_test;

namespace {

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text as drawn in `area` of a window's picture: its background is the area's commonest colour,
// its colour the pixel that stands out most from that (the inside of a letter).
struct DrawnText {
    QRgb background = 0;
    QRgb text = 0;
    double ratio() const { return contrast(text, background); }
};
DrawnText drawnText(const QImage& image, QRect area) {
    area = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    DrawnText drawn;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            drawn.background = it.key();
        }
    double best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double r = contrast(it.key(), drawn.background); r > best) {
            best = r;
            drawn.text = it.key();
        }
    return drawn;
}

// Every control of the window that shows a text, with its text's contrast as drawn.
void expectReadable(Window& w, const std::string& name) {
    SCOPED_TRACE(name);
    w.Show();
    // For review beside the other windows' pictures.
    const QImage shot = grabAsIs(w, "dark-" + name, 200);
    int texts = 0;
    for (const auto& control : w.controls()) {
        std::string text;
        if (auto* label = dynamic_cast<Label*>(control.get()))
            text = label->Text();
        else if (auto* button = dynamic_cast<ButtonControl*>(control.get()))
            text = button->Caption();
        else if (auto* area = dynamic_cast<TextArea*>(control.get()))
            text = area->Text();
        if (text.empty() || !control->Visible())
            continue;
        ++texts;
        const QWidget* widget = control->widget();
        const QRect area(widget->mapTo(w.widget(), QPoint(0, 0)), widget->size());
        const DrawnText drawn = drawnText(shot, area);
        EXPECT_GE(drawn.ratio(), 4.5) << control->Name() << " \"" << text << "\": text " << std::hex << drawn.text
                                      << " on " << drawn.background;
    }
    EXPECT_GT(texts, 0);
    w.Hide();
}
} // namespace

TEST(DarkDesktop, EveryTextOfTheSecondaryWindowsKeepsItsContrast) {
    loadSmallLangTables();
    MainWindowColourScope link;
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(desktop_look::darkPalette());

    std::unique_ptr<AboutBox> about;
    AboutBox& box = Window::create(about);
    box.TranslateUI();
    expectReadable(box, "about");
    // The links keep a link's colour: blue stands out in them.
    box.Show();
    Runtime::processEventsUntil([] { return false; }, 200);
    const QImage shot = box.widget()->grab().toImage();
    for (const mousyText* linkText : {box.StaticText1.get(), box.StaticText2.get(), box.StaticText3.get()}) {
        const QWidget* widget = linkText->widget();
        const QRgb c = drawnText(shot, QRect(widget->mapTo(box.widget(), QPoint(0, 0)), widget->size())).text;
        EXPECT_GT(qBlue(c), std::max(qRed(c), qGreen(c)) + 60) << linkText->Name() << " is drawn in " << std::hex << c;
    }
    box.Hide();

    std::unique_ptr<LicenseAgreement> licence;
    LicenseAgreement& l = Window::create(licence);
    l.TranslateUI();
    expectReadable(l, "licence");

    std::unique_ptr<NotesEditWindow> notes;
    NotesEditWindow& n = Window::create(notes);
    n.TranslateUI();
    n.NotesTextArea->setText("Needle Shen Men first.");
    expectReadable(n, "notes");

    // The update window with a failed check: its message and the explanation under it.
    UpdateCheck& update = UpdateCheck::instance();
    update.showFailure();
    update.statusLabel->setText("The update check failed.");
    update.subStatusLabel->setText("No usable answer came from the update service.");
    expectReadable(update, "update-failed");
    update.button2->Push();

    QApplication::setPalette(saved);
}
