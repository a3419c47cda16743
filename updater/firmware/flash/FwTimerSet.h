// Periodic timers kept as deadlines on an outside clock: starting, restarting and
// stopping them is plain bookkeeping, and a caller's tick asks which are due. The
// flashing protocol keeps its timers here, so that stopping one from any thread takes
// effect at once and tests can run the protocol on a clock of their own.
#pragma once

#include <windows.h>

#include <vector>

class CFwTimerSet {
public:
    // Starts the timer, or restarts it from `nowMs` when it runs.
    void Start(int id, DWORD periodMs, DWORD nowMs);
    // True when the timer ran.
    bool Stop(int id);
    void StopAll();
    bool IsRunning(int id) const;
    bool Any() const { return !m_timers.empty(); }
    DWORD Period(int id) const;  // 0 when it does not run

    // A running timer due at `nowMs` (the earliest deadline first, then the lowest id),
    // or 0 when none is. The timer's next deadline becomes `nowMs` plus its period, so
    // a timer fires at most once for a given `nowMs` and never catches up in a burst.
    int TakeDue(DWORD nowMs);

private:
    struct Timer {
        int id;
        DWORD periodMs;
        DWORD dueMs;
    };

    std::vector<Timer> m_timers;
};
