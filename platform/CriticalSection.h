// A lock between cooperative threads. Enter waits (yielding) until the section is free or already
// held by the caller; TryEnter never waits.
#pragma once

class Thread;

class CriticalSection {
public:
    void Enter();
    bool TryEnter();
    void Leave();
    bool IsHeld() const { return m_count > 0; }

private:
    const void* m_owner = nullptr;
    int m_count = 0;
};
