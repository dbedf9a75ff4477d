// A flat button with a caption and an optional icon picture.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"

class Picture;

class BevelButton : public Control {
public:
    BevelButton(Window* window, std::string name, int left, int top, int width, int height);
    ~BevelButton() override;

    std::string Caption() const;
    void setCaption(const std::string& caption);
    std::shared_ptr<Picture> Icon() const;
    void setIcon(std::shared_ptr<Picture> icon); // none: no icon
    void setTextFont(const std::string& font);
    void setTextSize(double points); // 0: the system size

    // Clicks the button as the user would (runs Action when enabled).
    void Push();

    virtual void Event_Action();
    std::function<void()> Action;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
