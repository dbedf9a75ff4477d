// One probe of the maker's secure web site: can a TLS connection be made within the time limit? The
// thread holds the given lock from its first step to its last, and writes `connected` just before it
// leaves it, so whoever takes the lock after the thread has entered it reads the final verdict.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Thread.h"

class ConnectionCheckSocket;
class CriticalSection;

class ConnectionCheckThread : public Thread {
public:
    static constexpr int64_t kLimitTicks = 180;

    explicit ConnectionCheckThread(std::shared_ptr<CriticalSection> lock, int64_t limitTicks = kLimitTicks);
    ~ConnectionCheckThread() override;

    bool connected = false;
    // Made and stored by the creator before Run; the thread owns it from then on.
    std::shared_ptr<ConnectionCheckSocket> s;

    void Event_Run() override;

    // True from the moment the thread holds the lock.
    bool hasEnteredLock() const { return m_entered; }

private:
    std::shared_ptr<CriticalSection> m_lock;
    int64_t m_limitTicks;
    bool m_entered = false;
};
