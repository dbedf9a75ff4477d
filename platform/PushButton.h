// A push button. The Default button takes Return, the Cancel button Escape, in its window.
#pragma once

#include <memory>
#include <string>

#include "platform/ButtonControl.h"

class PushButton : public ButtonControl {
public:
    PushButton(Window* window, std::string name, int left, int top, int width, int height);
    ~PushButton() override;

    bool Default() const;
    void setDefault(bool isDefault);
    bool Cancel() const;
    void setCancel(bool isCancel);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
