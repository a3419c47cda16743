/*
 * Keeps each running timer as an entry with an absolute deadline and lets the caller's clock
 * decide what is due. Deadlines are compared by signed difference, so the order survives a clock
 * wrap as long as the times lie less than 2^31 ms apart.
 */
#include "flash/FwTimerSet.h"

#include <algorithm>

namespace {

// Milliseconds from b to a on a clock that wraps; negative when a comes first.
LONG Difference(DWORD a, DWORD b) { return static_cast<LONG>(a - b); }

}  // namespace

void CFwTimerSet::Start(int id, DWORD periodMs, DWORD nowMs) {
    // Dropping the old entry first keeps one entry per id, so Stop and Period may end at the first
    // match.
    Stop(id);
    m_timers.push_back(Timer{id, periodMs, nowMs + periodMs});
}

bool CFwTimerSet::Stop(int id) {
    const auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == m_timers.end()) return false;
    m_timers.erase(it);
    return true;
}

void CFwTimerSet::StopAll() { m_timers.clear(); }

bool CFwTimerSet::IsRunning(int id) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
}

DWORD CFwTimerSet::Period(int id) const {
    for (const Timer& t : m_timers)
        if (t.id == id) return t.periodMs;
    return 0;
}

int CFwTimerSet::TakeDue(DWORD nowMs) {
    Timer* due = nullptr;
    for (Timer& t : m_timers) {
        if (Difference(nowMs, t.dueMs) < 0) continue;
        const bool earlier = !due || Difference(t.dueMs, due->dueMs) < 0 || (t.dueMs == due->dueMs && t.id < due->id);
        if (earlier) due = &t;
    }
    if (!due) return 0;
    due->dueMs = nowMs + due->periodMs;
    return due->id;
}
