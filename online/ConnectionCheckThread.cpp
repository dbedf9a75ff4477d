#include "online/ConnectionCheckThread.h"

#include "online/ConnectionCheckSocket.h"
#include "platform/CriticalSection.h"
#include "platform/Settings.h"

ConnectionCheckThread::ConnectionCheckThread(std::shared_ptr<CriticalSection> lock, int64_t limitTicks)
    : m_lock(std::move(lock)), m_limitTicks(limitTicks) {}

ConnectionCheckThread::~ConnectionCheckThread() = default;

void ConnectionCheckThread::Event_Run() {
    if (!m_lock || !s)
        return;
    m_lock->Enter();
    m_entered = true;
    s->connected = false;
    s->Secure = true;
    // The socket connects (handshake and certificate checks included) and its Connected event drops
    // the connection at once: no request is sent, no status read.
    s->Get("https://" + Settings::SecureHost());
    const int64_t start = Ticks();
    // `connected` is tested before the time, so a connection reported during the last pass counts.
    // A socket that has finished without connecting (refused, handshake failed) is the answer too.
    while (!s->connected && !s->IsFinished() && Ticks() - start < m_limitTicks) {
        s->Poll();
        YieldPoint();
    }
    s->Close();
    connected = s->connected;
    m_lock->Leave();
}
