#include "platform/Slider.h"

#include <QSlider>

struct Slider::Impl {
    QSlider* slider = nullptr;
};

Slider::Slider(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new QSlider(Qt::Horizontal)), m_impl(std::make_unique<Impl>()) {
    m_impl->slider = static_cast<QSlider*>(widget());
    m_impl->slider->setTracking(true); // live scrolling: every step while dragging is a change
    QObject::connect(m_impl->slider, &QSlider::valueChanged, [this](int) { Event_ValueChanged(); });
    setBounds(left, top, width, height);
}

// The widget goes after this object's parts: its signals must not reach them any more.
Slider::~Slider() {
    if (widget())
        QObject::disconnect(widget(), nullptr, nullptr, nullptr);
}

int Slider::Value() const { return widget() ? m_impl->slider->value() : 0; }
void Slider::setMinimum(int v) {
    if (widget())
        m_impl->slider->setMinimum(v);
}
void Slider::setMaximum(int v) {
    if (widget())
        m_impl->slider->setMaximum(v);
}
void Slider::setValue(int v) {
    if (widget())
        m_impl->slider->setValue(v);
}
void Slider::setLineStep(int v) {
    if (widget())
        m_impl->slider->setSingleStep(v);
}
void Slider::setPageStep(int v) {
    if (widget())
        m_impl->slider->setPageStep(v);
}

void Slider::Event_ValueChanged() {
    if (ValueChanged)
        ValueChanged();
}
