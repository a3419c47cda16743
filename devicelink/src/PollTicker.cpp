#include "PollTicker.h"

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "PollPhase.h"
#include "classlib/Sync.h"
#include "dll/Cdll.h"
#include "sysutil/TraceLine.h"

struct CPollTicker::Shared {
    UINT periodMs;
    UINT resolutionMs;
    PollCalls calls;
    std::shared_ptr<CPollClock> clock;
    std::atomic<bool> stopping{false};  // set once, never reset
    // Around the start and the end of every call of the owner's, and around the stop's
    // look whether one is in progress.
    CCriticalSection gate;
    bool calling = false;             // under the gate
    std::function<void()> afterCall;  // under the gate; see StopWithin
    DWORD threadId = 0;
    HMODULE module = nullptr;  // this code's module, held while the thread runs
    CQueuedTraceLines traceLines;  // which the ticker tells without waiting for the output

    // Runs one call of the owner's unless the ticker is stopping; false when it is. A
    // stop that let the thread go during the call left what is to run after it.
    template <typename Call>
    bool CallOwner(Call call) {
        {
            CSingleLock lock(&gate, TRUE);
            if (stopping) return false;
            calling = true;
        }
        call();
        std::function<void()> after;
        {
            CSingleLock lock(&gate, TRUE);
            calling = false;
            after = std::move(afterCall);
        }
        if (after) after();
        return true;
    }

    // Until a report waits or the limit has passed, asking a millisecond apart; false
    // when the ticker is stopping.
    bool AwaitReport(LONGLONG limit) {
        while (clock->Now() < limit) {
            bool waiting = true;
            if (!CallOwner([&] { waiting = calls.reportWaiting(); })) return false;
            if (waiting) return true;
            clock->Sleep(1);
        }
        return true;
    }
};

CPollTicker::CPollTicker(UINT periodMs, UINT resolutionMs, PollCalls calls, std::shared_ptr<CPollClock> clock)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->periodMs = std::max<UINT>(periodMs, 1);
    m_shared->resolutionMs = resolutionMs;
    m_shared->calls = std::move(calls);
    m_shared->clock = std::move(clock);
    m_shared->module = Cdll::ReferenceOwnModule();
    auto* handOver = new std::shared_ptr<Shared>(m_shared);
    DWORD threadId = 0;
    m_thread = CreateThread(nullptr, 0, &CPollTicker::ThreadMain, handOver, CREATE_SUSPENDED, &threadId);
    if (!m_thread) {
        delete handOver;
        if (m_shared->module) FreeLibrary(m_shared->module);
        return;
    }
    m_shared->threadId = threadId;
    SetThreadPriority(m_thread, THREAD_PRIORITY_TIME_CRITICAL);
    ResumeThread(m_thread);
}

// The thread holds its own share of the shared state, which goes with the last one.
CPollTicker::~CPollTicker() { Stop(); }

void CPollTicker::Stop() { StopWithin(INFINITE, nullptr); }

bool CPollTicker::StopWithin(DWORD waitMs, std::function<void()> afterCall) {
    if (!m_thread) return true;
    // A share of its own: this object may be deleted by afterCall before this returns.
    const std::shared_ptr<Shared> shared = m_shared;
    shared->stopping = true;
    const bool inside = GetCurrentThreadId() == shared->threadId;
    const bool ended = !inside && WaitForSingleObject(m_thread, waitMs) == WAIT_OBJECT_0;
    CloseHandle(m_thread);
    m_thread = nullptr;
    if (inside || ended) return true;
    CSingleLock lock(&shared->gate, TRUE);
    if (!shared->calling) return true;  // it sees the stop before its next call
    shared->afterCall = std::move(afterCall);
    return false;
}

namespace {

void SleepUntil(CPollClock& clock, LONGLONG due, LONGLONG frequency) {
    const LONGLONG left = due - clock.Now();
    if (left > 0) clock.Sleep(static_cast<DWORD>((left * 1000 + frequency - 1) / frequency));
}

// A tick that woke two periods or more after it was due: the machine did not run the
// ticker's thread meanwhile (a timer's own lateness is a millisecond or two), and no
// sample moved on. Traced for whoever reads the program's output.
void TraceLateWake(LONGLONG due, LONGLONG woke, LONGLONG period, LONGLONG frequency) {
    if (woke - due < 2 * period) return;
    QueueTraceLine("qv_rc", "poll held up: a tick came %.1f ms after it was due (counters %lld to %lld)",
              static_cast<double>(woke - due) * 1000.0 / static_cast<double>(frequency), static_cast<long long>(due),
              static_cast<long long>(woke));
}

}  // namespace

DWORD WINAPI CPollTicker::ThreadMain(LPVOID handOver) {
    std::shared_ptr<Shared> shared = std::move(*static_cast<std::shared_ptr<Shared>*>(handOver));
    delete static_cast<std::shared_ptr<Shared>*>(handOver);

    const bool fineTimer = shared->resolutionMs > 0 && timeBeginPeriod(shared->resolutionMs) == TIMERR_NOERROR;
    CPollClock& clock = *shared->clock;
    const LONGLONG frequency = clock.Frequency();
    const LONGLONG period = frequency * shared->periodMs / 1000;
    CPollPhase phase(period, frequency, clock.Now() + period);
    for (;;) {
        SleepUntil(clock, phase.Due(), frequency);
        TraceLateWake(phase.Due(), clock.Now(), period, frequency);
        if (shared->calls.reportWaiting && !shared->AwaitReport(phase.WaitLimit())) break;
        const LONGLONG began = clock.Now();
        std::vector<LONGLONG> arrivals;
        if (!shared->CallOwner([&] { arrivals = shared->calls.tick(); }) || shared->stopping) break;
        phase.Ticked(began, clock.Now(), arrivals);
    }
    if (fineTimer) timeEndPeriod(shared->resolutionMs);
    const HMODULE module = shared->module;
    shared.reset();
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}
