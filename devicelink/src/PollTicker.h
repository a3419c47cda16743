// CPollTicker: the periodic tick that drives the poll, on a thread of its own.
//
// The tick must come on time while the process is busy elsewhere: the thread runs at
// time-critical priority (above every thread of a normal program, as the system's
// multimedia timer thread does), shares nothing with other timers of the process, and
// wakes on a grid of the period, so a late tick does not shift the ticks after it;
// ticks missed while one ran long are dropped rather than run back to back. The grid's
// phase follows the arrivals of the reports the ticks take (CPollPhase). The system
// timer resolution is raised to the given one while it runs.
//
// The thread keeps the module that holds this code loaded until it has ended, so a
// tick may end the ticker (its owner is deleted inside the tick) and the library may
// be freed meanwhile.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

class CPollTicker {
public:
    // Starts ticking; the first tick comes one period from now (never, when the
    // thread could not be made). A tick gives when the reports it took arrived
    // (performance counter, oldest first).
    CPollTicker(UINT periodMs, UINT resolutionMs, std::function<std::vector<LONGLONG>()> tick);
    ~CPollTicker();
    CPollTicker(const CPollTicker&) = delete;
    CPollTicker& operator=(const CPollTicker&) = delete;

    // No tick starts once it returns. From another thread it waits for the thread to
    // end (a tick in progress, and at most one period of its sleep); from inside a tick
    // it returns at once and the thread ends when that tick returns.
    void Stop();

private:
    struct Shared;
    static DWORD WINAPI ThreadMain(LPVOID shared);

    std::shared_ptr<Shared> m_shared;
    HANDLE m_thread = nullptr;
};
