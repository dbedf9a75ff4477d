// The About box: the start picture with the version, the maker's telephone number and support
// address, links to the maker's pages and the licence-agreement button.
#pragma once

#include <memory>
#include <string>

#include "platform/Window.h"

class BevelButton;
class Canvas;
class Label;
class PushButton;
class mousyText;

class AboutBox : public Window {
public:
    // The single instance, made hidden on first use; the program uses only this one.
    static AboutBox& instance();

    std::shared_ptr<Canvas> Canvas1;
    std::shared_ptr<Label> StaticText4;
    std::shared_ptr<Label> VersionLabel;
    std::shared_ptr<mousyText> StaticText1;
    std::shared_ptr<mousyText> StaticText2;
    std::shared_ptr<mousyText> StaticText3;
    std::shared_ptr<PushButton> button1;
    std::shared_ptr<BevelButton> BevelButton1;

    virtual void Canvas1_Paint(Canvas& me, Graphics& g);
    virtual void VersionLabel_Open(Label& me);
    virtual bool StaticText1_MouseDown(mousyText& me, int x, int y);
    virtual bool StaticText2_MouseDown(mousyText& me, int x, int y);
    virtual bool StaticText3_MouseDown(mousyText& me, int x, int y);
    virtual void button1_Action(PushButton& me);
    virtual void BevelButton1_Action(BevelButton& me);
    void Event_Activate() override;
    virtual void TranslateUI();

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();
};

namespace AboutLinks {
// A new mail message to the address: "mailto:" and the address, percent-encoded.
std::string supportMailURL(const std::string& address);
// The maker's redirect page for a product ("Conchiva", or "all" for the catalogue) on `host`.
std::string productPageURL(const std::string& host, const std::string& product);
} // namespace AboutLinks
