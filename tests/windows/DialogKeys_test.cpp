// The dialogs from the keyboard, with the focus where the window's activation puts it: Escape
// closes each of them, Return presses the default button of the About box and the update window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "online/UpdateCheck.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/PushButton.h"
#include "windows/AboutBox.h"
#include "windows/LicenseAgreement.h"

using namespace windows_test;

namespace {

// Shows the window, makes it the active one and sends the key to whatever then has the focus.
void pressIn(Window& w, Qt::Key key) {
    w.Show();
    QApplication::setActiveWindow(w.widget());
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return w.widget()->isActiveWindow(); }));
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.widget();
    QTest::keyClick(target, key);
}

class DialogKeys : public ::testing::Test {
protected:
    void SetUp() override {
        loadSmallLangTables();
        setenv("CONCHIVA_WEB_HOST", "www.maker.example", 1);
        Desktop::setShowURLHandler([this](const std::string& url) { urls.push_back(url); });
    }
    void TearDown() override {
        Desktop::setShowURLHandler(nullptr);
        unsetenv("CONCHIVA_WEB_HOST");
    }
    std::vector<std::string> urls;
};

TEST_F(DialogKeys, EscapeClosesTheAboutBoxAndTheLicenceAndReturnTheAboutBox) {
    std::unique_ptr<AboutBox> aboutSlot;
    AboutBox& about = Window::create(aboutSlot);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        pressIn(about, key);
        EXPECT_FALSE(about.Visible()) << "key " << key;
    }
    EXPECT_TRUE(urls.empty());

    // The licence opens with the focus in its text, where Return is a line break.
    std::unique_ptr<LicenseAgreement> licenceSlot;
    LicenseAgreement& licence = Window::create(licenceSlot);
    pressIn(licence, Qt::Key_Escape);
    EXPECT_FALSE(licence.Visible());
}

// Return presses "Update Now" while an offer shows it, else "Close"; Escape always closes.
TEST_F(DialogKeys, TheUpdateWindowAnswersEscapeAndReturn) {
    UpdateCheck& update = UpdateCheck::instance();
    struct Case {
        Qt::Key key;
        bool offer;
        size_t urlsOpened;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Escape, false, 0}, {Qt::Key_Escape, true, 0}, {Qt::Key_Return, false, 0}, {Qt::Key_Return, true, 1}};
    for (const Case& c : cases) {
        urls.clear();
        update.newVersionURL = "https://www.maker.example/download";
        update.button1->setVisible(c.offer);
        pressIn(update, c.key);
        EXPECT_FALSE(update.Visible()) << "key " << c.key << (c.offer ? " with an offer" : "");
        EXPECT_EQ(urls.size(), c.urlsOpened) << "key " << c.key << (c.offer ? " with an offer" : "");
    }
    update.button1->setVisible(false);
}

} // namespace
