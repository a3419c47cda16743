#include "mmtimer/MmTimerObj.h"

#include <mmsystem.h>

namespace {

// A kill that fails is tried again this many times, 10 ms apart.
const int kKillAttempts = 11;
const DWORD kKillRetryMs = 10;

UINT FinestResolution() {
    TIMECAPS caps = {};
    timeGetDevCaps(&caps, sizeof(caps));
    return caps.wPeriodMin < caps.wPeriodMax ? caps.wPeriodMin : caps.wPeriodMax;
}

}  // namespace

CMmTimerObj::CMmTimerObj() {
    CSingleLock lock(&m_lock, TRUE);
    m_resolution = FinestResolution();
    timeBeginPeriod(m_resolution);
}

CMmTimerObj::~CMmTimerObj() {
    KillAllMmTimers();
    timeEndPeriod(m_resolution);
}

// Timers are started with the synchronous-kill flag: once timeKillEvent returns,
// no callback of that timer runs or will run, so neither a record nor the object
// can be freed under a tick. The kill is therefore always made outside the lock
// (a tick waiting for the lock would otherwise wait for the killer and the killer
// for the tick), except from a tick itself, where winmm does not wait.
int CMmTimerObj::SetMmTimer(int id, UINT periodMs) {
    TimerRecord old;
    if (UnlinkTimer(id, old) && old.handle) KillEvent(old.handle, kKillAttempts);

    CSingleLock lock(&m_lock, TRUE);
    const UINT handle = timeSetEvent(periodMs, m_resolution, &CMmTimerObj::TimerProc, reinterpret_cast<DWORD_PTR>(this),
                                     TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    m_timers.push_back(TimerRecord{id, handle, periodMs});
    return id;
}

BOOL CMmTimerObj::KillMmTimer(int id) {
    TimerRecord record;
    if (!UnlinkTimer(id, record) || !record.handle) return FALSE;
    KillEvent(record.handle, kKillAttempts);
    return TRUE;
}

void CMmTimerObj::KillAllMmTimers() {
    std::list<TimerRecord> timers;
    {
        CSingleLock lock(&m_lock, TRUE);
        timers.swap(m_timers);
    }
    // Newest first, as the records are taken from the tail.
    for (auto it = timers.rbegin(); it != timers.rend(); ++it)
        if (it->handle) KillEvent(it->handle, 1);
}

int CMmTimerObj::GetTimerCount() const {
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<int>(m_timers.size());
}

void CMmTimerObj::OnMmTimer(int) {}

bool CMmTimerObj::UnlinkTimer(int id, TimerRecord& record) {
    CSingleLock lock(&m_lock, TRUE);
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->id == id) {
            record = *it;
            m_timers.erase(it);
            return true;
        }
    }
    return false;
}

bool CMmTimerObj::KillEvent(UINT handle, int attempts) {
    for (int i = 0; i < attempts; ++i) {
        if (timeKillEvent(handle) == TIMERR_NOERROR) return true;
        Sleep(kKillRetryMs);
    }
    return false;
}

void CALLBACK CMmTimerObj::TimerProc(UINT handle, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    if (user) reinterpret_cast<CMmTimerObj*>(user)->DispatchTimer(handle);
}

void CMmTimerObj::DispatchTimer(UINT handle) {
    CSingleLock lock(&m_lock, TRUE);
    for (const TimerRecord& record : m_timers) {
        if (record.handle == handle) {
            // A tick of a timer that was killed while it waited finds no record.
            if (record.id != 0) OnMmTimer(record.id);
            return;
        }
    }
}
