#include "online/UpdateCheck.h"

#include "core/Strings.h"
#include "online/UpdateCheckThread.h"
#include "platform/Desktop.h"
#include "platform/Label.h"
#include "platform/ProgressWheel.h"
#include "platform/PushButton.h"

UpdateCheck& UpdateCheck::instance() { return Window::single<UpdateCheck>(); }

void UpdateCheck::Layout() {
    setWidth(464);
    setHeight(121);
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    setFrame(ModalDialog);
    // Its messages are black, so the window fixes the light background behind them: a dark desktop
    // would put them on dark grey.
    HasBackColor = true;
    BackColor = Color::fromHex(0xECECEC);
    setTitle("Conchiva PC Update Check");
    Resizeable = true;
    // Made hidden: the start-up would hide it at once anyway, and a visible first frame would flash.
    setVisible(false);
}

void UpdateCheck::CreateControls() { _CreateControls0(); }

void UpdateCheck::_CreateControls0() {
    const std::string checking = "Checking For Updates, please wait...";

    statusLabel = add<Label>("statusLabel", 43, 14, 396, 20);
    statusLabel->LockLeft = statusLabel->LockTop = false;
    statusLabel->setText(checking);
    statusLabel->setTextFont("Helvetica");
    statusLabel->setTextSize(16);
    statusLabel->setBold(true);
    statusLabel->setTextColor(Color::fromHex(0x000000));
    statusLabel->setTextAlign(Label::Align::Left);
    statusLabel->setMultiline(false);

    ProgressWheel1 = add<ProgressWheel>("ProgressWheel1", 20, 14, 16, 16);
    ProgressWheel1->LockLeft = ProgressWheel1->LockTop = false;

    subStatusLabel = add<Label>("subStatusLabel", 20, 39, 424, 36);
    subStatusLabel->LockLeft = subStatusLabel->LockTop = subStatusLabel->LockRight = subStatusLabel->LockBottom = true;
    subStatusLabel->setText(checking);
    subStatusLabel->setTextFont("Helvetica");
    subStatusLabel->setTextSize(12);
    subStatusLabel->setTextColor(Color::fromHex(0x000000));
    subStatusLabel->setTextAlign(Label::Align::Left);
    subStatusLabel->setMultiline(true);
    subStatusLabel->setVisible(false);

    button1 = add<PushButton>("button1", 131, 81, 203, 20);
    button1->LockLeft = button1->LockTop = false;
    button1->LockBottom = true;
    button1->setCaption("Update Now");
    button1->setTextFont("Arial");
    button1->setTextSize(12);
    button1->setVisible(false);
    button1->Action = [this] { button1_Action(); };

    button2 = add<PushButton>("button2", 364, 81, 80, 20);
    button2->LockLeft = button2->LockTop = false;
    button2->LockBottom = true;
    button2->setCaption("Close");
    button2->setTextFont("Arial");
    button2->setTextSize(12);
    button2->Action = [this] { button2_Action(); };

    Timer1.setPeriod(1000);
    Timer1.setMode(Timer::ModeOff);
    Timer1.Action = [this] { Timer1_Action(); };
}

void UpdateCheck::Event_Activate() {
    ++m_activations;
    TranslateUI();
}

// The title-bar close box does what "Close" does, so a closed window stays closed.
void UpdateCheck::Event_Close() { button2_Action(); }

bool UpdateCheck::Event_KeyDown(const std::string& key) {
    if (key == std::string(1, char(13))) {
        (button1->Visible() ? button1 : button2)->Push();
        return true;
    }
    if (key == std::string(1, char(27))) {
        button2->Push();
        return true;
    }
    return false;
}

// Only the captions: the status and version lines hold the last check's result, which an
// activation must not wipe.
void UpdateCheck::TranslateUI() {
    button1->setCaption(Strings::translate("UPDATE_NOW"));
    button2->setCaption(Strings::translate("CLOSE"));
}

void UpdateCheck::showFailure() {
    ProgressWheel1->setVisible(false);
    statusLabel->setText(Strings::translate("THE_UPDATE_CHECK_FAILED"));
    subStatusLabel->setText(Strings::translate("NO_ANSWER_CAME_FROM_THE_UPDATE_SERVICE__PLEASE_TRY_AGAIN_LATER"));
    subStatusLabel->setVisible(true);
    button1->setVisible(false);
    button2->setVisible(true);
}

void UpdateCheck::Timer1_Action() {
    auto check = std::make_shared<UpdateCheckThread>(UpdateCheckThread::kTimeoutSeconds, m_awaitedCheck);
    check->Run();
}

// The page is only opened in the user's browser, and only when it is on the maker's site; nothing
// is downloaded or run here.
void UpdateCheck::button1_Action() {
    Desktop::ShowWebURL(newVersionURL);
    button2->Push();
}

void UpdateCheck::button2_Action() {
    instance().Hide();
    Timer1.setEnabled(false);
    Timer1.setMode(Timer::ModeOff);
    stopAwaiting();
}

void UpdateCheck::startManualCheck() {
    m_awaitedCheck = ++m_checksStarted;
    statusLabel->setText(Strings::translate("CHECKING_FOR_UPDATES__PLEASE_WAIT"));
    subStatusLabel->setText("");
    subStatusLabel->setVisible(false);
    button1->setVisible(false);
    button2->setVisible(true);
    Show();
    ProgressWheel1->setVisible(true);
    Timer1.setPeriod(1000);
    Timer1.setMode(Timer::ModeSingle);
    Timer1.setEnabled(true);
}
