// Every text of the interface, in both languages, measured with the font its control draws it in
// against the control's fixed size: a text that does not fit is clipped without a word.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "common/TestSupport.h"
#include "mainwindow/Window1.h"
#include "online/UpdateCheck.h"
#include "online/UpdateCheckThread.h"
#include "content/ListItem.h"
#include "core/App.h"
#include "platform/Graphics.h"
#include "platform/Listbox.h"
#include "platform/Picture.h"
#include "platform/BevelButton.h"
#include "platform/Canvas.h"
#include "platform/Label.h"
#include "platform/PopupMenu.h"
#include "platform/PushButton.h"
#include "platform/TextField.h"
#include "windows/AboutBox.h"
#include "windows/LicenseAgreement.h"
#include "windows/MainWindowLink.h"
#include "windows/NotesEditWindow.h"
#include "windows/SplashScreen.h"
#include "windows/VersionText.h"

using namespace windows_test;

namespace {

// Room a control keeps beside its text on each side: a label's frame, a button's bezel, a text
// field's frame and inner margin, a popup menu's edge (its arrow comes on top).
constexpr double kLabelInset = 2;
constexpr double kButtonInset = 8;
constexpr double kFieldInset = 6;
constexpr double kPopupInset = 8;
constexpr double kPopupArrow = 20;

// The families the bundle's fonts provide; a text drawn in any other has fallen back to a stand-in
// whose widths say nothing.
bool isBundledFamily(const QString& family) {
    return family.startsWith(QLatin1String("Liberation")) || family.startsWith(QLatin1String("DejaVu"));
}

struct Shown {
    std::string where; // window and control, for the message
    QWidget* widget;
    std::string text;
    double inset;       // each side
    double extra = 0;   // what else the control draws on its line (a popup's arrow)
    bool wraps = false; // a multi-line label: the wrapped text must fit its height
};

std::string describe(const Shown& s) { return s.where + " \"" + s.text + "\""; }

// Every one-line text a control of the program's windows can show, in the current language: what
// each window's translation puts into its controls, and the texts that other moments put into the
// same controls (the update window's states, the entry count, the version line).
std::vector<Shown> shownTexts() {
    std::vector<Shown> out;
    auto sweep = [&](Window& window, const std::string& name) {
        for (const auto& control : window.controls()) {
            const std::string where = name + "." + control->Name();
            if (auto* label = dynamic_cast<Label*>(control.get())) {
                const bool wraps = static_cast<QLabel*>(label->widget())->wordWrap();
                if (!label->Text().empty())
                    out.push_back({where, label->widget(), label->Text(), kLabelInset, 0, wraps});
            } else if (auto* button = dynamic_cast<PushButton*>(control.get())) {
                out.push_back({where, button->widget(), button->Caption(), kButtonInset});
            } else if (auto* bevel = dynamic_cast<BevelButton*>(control.get())) {
                out.push_back({where, bevel->widget(), bevel->Caption(), kButtonInset});
            } else if (auto* field = dynamic_cast<TextField*>(control.get())) {
                out.push_back({where, field->widget(), field->Text(), kFieldInset});
            } else if (auto* popup = dynamic_cast<PopupMenu*>(control.get())) {
                auto* box = static_cast<QComboBox*>(popup->widget());
                for (int i = 0; i < box->count(); ++i)
                    out.push_back({where, box, box->itemText(i).toStdString(), kPopupInset, kPopupArrow});
            }
        }
    };
    auto also = [&](Control& control, const std::string& name, const std::string& text, double inset,
                    bool wraps = false) {
        out.push_back({name + "." + control.Name(), control.widget(), text, inset, 0, wraps});
    };

    SplashScreen& splash = SplashScreen::instance();
    splash.TranslateUI();
    sweep(splash, "SplashScreen");
    // The version line is set once, at the window's opening, in the language of that moment.
    also(*splash.VersionLabel, "SplashScreen", versionText(), kLabelInset);

    AboutBox& about = AboutBox::instance();
    about.TranslateUI();
    sweep(about, "AboutBox");
    also(*about.VersionLabel, "AboutBox", versionText(), kLabelInset);

    LicenseAgreement& licence = LicenseAgreement::instance();
    licence.TranslateUI();
    sweep(licence, "LicenseAgreement");

    NotesEditWindow& notes = NotesEditWindow::instance();
    notes.TranslateUI();
    sweep(notes, "NotesEditWindow");

    UpdateCheck& update = UpdateCheck::instance();
    update.TranslateUI();
    sweep(update, "UpdateCheck");
    for (const char* key : {"NEW_VERSION_AVAILABLE", "YOU_ARE_USING_THE_LATEST_VERSION_OF_CONCHIVA"})
        also(*update.statusLabel, "UpdateCheck", Strings::translate(key), kLabelInset);
    // The offer, with version numbers as wide as they come.
    also(*update.subStatusLabel, "UpdateCheck", UpdateCheckThread::offerLine("88.88.88", "88.88.88"), kLabelInset,
         true);

    Window1& main = Window1::instance();
    main.TranslateUI();
    sweep(main, "Window1");
    // The content holds fewer than a thousand entries.
    also(*main.ListItemsCountText, "Window1", "888" + Strings::translate("ITEMS"), kLabelInset);
    return out;
}

class InterfaceTextFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_xdg = new PrivateXdg();
        // The usage statistics that the main window starts at its opening go nowhere.
        setenv("CONCHIVA_WEB_HOST", "127.0.0.1:9", 1);
        setenv("CONCHIVA_SECURE_HOST", "127.0.0.1:9", 1);
        Strings::loadLangTables(readFile(CONCHIVA_BUNDLE_DIR "/Resources/lang.dat"));
        // The notes editor takes its buttons' colour from the main window, as in the program.
        s_link = new MainWindowLink(MainWindowLink::get());
        Window1::registerWithSecondaryWindows();
    }
    static void TearDownTestSuite() {
        MainWindowLink::get() = *s_link;
        delete s_link;
        s_link = nullptr;
        loadSmallLangTables();
        delete s_xdg;
        s_xdg = nullptr;
    }

    static inline PrivateXdg* s_xdg = nullptr;
    static inline MainWindowLink* s_link = nullptr;
};

class InEachLanguage : public InterfaceTextFit, public ::testing::WithParamInterface<std::string> {};

TEST_P(InEachLanguage, EveryTextFitsItsControl) {
    LanguageScope scope(GetParam());
    const std::vector<Shown> texts = shownTexts();
    ASSERT_GT(texts.size(), 20u);
    for (const Shown& s : texts) {
        const QFont font = s.widget->font();
        const QString text = QString::fromStdString(s.text);
        // Measured widths mean something only in the font the text is drawn in.
        const QString family = QFontInfo(font).family();
        ASSERT_TRUE(isBundledFamily(family)) << describe(s) << " is drawn in " << family.toStdString();
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid()) << describe(s);
        for (const char32_t c : text.toUcs4())
            EXPECT_TRUE(raw.supportsCharacter(c)) << describe(s) << ": no glyph for U+" << std::hex << uint32_t(c);

        const QFontMetricsF metrics(font);
        const double room = s.widget->width() - 2 * s.inset - s.extra;
        if (s.wraps) {
            const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, room, 10000), Qt::TextWordWrap, text);
            EXPECT_LE(wrapped.width(), room) << describe(s) << ": a word is wider than the label";
            EXPECT_LE(wrapped.height(), s.widget->height()) << describe(s) << " needs " << wrapped.height()
                                                            << " px of height, the label has " << s.widget->height();
        } else {
            const double width = metrics.horizontalAdvance(text);
            EXPECT_LE(width, room) << describe(s) << " is " << width << " px wide in " << family.toStdString() << " "
                                   << font.pixelSize() << " px; the control leaves " << room;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, InEachLanguage, ::testing::Values(Strings::kEnglish, Strings::kSpanish),
                         [](const auto& info) { return info.param == Strings::kEnglish ? "English" : "Spanish"; });

// The entry list cuts a name that is wider than its row: every chart, protocol and point name, with
// the blanks that indent it, fits the list's column in the list's font.
TEST_F(InterfaceTextFit, EveryEntryNameFitsTheList) {
    App& app = App::get();
    app.resourcesFolder = App::getResourcesFolder();
    App::prepareScratchFolder();
    Window1& main = Window1::instance();
    const std::string saved = app.currLang;
    for (const std::string& language : {Strings::kEnglish, Strings::kSpanish}) {
        app.currLang = language;
        main.setup(language != Strings::kEnglish);
        Listbox& list = *main.namesListbox;
        ASSERT_GT(list.ListCount(), 100) << language;
        const double room = list.ColumnWidth(0) - kLabelInset;
        auto page = Picture::New(10, 10);
        Graphics& g = page->graphics();
        g.TextFont = "Helvetica";
        g.TextSize = 14;
        ASSERT_TRUE(isBundledFamily(QFontInfo(list.widget()->font()).family())) << language;
        for (int row = 0; row < list.ListCount(); ++row) {
            const auto item = main.itemOfRow(row);
            ASSERT_TRUE(item) << language << " row " << row;
            g.Bold = item->IsBold;
            const double width = g.StringWidth(list.Cell(row, 0));
            EXPECT_LE(width, room) << language << ": \"" << list.Cell(row, 0) << "\" is " << width
                                   << " px wide; the list's row leaves " << room;
        }
    }
    app.currLang = saved;
}

// The lines drawn under the picture (the footer, and the hint that the other side's view exists)
// stay within the picture's area in the narrowest main window; the second footer line is drawn at
// the first line's size, so it is measured at the size that suits the first.
TEST_F(InterfaceTextFit, TheLinesUnderThePictureFitTheNarrowestWindow) {
    App& app = App::get();
    app.resourcesFolder = App::getResourcesFolder();
    App::prepareScratchFolder();
    Window1& main = Window1::instance();
    const std::string saved = app.currLang;
    const int width = main.Width(), height = main.Height();
    for (const std::string& language : {Strings::kEnglish, Strings::kSpanish}) {
        LanguageScope scope(language);
        main.setWidth(main.MinWidth);
        main.setHeight(main.MinHeight);
        const double room = main.Canvas1->Width() - 20;
        ASSERT_LT(main.Canvas1->Width(), 493) << "the canvas follows the window's width";
        auto page = Picture::New(10, 10);
        Graphics& g = page->graphics();
        g.TextFont = "Helvetica";
        g.TextSize = 9;
        const std::string line1 = Strings::translate("COPYRIGHT_CONCHIVA_ALL_RIGHTS_RESERVED");
        const std::string line2 = Strings::translate("ANY_REPRODUCTION_OR_DUPLICATION_IS_A_VIOLATION_OF_LAW");
        while (g.StringWidth(line1) > room && g.TextSize > 1)
            g.TextSize -= 1;
        for (const std::string& line : {line1, line2})
            EXPECT_LE(g.StringWidth(line), room) << language << ": \"" << line << "\" at " << g.TextSize << " px";
        g.TextSize += 5;
        g.Bold = true;
        for (const char* key : {"SEE_ALSO_POSTERIOR_VIEW", "SEE_ALSO_ANTERIOR_VIEW"}) {
            const std::string hint = Strings::translate(key);
            EXPECT_LE(g.StringWidth(hint), room) << language << ": \"" << hint << "\"";
        }
    }
    main.setWidth(width);
    main.setHeight(height);
    app.currLang = saved;
}

} // namespace
