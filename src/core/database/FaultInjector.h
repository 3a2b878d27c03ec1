#pragma once

// Makes one statement of a connection fail as a failing disk would, so tests can sweep a failure over
// every statement of a write. Set on a Database by tests only; a connection without one pays a null check.
class FaultInjector
{
public:
    // Fails the call numbered failAt (0 is the next one); a negative number fails none and only counts.
    explicit FaultInjector(int failAt = -1)
        : m_failAt(failAt)
    { }

    // Counts one statement call; true when this is the one to fail.
    bool nextCallFails()
    {
        if (m_calls++ != m_failAt)
            return false;
        m_hit = true;
        return true;
    }

    int calls() const { return m_calls; }
    bool hit() const { return m_hit; }

private:
    int m_failAt;
    int m_calls = 0;
    bool m_hit = false;
};
