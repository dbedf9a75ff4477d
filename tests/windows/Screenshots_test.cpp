// Pictures of each secondary window for review, written under the build folder's "screenshots".
// They check only that a window draws at its size; a person looks at them.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

#include "WindowsTestSupport.h"
#include "common/TestSupport.h"
#include "core/Pictures.h"
#include "online/UpdateCheck.h"
#include "online/UpdateCheckThread.h"
#include "platform/Application.h"
#include "platform/Label.h"
#include "common/LoopbackHttpServer.h"
#include "platform/ProgressWheel.h"
#include "platform/PushButton.h"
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
    const QImage image = grabAsIs(w, name);
    w.Hide();
    return image;
}

void loadBundleLanguage() {
    const std::string langFile = std::string(CONCHIVA_BUNDLE_DIR) + "/Resources/lang.dat";
    ASSERT_TRUE(std::filesystem::exists(langFile)) << "no language file in the bundle";
    Strings::loadLangTables(readFile(langFile));
}
} // namespace

TEST(Screenshots, EachWindowInBothLanguages) {
    ASSERT_TRUE(Pictures::Default() && Pictures::BkgFade()) << "no pictures in the bundle";
    ASSERT_NO_FATAL_FAILURE(loadBundleLanguage());
    MainWindowColourScope link;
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

// The update window as the user meets it: checking, an offer, the latest version, a failed check.
TEST(Screenshots, UpdateWindowInItsStates) {
    ASSERT_NO_FATAL_FAILURE(loadBundleLanguage());
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    EnvVar web("CONCHIVA_WEB_HOST", server.hostAndPort());
    EnvVar scheme("CONCHIVA_UPDATE_SCHEME", "http");
    const std::string path = "/WebServices/conchivaInterface.php";
    // A check as the window's timer starts it: the one the window waits for.
    auto runCheck = [] {
        auto t = std::make_shared<UpdateCheckThread>(UpdateCheckThread::kTimeoutSeconds,
                                                     UpdateCheck::instance().awaitedCheck());
        t->Run();
        ASSERT_TRUE(Runtime::processEventsUntil([&] { return t->Finished(); }, 20000));
    };
    for (const std::string& lang : {std::string("English"), kSpanish}) {
        LanguageScope scope(lang);
        const std::string suffix = lang == "English" ? "en" : "es";
        UpdateCheck& w = UpdateCheck::instance();

        const int activations = w.activationCount();
        w.startManualCheck();
        w.Timer1.setEnabled(false); // the checks below are made by hand
        // The offscreen platform does not activate again a window that was active when it was
        // hidden; do what the activation does.
        if (!Runtime::processEventsUntil([&] { return w.activationCount() != activations; }, 1000))
            w.TranslateUI();
        EXPECT_EQ(grabAsIs(w, "update-checking-" + suffix).size(), QSize(464, 121));

        server.setReply(path, "http://" + server.hostAndPort() + "/download|9.1.0");
        runCheck();
        EXPECT_TRUE(w.button1->Visible());
        grabAsIs(w, "update-offer-" + suffix);

        server.setReply(path, "N/A");
        w.startManualCheck();
        w.Timer1.setEnabled(false);
        runCheck();
        EXPECT_FALSE(w.button1->Visible());
        grabAsIs(w, "update-latest-" + suffix);

        server.setReply(path, "<html><body>Service unavailable</body></html>");
        w.startManualCheck();
        w.Timer1.setEnabled(false);
        runCheck();
        EXPECT_FALSE(w.ProgressWheel1->Visible());
        grabAsIs(w, "update-failed-" + suffix);
        w.button2->Push();
    }
}
