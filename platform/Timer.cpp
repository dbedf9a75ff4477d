#include "platform/Timer.h"

#include <QTimer>

struct Timer::Impl {
    QTimer timer;
};

// A single shot leaves Mode and Enabled as they were; setting either (or Reset) arms it again.
Timer::Timer() : m_impl(std::make_unique<Impl>()) {
    QObject::connect(&m_impl->timer, &QTimer::timeout, [this] {
        // The action may destroy this timer (a window going away): nothing touches it afterwards.
        auto action = Action;
        if (action)
            action();
    });
}

Timer::~Timer() = default;

void Timer::setPeriod(int ms) {
    m_period = ms;
    if (m_impl->timer.isActive())
        restart();
}

void Timer::setMode(int mode) {
    const bool changed = mode != m_mode;
    m_mode = mode;
    if (changed || !m_impl->timer.isActive())
        restart();
}

void Timer::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled || !m_impl->timer.isActive())
        restart();
}

void Timer::Reset() { restart(); }

void Timer::restart() {
    m_impl->timer.stop();
    if (!m_enabled || m_mode == ModeOff)
        return;
    m_impl->timer.setSingleShot(m_mode == ModeSingle);
    m_impl->timer.setInterval(m_period < 0 ? 0 : m_period);
    m_impl->timer.start();
}
