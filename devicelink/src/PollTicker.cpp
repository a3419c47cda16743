#include "PollTicker.h"

#include <mmsystem.h>

#include <algorithm>
#include <atomic>

#include "PollPhase.h"
#include "dll/Cdll.h"

struct CPollTicker::Shared {
    UINT periodMs;
    UINT resolutionMs;
    std::function<std::vector<LONGLONG>()> tick;
    std::atomic<bool> stopping{false};  // set once, never reset
    DWORD threadId = 0;
    HMODULE module = nullptr;  // this code's module, held while the thread runs
};

namespace {

LONGLONG CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

LONGLONG CounterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

}  // namespace

CPollTicker::CPollTicker(UINT periodMs, UINT resolutionMs, std::function<std::vector<LONGLONG>()> tick)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->periodMs = std::max<UINT>(periodMs, 1);
    m_shared->resolutionMs = resolutionMs;
    m_shared->tick = std::move(tick);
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

void CPollTicker::Stop() {
    if (!m_thread) return;
    m_shared->stopping = true;
    if (GetCurrentThreadId() != m_shared->threadId) WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
}

DWORD WINAPI CPollTicker::ThreadMain(LPVOID handOver) {
    std::shared_ptr<Shared> shared = std::move(*static_cast<std::shared_ptr<Shared>*>(handOver));
    delete static_cast<std::shared_ptr<Shared>*>(handOver);

    const bool fineTimer = shared->resolutionMs > 0 && timeBeginPeriod(shared->resolutionMs) == TIMERR_NOERROR;
    const LONGLONG frequency = CounterFrequency();
    const LONGLONG period = frequency * shared->periodMs / 1000;
    CPollPhase phase(period, frequency);
    LONGLONG due = CounterNow() + period;
    for (;;) {
        const LONGLONG left = due - CounterNow();
        const DWORD waitMs = left > 0 ? static_cast<DWORD>((left * 1000 + frequency - 1) / frequency) : 0;
        // A plain sleep, not a wait on an object: under Wine a wait with a time-out
        // goes through the server and wakes later on a busy machine. A stop is seen
        // within one period.
        if (waitMs) Sleep(waitMs);
        if (shared->stopping) break;
        const std::vector<LONGLONG> arrivals = shared->tick();
        if (shared->stopping) break;
        due = phase.Next(due, arrivals);
        // A tick that ran long does not bring on the ones it overran: the next grid
        // point still ahead.
        const LONGLONG now = CounterNow();
        if (due <= now) due += ((now - due) / period + 1) * period;
    }
    if (fineTimer) timeEndPeriod(shared->resolutionMs);
    const HMODULE module = shared->module;
    shared.reset();
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}
