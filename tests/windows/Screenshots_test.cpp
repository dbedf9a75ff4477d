// Pictures of each secondary window for review, written under the build folder's "screenshots".
// They check only that a window draws at its size; a person looks at them.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "WindowsTestSupport.h"
#include "common/TestSupport.h"
#include "core/Pictures.h"
#include "platform/Application.h"
#include "platform/TextArea.h"
#include "windows/AboutBox.h"
#include "windows/LicenseAgreement.h"
#include "windows/NotesEditWindow.h"
#include "windows/SplashScreen.h"

using namespace windows_test;

namespace {
QImage shoot(Window& w, const std::string& name) {
    w.Show();
    Runtime::processEventsUntil([&] { return w.Visible(); }, 2000);
    Runtime::processEventsUntil([] { return false; }, 100);
    const QImage image = w.widget()->grab().toImage();
    QDir().mkpath(CONCHIVA_SCREENSHOT_DIR);
    image.save(QString::fromStdString(std::string(CONCHIVA_SCREENSHOT_DIR) + "/" + name + ".png"));
    w.Hide();
    return image;
}

void loadBundleLanguage() {
    const std::string langFile = std::string(CONCHIVA_BUNDLE_DIR) + "/Resources/lang.dat";
    if (std::filesystem::exists(langFile))
        Strings::loadLangTables(readFile(langFile));
    else
        loadSmallLangTables();
}
} // namespace

TEST(Screenshots, EachWindowInBothLanguages) {
    if (!Pictures::Default() || !Pictures::BkgFade())
        GTEST_SKIP() << "no pictures in the bundle";
    loadBundleLanguage();
    for (const std::string& lang : {std::string("English"), kSpanish}) {
        LanguageScope scope(lang);
        const std::string suffix = lang == "English" ? "en" : "es";

        std::unique_ptr<SplashScreen> splash;
        EXPECT_EQ(shoot(Window::create(splash), "splash-" + suffix).size(), QSize(320, 460));

        std::unique_ptr<AboutBox> about;
        AboutBox& box = Window::create(about);
        box.TranslateUI();
        EXPECT_EQ(shoot(box, "about-" + suffix).size(), QSize(360, 623));

        std::unique_ptr<LicenseAgreement> licence;
        LicenseAgreement& l = Window::create(licence);
        l.TranslateUI();
        EXPECT_EQ(shoot(l, "licence-" + suffix).size(), QSize(612, 546));

        std::unique_ptr<NotesEditWindow> notes;
        NotesEditWindow& n = Window::create(notes);
        n.TranslateUI();
        n.NotesTextArea->setText("Needle Shen Men first.\nPatient prefers the left ear.");
        EXPECT_EQ(shoot(n, "notes-" + suffix).size(), QSize(600, 351));
    }
}
