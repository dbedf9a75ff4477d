// A horizontal slider over whole values.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"

class Slider : public Control {
public:
    Slider(Window* window, std::string name, int left, int top, int width, int height);
    ~Slider() override;

    int Value() const;
    void setMinimum(int v);
    void setMaximum(int v);
    // Clamped to the range; fires ValueChanged when the value changes.
    void setValue(int v);
    void setLineStep(int v);
    void setPageStep(int v);

    virtual void Event_ValueChanged();
    std::function<void()> ValueChanged;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
