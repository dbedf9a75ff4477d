// The update window: a status line with a progress wheel, the version line of an offer, "Update Now"
// (opens the offered download page in the user's browser) and "Close".
#pragma once

#include <memory>
#include <string>

#include "platform/Timer.h"
#include "platform/Window.h"

class Label;
class ProgressWheel;
class PushButton;

class UpdateCheck : public Window {
public:
    // The single instance, made on first use. The start-up hides it right away.
    static UpdateCheck& instance();

    // The download page of the last offer; only the update check writes it.
    std::string newVersionURL;

    std::shared_ptr<Label> statusLabel;
    std::shared_ptr<ProgressWheel> ProgressWheel1;
    std::shared_ptr<Label> subStatusLabel;
    std::shared_ptr<PushButton> button1;
    std::shared_ptr<PushButton> button2;
    Timer Timer1;

    virtual void button1_Action();
    virtual void button2_Action();
    virtual void Timer1_Action();
    void Event_Activate() override;
    void Event_Close() override;
    // Return presses "Update Now" while an offer shows it, else "Close"; Escape presses "Close".
    bool Event_KeyDown(const std::string& key) override;
    virtual void TranslateUI();

    // What File > "Check For Updates" does: shows the window in its "checking" state and starts a
    // check one second later.
    void startManualCheck();
    // A check that waited in the window got no usable answer: the wheel stops and the window says so.
    void showFailure();
    // How often the window was activated; the update check waits for the activation its Show causes.
    int activationCount() const { return m_activations; }
    // The manual check whose answer the window waits for (0: none). Each menu choice starts a new
    // one, and "Close" stops the wait: an earlier check that ends later shows no failure or
    // "latest version" over the one the user is waiting for.
    int awaitedCheck() const { return m_awaitedCheck; }
    void stopAwaiting() { m_awaitedCheck = 0; }

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();

private:
    int m_activations = 0;
    int m_awaitedCheck = 0;
    int m_checksStarted = 0;
};
