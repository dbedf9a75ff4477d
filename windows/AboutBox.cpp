/*
 * Builds the About dialog and wires its controls to its handlers. Layout fixes the size and a
 * light background, and _CreateControls0 adds a canvas that paints the start picture, two grey
 * lines with the support phone and the version, three underlined links, a licence button and a
 * Close button. Each link hides the box, then opens a URL built by AboutLinks. The licence button
 * hides the box and shows LicenseAgreement. Each activation re-translates the button and link
 * captions, while the version line is set only when its label opens.
 */
#include "windows/AboutBox.h"

#include "platform/Text.h"

#include "core/Pictures.h"
#include "core/Strings.h"
#include "core/mousyText.h"
#include "platform/BevelButton.h"
#include "platform/Canvas.h"
#include "platform/Desktop.h"
#include "platform/Graphics.h"
#include "platform/Label.h"
#include "platform/Picture.h"
#include "platform/PushButton.h"
#include "platform/Settings.h"
#include "windows/LicenseAgreement.h"
#include "windows/VersionText.h"

namespace AboutLinks {

// The second argument lists characters left as they are, so the "@" between user and host stays
// readable while anything else in the address is percent-encoded.
std::string supportMailURL(const std::string& address) { return "mailto:" + EncodeURLComponent(address, "@"); }

// The host keeps a port and the brackets of an address literal; anything else that could end the
// authority part is encoded.
std::string productPageURL(const std::string& host, const std::string& product) {
    // The product is encoded with no characters kept, so a value holding "&" or "=" stays a single
    // query value.
    return "https://" + EncodeURLComponent(host, ":[]") +
           "/desktop-redirects/conchiva-desktop.php?product=" + EncodeURLComponent(product);
}

} // namespace AboutLinks

AboutBox& AboutBox::instance() { return Window::single<AboutBox>(); }

void AboutBox::Layout() {
    setWidth(360);
    // The height of 623 leaves room below the Close button, which ends at 588 + 20 = 608.
    setHeight(623);
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    setFrame(ModalDialog);
    // Its texts and links have colours of their own, so the window fixes the light background they
    // were chosen for: a dark desktop would put them on near-black.
    HasBackColor = true;
    BackColor = Color::fromHex(0xECECEC);
    setTitle("About Conchiva PC");
    Resizeable = true;
    // Made hidden, so fetching the instance does not show the box; a caller shows it.
    setVisible(false);
}

void AboutBox::CreateControls() { _CreateControls0(); }

namespace {
void styleGreyLine(Label& label) {
    label.LockLeft = label.LockTop = false;
    label.setTextFont("Helvetica");
    label.setTextSize(14);
    label.setTextColor(Color::fromHex(0x625555));
    label.setTextAlign(Label::Align::Center);
    label.setMultiline(false);
}

void styleLink(mousyText& link) {
    link.LockLeft = link.LockTop = false;
    link.setTextFont("Arial");
    link.setTextSize(12);
    link.setUnderline(true);
    link.setTextColor(Color::fromHex(0x0001D8));
    link.setTextAlign(Label::Align::Center);
    link.setMultiline(false);
}
} // namespace

void AboutBox::_CreateControls0() {
    // The canvas spans y 14 to 474, so the grey lines at y 398 and 449 fall over its picture.
    Canvas1 = add<Canvas>("Canvas1", 20, 14, 320, 460);
    Canvas1->LockLeft = Canvas1->LockTop = false;
    Canvas1->Backdrop = Pictures::Default();
    Canvas* canvas = Canvas1.get();
    // The handler captures a raw pointer rather than Canvas1 itself; a shared_ptr held in the
    // control's own handler would keep the control alive in a cycle.
    Canvas1->Paint = [this, canvas](Graphics& g) { Canvas1_Paint(*canvas, g); };

    // The two grey lines lie over the lower part of the picture.
    StaticText4 = add<Label>("StaticText4", 20, 449, 320, 20);
    styleGreyLine(*StaticText4);
    StaticText4->setText(Settings::SupportPhone());

    VersionLabel = add<Label>("VersionLabel", 20, 398, 320, 20);
    styleGreyLine(*VersionLabel);
    Label* version = VersionLabel.get();
    // The label is left empty here; its text arrives when the label opens.
    VersionLabel->Open = [this, version] { VersionLabel_Open(*version); };

    StaticText1 = add<mousyText>("StaticText1", 20, 515, 320, 20);
    styleLink(*StaticText1);
    StaticText1->setText(Settings::SupportEmail());
    mousyText* mail = StaticText1.get();
    StaticText1->MouseDown = [this, mail](int x, int y) { return StaticText1_MouseDown(*mail, x, y); };

    StaticText2 = add<mousyText>("StaticText2", 20, 537, 320, 20);
    styleLink(*StaticText2);
    StaticText2->setText("Conchiva Website");
    mousyText* website = StaticText2.get();
    StaticText2->MouseDown = [this, website](int x, int y) { return StaticText2_MouseDown(*website, x, y); };

    StaticText3 = add<mousyText>("StaticText3", 20, 558, 320, 20);
    styleLink(*StaticText3);
    StaticText3->setText("Check out other great acupuncture products!");
    mousyText* products = StaticText3.get();
    StaticText3->MouseDown = [this, products](int x, int y) { return StaticText3_MouseDown(*products, x, y); };

    // Both the default and the cancel button: Return and Escape close the box.
    button1 = add<PushButton>("button1", 140, 588, 80, 20);
    button1->setCaption("Close");
    button1->setTextFont("System");
    button1->setDefault(true);
    button1->setCancel(true);
    PushButton* close = button1.get();
    button1->Action = [this, close] { button1_Action(*close); };

    BevelButton1 = add<BevelButton>("BevelButton1", 28, 485, 306, 22);
    // This caption is replaced by the translated one at the box's first activation.
    BevelButton1->setCaption(Strings::LICENSE_AGREEMENT());
    BevelButton1->setTextFont("Arial");
    BevelButton* licence = BevelButton1.get();
    BevelButton1->Action = [this, licence] { BevelButton1_Action(*licence); };
}

void AboutBox::Canvas1_Paint(Canvas& me, Graphics& g) {
    (void)me;
    // The picture is stretched to the whole canvas whatever its proportions; with no picture, only
    // the border is drawn.
    if (auto picture = Pictures::Default())
        g.DrawPicture(*picture, 0, 0, g.Width(), g.Height(), 0, 0, picture->Width(), picture->Height());
    g.ForeColor = Color(0, 0, 0);
    // The border is drawn last so it lies over the picture's edge.
    g.DrawRect(0, 0, g.Width(), g.Height());
}

// Set once: after a language change the version line keeps the language of the first opening.
void AboutBox::VersionLabel_Open(Label& me) { me.setText(versionText()); }

// Each link hides the box first; ShowURL reports nothing back.
bool AboutBox::StaticText1_MouseDown(mousyText& me, int x, int y) {
    (void)me;
    (void)x;
    (void)y;
    Hide();
    ShowURL(AboutLinks::supportMailURL(Settings::SupportEmail()));
    return false;
}

bool AboutBox::StaticText2_MouseDown(mousyText& me, int x, int y) {
    (void)me;
    (void)x;
    (void)y;
    Hide();
    ShowURL(AboutLinks::productPageURL(Settings::WebHost(), "Conchiva"));
    return false;
}

bool AboutBox::StaticText3_MouseDown(mousyText& me, int x, int y) {
    (void)me;
    (void)x;
    (void)y;
    Hide();
    ShowURL(AboutLinks::productPageURL(Settings::WebHost(), "all"));
    return false;
}

void AboutBox::button1_Action(PushButton& me) {
    (void)me;
    // Only hidden: the single instance and its controls remain for the next showing.
    Hide();
}

void AboutBox::BevelButton1_Action(BevelButton& me) {
    (void)me;
    Hide();
    // The box hides first, so only the licence window stays up.
    LicenseAgreement::instance().Show();
}

// Runs on every activation, so a language change made while the box was hidden shows the next time
// it comes up.
void AboutBox::Event_Activate() { TranslateUI(); }

void AboutBox::TranslateUI() {
    // Only these four captions follow the language; the phone, support address and version lines
    // keep the text they were given.
    BevelButton1->setCaption(Strings::translate("LICENSE_AGREEMENT"));
    StaticText2->setText(Strings::translate("CONCHIVA_WEBSITE"));
    StaticText3->setText(Strings::translate("CHECK_OUT_OTHER_GREAT_ACUPUNCTURE_PRODUCTS"));
    button1->setCaption(Strings::translate("CLOSE"));
}
