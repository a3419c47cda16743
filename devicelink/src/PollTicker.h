// CPollTicker: the periodic tick that drives the poll, on a thread of its own.
//
// The tick must come on time while the process is busy elsewhere: the thread runs at
// time-critical priority (above every thread of a normal program, as the system's
// multimedia timer thread does), shares nothing with other timers of the process, and
// wakes when CPollPhase says: on a grid of the period, whose phase follows the
// arrivals of the reports the ticks take, a late tick not shifting the ones after it.
// A tick whose report is expected any moment waits for it a little (asking the
// owner, a millisecond at a time) rather than leave it a whole period behind. The
// system timer resolution is raised to the given one while it runs.
//
// The thread keeps the module that holds this code loaded until it has ended, so a
// tick may end the ticker (its owner is deleted inside the tick) and the library may
// be freed meanwhile. A call of the owner's that does not return (a client callback
// waiting for the thread that stops the ticker, say) is not waited for without end:
// the thread is let go, never killed, and tells the owner when that call returns.
// A tick that woke two periods or more late is traced to the program's output.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "PollCalls.h"
#include "PollClock.h"

class CPollTicker {
public:
    // Starts ticking; the first tick comes one period from now (never, when the
    // thread could not be made).
    CPollTicker(UINT periodMs, UINT resolutionMs, PollCalls calls,
                std::shared_ptr<CPollClock> clock = SystemPollClock());
    ~CPollTicker();
    CPollTicker(const CPollTicker&) = delete;
    CPollTicker& operator=(const CPollTicker&) = delete;

    // No call of the owner's starts once it returns. From another thread it waits for
    // the thread to end (a call in progress, and at most one period of its sleep);
    // from inside a call it returns at once and the thread ends when that call returns.
    void Stop();
    // The same, waiting at most waitMs for a call in progress: true when none is in
    // progress any more, or when called from inside it; false when one still ran,
    // and then afterCall runs on the ticker's thread once that call has returned (the
    // thread then ends). After false the caller may already be deleted by afterCall:
    // it touches nothing of its own any more.
    bool StopWithin(DWORD waitMs, std::function<void()> afterCall);

private:
    struct Shared;
    static DWORD WINAPI ThreadMain(LPVOID shared);

    std::shared_ptr<Shared> m_shared;
    HANDLE m_thread = nullptr;
};
