/*
 * Tests the About box and the licence window. The fixture loads small language tables, sets the
 * web host, support email and support phone through environment variables, and installs a URL
 * handler that records each URL and whether the box was visible at that moment. TearDown undoes
 * each of these. Because LicenseAgreement::instance() is shared between tests, TearDown also hides
 * it. The tests cover the box's layout and fixed lines, what its links open and how settings are
 * encoded into them, retranslation on activation, and what its two buttons do.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "core/mousyText.h"
#include "platform/BevelButton.h"
#include "platform/Desktop.h"
#include "platform/Label.h"
#include "platform/PushButton.h"
#include "platform/TextArea.h"
#include "windows/AboutBox.h"
#include "windows/LicenseAgreement.h"

using namespace windows_test;

namespace {
// Points the built-in settings at test values and catches what would go to the browser.
class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadSmallLangTables();
        setenv("CONCHIVA_WEB_HOST", "www.maker.example", 1);
        setenv("CONCHIVA_SUPPORT_EMAIL", "help@maker.example", 1);
        setenv("CONCHIVA_SUPPORT_PHONE", "+1 555 0199", 1);
        // Recording the box's visibility at each call lets a test check that a link hides the box
        // before the URL opens.
        Desktop::setShowURLHandler([this](const std::string& url) {
            urls.push_back(url);
            boxVisibleAtShowURL.push_back(box->Visible());
        });
        // Window::create fills the slot, which owns the window for the test, and returns a
        // reference to it.
        box = &Window::create(slot);
    }
    void TearDown() override {
        Desktop::setShowURLHandler(nullptr);
        unsetenv("CONCHIVA_WEB_HOST");
        unsetenv("CONCHIVA_SUPPORT_EMAIL");
        unsetenv("CONCHIVA_SUPPORT_PHONE");
        // The licence window is shared, so it is hidden here to keep it from staying open into the
        // next test.
        LicenseAgreement::instance().Hide();
    }

    std::unique_ptr<AboutBox> slot;
    AboutBox* box = nullptr;
    std::vector<std::string> urls;
    std::vector<bool> boxVisibleAtShowURL;
};
} // namespace

TEST_F(AboutBoxTest, IsLaidOutHiddenWithTheVersionPhoneAndSupportAddress) {
    EXPECT_FALSE(box->Visible());
    EXPECT_EQ(box->Width(), 360);
    EXPECT_EQ(box->Height(), 623);
    EXPECT_EQ(box->FrameType(), Window::ModalDialog);
    EXPECT_EQ(box->Title(), "About Conchiva PC");
    EXPECT_EQ(box->StaticText4->Text(), "+1 555 0199");
    EXPECT_EQ(box->StaticText1->Text(), "help@maker.example");
    // Only the prefix is checked, so the test does not depend on the program's version number.
    EXPECT_EQ(box->VersionLabel->Text().rfind("Version ", 0), 0u);
    // Return and Escape close the box: "Close" is both its default and its cancel button.
    EXPECT_TRUE(box->button1->Default());
    EXPECT_TRUE(box->button1->Cancel());
}

TEST_F(AboutBoxTest, EachLinkHidesTheBoxThenOpensItsURL) {
    struct Case {
        const char* label;
        const char* url;
    };
    const std::vector<Case> cases = {
        {"StaticText1", "mailto:help@maker.example"},
        {"StaticText2", "https://www.maker.example/desktop-redirects/conchiva-desktop.php?product=Conchiva"},
        {"StaticText3", "https://www.maker.example/desktop-redirects/conchiva-desktop.php?product=all"},
    };
    for (const auto& c : cases) {
        urls.clear();
        boxVisibleAtShowURL.clear();
        box->Show();
        // The control is found by its name; the cast fails, and the assertion stops the case, if
        // that control is not a clickable mousyText.
        auto* link = dynamic_cast<mousyText*>(box->control(c.label));
        ASSERT_NE(link, nullptr) << c.label;
        EXPECT_FALSE(link->Event_MouseDown(3, 4));
        EXPECT_EQ(urls, std::vector<std::string>{c.url}) << c.label;
        // A single false means exactly one URL was opened and the box was already hidden when it
        // was.
        EXPECT_EQ(boxVisibleAtShowURL, std::vector<bool>{false}) << c.label;
        EXPECT_FALSE(box->Visible());
    }
}

// Characters that would change a URL's meaning, such as "/", "?", "#", "=", "'" and "+", are
// percent-encoded in both the host and the email address; for example, "/" becomes %2F.
TEST_F(AboutBoxTest, SettingsThatWouldBreakTheURLAreEncoded) {
    setenv("CONCHIVA_WEB_HOST", "maker.example/evil?x=1#", 1);
    setenv("CONCHIVA_SUPPORT_EMAIL", "o'brien+help@maker.example?cc=x", 1);
    box->StaticText2->Event_MouseDown(0, 0);
    box->StaticText1->Event_MouseDown(0, 0);
    EXPECT_EQ(urls,
              (std::vector<std::string>{
                  "https://maker.example%2Fevil%3Fx%3D1%23/desktop-redirects/conchiva-desktop.php?product=Conchiva",
                  "mailto:o%27brien%2Bhelp@maker.example%3Fcc%3Dx"}));
    // A host with a port passes through unchanged: ":" and "." are not encoded.
    EXPECT_EQ(AboutLinks::productPageURL("127.0.0.1:8080", "all"),
              "https://127.0.0.1:8080/desktop-redirects/conchiva-desktop.php?product=all");
}

// Event_Activate reapplies the current language to the links and buttons. The version line and the
// contact lines are set when the box is created and keep that text.
TEST_F(AboutBoxTest, ActivationTranslatesLinksAndButtonsButNotTheFixedLines) {
    const std::string version = box->VersionLabel->Text();
    EXPECT_EQ(box->BevelButton1->Caption(), Strings::LICENSE_AGREEMENT());
    EXPECT_EQ(box->StaticText2->Text(), "Conchiva Website");
    {
        LanguageScope spanish(kSpanish);
        box->Event_Activate();
        EXPECT_EQ(box->BevelButton1->Caption(), "Acuerdo de licencia");
        EXPECT_EQ(box->StaticText2->Text(), "Sitio web");
        EXPECT_EQ(box->StaticText3->Text(), "Otros productos");
        EXPECT_EQ(box->button1->Caption(), "Cerrar");
        EXPECT_EQ(box->VersionLabel->Text(), version) << "the version line keeps its first language";
        EXPECT_EQ(box->StaticText1->Text(), "help@maker.example");
        EXPECT_EQ(box->StaticText4->Text(), "+1 555 0199");
    }
    // Switching back to English and activating again shows that a later activation follows the
    // language once more.
    LanguageScope english("English");
    box->Event_Activate();
    EXPECT_EQ(box->button1->Caption(), "Close");
    EXPECT_EQ(box->StaticText3->Text(), "Other products");
}

// Close only hides the box; the licence button hides the box and shows the shared licence window.
// Neither button opens a URL.
TEST_F(AboutBoxTest, CloseHidesAndTheLicenceButtonOpensTheLicenceWindow) {
    box->Show();
    box->button1->Push();
    EXPECT_FALSE(box->Visible());

    box->Show();
    box->BevelButton1->Push();
    EXPECT_FALSE(box->Visible());
    LicenseAgreement& licence = LicenseAgreement::instance();
    EXPECT_TRUE(licence.Visible());

    licence.PushButton1->Push();
    EXPECT_FALSE(licence.Visible());
    EXPECT_FALSE(box->Visible()) << "closing the licence does not bring the About box back";
    EXPECT_TRUE(urls.empty());
}

// Each activation reloads the licence text, replacing whatever the text area held, as the typed
// text below shows.
TEST(LicenseAgreement, ShowsTheLicenceOfTheCurrentLanguageAtEachActivation) {
    loadSmallLangTables();
    std::unique_ptr<LicenseAgreement> slot;
    LicenseAgreement& w = Window::create(slot);
    EXPECT_EQ(w.Width(), 612);
    EXPECT_EQ(w.Height(), 546);
    EXPECT_EQ(w.FrameType(), Window::PlainBox);
    EXPECT_TRUE(w.PushButton1->Default());
    {
        LanguageScope spanish(kSpanish);
        w.Event_Activate();
        EXPECT_EQ(w.TextArea1->Text(), "Texto de la licencia.");
        EXPECT_EQ(w.Label1->Text(), "Acuerdo de licencia");
        EXPECT_EQ(w.PushButton1->Caption(), "Cerrar");
    }
    LanguageScope english("English");
    w.TextArea1->setText("typed by the user");
    w.Event_Activate();
    EXPECT_EQ(w.TextArea1->Text(), "English licence text.");
    EXPECT_EQ(w.PushButton1->Caption(), "Close");

    // Keys that the language file lacks show the English built into the program, never the key.
    Strings::loadLangTables(EncodeBase64("<Languages><English/></Languages>", 76));
    w.Event_Activate();
    EXPECT_EQ(w.TextArea1->Text().rfind("CONCHIVA PC", 0), 0u);
    EXPECT_EQ(w.Label1->Text(), "Conchiva PC\xE2\x84\xA2 Licence");
    EXPECT_EQ(w.PushButton1->Caption(), "Close");
    w.Hide();
}
