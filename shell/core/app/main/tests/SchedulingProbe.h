// A witness of how the machine schedules threads like the program's main thread that
// the program cannot make: a thread of the test's own process, of the same priority
// (the main thread of a program the manager starts keeps the normal priority of a
// normal process), that sleeps a few ms over and over and keeps each wake that came
// late, a hold-up, in performance-counter times. When the machine starves threads of
// that priority, this one is held up too; the program's own work (its drawing, its
// locks, its waits, its messages) holds up the program's thread, not this one.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

#include "HoldUpLog.h"

class CSchedulingProbe {
public:
    // Wakes this much later than due are kept: two of its periods it did not get to run.
    static constexpr double kKeptMs = 8;

    CSchedulingProbe() = default;
    ~CSchedulingProbe() { Stop(); }
    CSchedulingProbe(const CSchedulingProbe&) = delete;
    CSchedulingProbe& operator=(const CSchedulingProbe&) = delete;

    void Start() {
        Stop();
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

    // The hold-ups so far: each from when the thread was due to wake to when it woke.
    const CHoldUpLog& HoldUps() const { return m_holdUps; }

private:
    // A plain sleep, which waits on no other process (not even Wine's server): only
    // the machine's scheduling makes its wake late.
    static constexpr DWORD kWakeEveryMs = 4;

    void Run() {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        // Due a period after the last wake: a hold-up between a wake and the next sleep
        // counts too.
        for (LONGLONG woke = counters::Now(); !m_stop;) {
            Sleep(kWakeEveryMs);
            const LONGLONG due = woke + counters::FromMs(kWakeEveryMs);
            woke = counters::Now();
            m_holdUps.Add(due, woke);
        }
    }

    std::atomic<bool> m_stop{true};
    CHoldUpLog m_holdUps{kKeptMs};
    std::thread m_thread;
};
