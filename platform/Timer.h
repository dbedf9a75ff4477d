// A timer whose Action runs on the main thread.
#pragma once

#include <functional>
#include <memory>

class Timer {
public:
    enum { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Period() const { return m_period; }
    void setPeriod(int ms);
    int Mode() const { return m_mode; }
    void setMode(int mode); // 0 off, 1 single shot, 2 multiple
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // A single shot leaves Mode and Enabled as they were: setting either again arms it anew.
    // Restarts the countdown.
    void Reset();

    std::function<void()> Action;

private:
    void restart();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_period = 1000;
    int m_mode = ModeSingle;
    bool m_enabled = false;
};
