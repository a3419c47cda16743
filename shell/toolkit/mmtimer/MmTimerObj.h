// CMmTimerObj: any number of periodic multimedia timers per object, each known by
// an id the object chooses. Every tick reaches OnMmTimer on winmm's timer thread
// with the object's lock held, so ticks keep a steady pace while the thread that
// owns the object is busy.
#pragma once

#include <windows.h>

#include <list>

#include "classlib/Sync.h"

class CMmTimerObj {
public:
    // The animation period of the main program's controls.
    static const UINT kDefaultPeriodMs = 30;

    // Raises the system timer resolution to the finest the machine offers for the
    // object's whole life.
    CMmTimerObj();
    virtual ~CMmTimerObj();
    CMmTimerObj(const CMmTimerObj&) = delete;
    CMmTimerObj& operator=(const CMmTimerObj&) = delete;

    // Starts the periodic timer for id, or restarts it when it runs; returns id.
    // A timer winmm refuses still gets a record, which never ticks. Id 0 runs but is
    // never delivered.
    int SetMmTimer(int id, UINT periodMs = kDefaultPeriodMs);
    // Stops the timer for id: TRUE when a running timer was stopped, FALSE when there
    // was none or it never started. Once it returns no tick of that timer is delivered
    // any more; it may be called from OnMmTimer. Never call it while holding, on
    // another thread, a lock that OnMmTimer waits for.
    BOOL KillMmTimer(int id);

    // Number of timer records (running timers and refused ones).
    int GetTimerCount() const;
    // The timer resolution in milliseconds chosen at construction.
    UINT GetResolution() const { return m_resolution; }

protected:
    // One tick of the timer with this id; runs on the timer thread, lock held.
    virtual void OnMmTimer(int id);
    // Stops every timer. A subclass whose OnMmTimer uses its own members calls it in
    // its destructor, before those members go.
    void KillAllMmTimers();

private:
    struct TimerRecord {
        int id;
        UINT handle;  // winmm's event id; 0 when the start failed
        UINT period;
    };

    static void CALLBACK TimerProc(UINT handle, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void DispatchTimer(UINT handle);
    // Takes the record of id out of the list; false when there is none.
    bool UnlinkTimer(int id, TimerRecord& record);
    static bool KillEvent(UINT handle, int attempts);

    std::list<TimerRecord> m_timers;  // in the order they were started
    UINT m_resolution = 1;
    mutable CCriticalSection m_lock;
};
