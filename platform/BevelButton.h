// A flat button with a caption and an optional icon picture.
#pragma once

#include <memory>
#include <string>

#include "platform/ButtonControl.h"

class Picture;

class BevelButton : public ButtonControl {
public:
    BevelButton(Window* window, std::string name, int left, int top, int width, int height);
    ~BevelButton() override;

    std::shared_ptr<Picture> Icon() const;
    void setIcon(std::shared_ptr<Picture> icon); // none: no icon

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
