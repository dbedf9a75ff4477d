/*
 * Shows the licence text under a title, with a Close button. Layout fixes the size and a light
 * background. The controls are made once, and each activation reloads the title, the button
 * caption and the licence text in the current language.
 */
#include "windows/LicenseAgreement.h"

#include "core/Strings.h"
#include "platform/Label.h"
#include "platform/PushButton.h"
#include "platform/TextArea.h"

LicenseAgreement& LicenseAgreement::instance() { return Window::single<LicenseAgreement>(); }

void LicenseAgreement::Layout() {
    setWidth(612);
    setHeight(546);
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    setFrame(PlainBox);
    // Its title is black, so the window fixes the light background behind it: a dark desktop would
    // put it on dark grey.
    HasBackColor = true;
    BackColor = Color::fromHex(0xECECEC);
    setTitle("Licence Agreement");
    Resizeable = true;
    // Unlike the About box, this window is made visible, so the first call to instance() shows it.
    setVisible(true);
}

void LicenseAgreement::CreateControls() { _CreateControls0(); }

void LicenseAgreement::_CreateControls0() {
    // Editable as laid out; whatever is typed goes at the next activation and is stored nowhere.
    TextArea1 = add<TextArea>("TextArea1", 20, 62, 572, 431);
    TextArea1->setTextFont("Arial");
    TextArea1->setTextSize(14);
    TextArea1->setTextColor(Color::fromHex(0x000000));
    TextArea1->setBackColor(Color::fromHex(0xFFFFFF));
    TextArea1->setScrollBarVertical(true);
    TextArea1->setMultiline(true);
    TextArea1->setReadOnly(false);
    TextArea1->setAcceptTabs(false);
    // This is only the first text; every activation replaces it with the translated licence.
    TextArea1->setText(Strings::EULA());

    PushButton1 = add<PushButton>("PushButton1", 266, 505, 80, 20);
    PushButton1->setCaption("Close");
    PushButton1->setDefault(true);
    PushButton1->setCancel(true);
    PushButton1->setTextFont("Arial");
    PushButton1->setTextSize(14);
    PushButton* close = PushButton1.get();
    PushButton1->Action = [this, close] { PushButton1_Action(*close); };

    Label1 = add<Label>("Label1", 145, 22, 303, 28);
    // The title is replaced by the translated "LICENSE_AGREEMENT" string at the first activation.
    Label1->setText("Conchiva PC\xE2\x84\xA2 Licence");
    Label1->setTextFont("Arial");
    Label1->setTextSize(18);
    Label1->setBold(true);
    Label1->setTextColor(Color::fromHex(0x000000));
    Label1->setTextAlign(Label::Align::Center);
    Label1->setMultiline(false);
}

void LicenseAgreement::PushButton1_Action(PushButton& me) {
    (void)me;
    // Only hidden, so the single instance is shown again on the next request.
    Hide();
}

void LicenseAgreement::Event_Activate() { TranslateUI(); }

void LicenseAgreement::TranslateUI() {
    PushButton1->setCaption(Strings::translate("CLOSE"));
    Label1->setText(Strings::translate("LICENSE_AGREEMENT"));
    // Also resets the text area on every activation.
    TextArea1->setText(Strings::translate("EULA"));
}
