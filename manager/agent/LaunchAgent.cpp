/*
 * Keeps one main program running for each attached touch monitor, from a low-priority thread that
 * waits on events. A refresh compares the devices with the answers of the running programs and
 * rebuilds the queue; if it queued anything, it signals launch-next. A launch step takes one
 * entry, starts its program with the lock released, then stores the window in the entry. The
 * program's report closes the circle: success signals the next launch, failure arms a retry timer
 * or gives the entry up.
 */
#include "agent/LaunchAgent.h"

#include "agent/ManagerIpcCodes.h"

namespace {
constexpr DWORD kAgentWakeMs = 1000;
}

BOOL CLaunchAgent::Start() {
    Stop();
    m_stop = false;
    // Created suspended so that m_bAutoDelete is cleared before the thread can run; otherwise the
    // thread object could delete itself at its end while Stop still waits on its handle.
    m_pThread = AfxBeginThread(&CLaunchAgent::AgentThreadProc, this, THREAD_PRIORITY_IDLE, 0, CREATE_SUSPENDED);
    if (!m_pThread) return FALSE;
    m_pThread->m_bAutoDelete = FALSE;
    m_pThread->ResumeThread();
    return TRUE;
}

// Has no time limit: a launch step under way is finished first, however long the program's start
// takes. Calling it on the agent thread would wait for itself.
void CLaunchAgent::Stop() {
    if (!m_pThread) return;
    m_stop = true;
    m_quit.SetEvent();
    WaitForSingleObject(m_pThread->m_hThread, INFINITE);
    delete m_pThread;
    m_pThread = nullptr;
}

UINT CLaunchAgent::AgentThreadProc(LPVOID self) {
    static_cast<CLaunchAgent*>(self)->RunAgent();
    return 0;
}

void CLaunchAgent::RunAgent() {
    // In order of priority: a wait reports the lowest signalled handle.
    const HANDLE events[] = {m_refresh, m_launchNext, m_quit};
    while (!m_stop) {
        switch (WaitForMultipleObjects(ARRAYSIZE(events), events, FALSE, kAgentWakeMs)) {
        case WAIT_OBJECT_0: RefreshStep(); break;
        case WAIT_OBJECT_0 + 1: LaunchNextStep(); break;
        case WAIT_OBJECT_0 + 2:
            ClearQueue();
            m_stop = true;
            break;
        default: break;  // a time-out only tests the stop flag again
        }
    }
}

void CLaunchAgent::RefreshStep() {
    // Both timers are stopped first because this rebuild replaces what they were waiting for. If
    // it returns FALSE, the old queue stays as it was and the refresh timer is armed again.
    m_host.SetRetryTimer(TIMER_RETRY_REFRESH_LAUNCH_LIST, 0);
    m_host.SetRetryTimer(TIMER_RETRY_LAUNCH_NEXT_ITEM, 0);
    CSingleLock lock(&m_queueLock, TRUE);
    if (!RebuildQueue()) m_host.SetRetryTimer(TIMER_RETRY_REFRESH_LAUNCH_LIST, kRetryRefreshPeriodMs);
}

BOOL CLaunchAgent::RebuildQueue() {
    const CTouchApiLoader* touch = m_host.GetTouchApi();
    if (!touch) return FALSE;

    TargetCounts counts;
    int deviceCount = 0;
    // Without a usable device count the counts stay 0, so nothing is missing and the rebuild
    // leaves the queue empty.
    if (touch->m_pfnGetNumDevice && touch->m_pfnGetNumDevice(&deviceCount) == PMR_OK && touch->m_pfnGetDeviceInfo) {
        for (int index = 0; index < deviceCount; ++index) {
            PMR_TOUCH_DEVICE_INFO info = {};
            if (touch->m_pfnGetDeviceInfo(index, &info) == PMR_OK) counts.AddDevice(info.deviceType);
        }
    }
    for (HWND window : m_host.CollectTapdecks()) counts.AddAnswer(m_host.AskTapdeck(window));
    // A main program still choosing its monitor may yet take one of the devices.
    if (counts.unassigned > 0) return FALSE;

    int enable[kModelRowCount] = {};
    m_host.GetEnableValues(enable);
    ++m_queueGeneration;
    if (RebuildLaunchQueue(m_queue, counts, enable, m_host.GetManagerWindow(), m_host.GetTouchLcdParam()) > 0)
        m_launchNext.SetEvent();
    return TRUE;
}

void CLaunchAgent::LaunchNextStep() {
    CString commandLine;
    size_t index = 0;
    unsigned generation = 0;
    {
        CSingleLock lock(&m_queueLock, TRUE);
        LaunchEntry* entry = NextEntryToLaunch(m_queue);
        if (!entry) {
            lock.Unlock();
            m_host.PromoteModels();
            return;
        }
        commandLine = entry->commandLine;
        // The index is kept, not the pointer: once the lock is released, a rebuild may clear the
        // vector and the pointer would dangle.
        index = static_cast<size_t>(entry - m_queue.data());
        generation = m_queueGeneration;
        // Set under the same lock that picked the entry, so a report arriving at any moment of the
        // start is kept in m_earlyReports.
        m_launchInFlight = true;
        m_earlyReports.clear();
    }

    const HWND window = m_host.LaunchTapdeck(commandLine);

    std::vector<EarlyReport> early;
    {
        CSingleLock lock(&m_queueLock, TRUE);
        m_launchInFlight = false;
        early.swap(m_earlyReports);
        // If the queue was rebuilt or emptied during the start, the same index may hold another
        // entry, so the window and the early reports are dropped.
        if (generation == m_queueGeneration && index < m_queue.size()) {
            LaunchEntry& entry = m_queue[index];
            entry.window = window;
            entry.startedWithoutWindow = !window;
            for (const EarlyReport& report : early) {
                // Without its window, the report that came meanwhile is the started program's.
                if (!entry.window) entry.window = report.sender;
                if (report.sender == entry.window) ApplyReport(entry, report.succeeded);
            }
        }
    }
    if (!window) m_host.PromoteModels();
}

void CLaunchAgent::OnTapdeckReport(HWND sender, BOOL succeeded) {
    // Queued entries hold a null window, so a null sender would match one that was never started.
    if (!sender) return;
    CSingleLock lock(&m_queueLock, TRUE);
    // The order of the tests matters: a known window first, then the start in flight, and last an
    // entry whose window never showed. A report that fits none is ignored.
    if (LaunchEntry* entry = FindStartedEntry(m_queue, sender)) ApplyReport(*entry, succeeded);
    else if (m_launchInFlight) m_earlyReports.push_back({sender, succeeded});
    else if (LaunchEntry* late = FindEntryStartedWithoutWindow(m_queue)) {
        // A program slower to show its window than the start waits: its report still
        // moves the queue on, instead of leaving the next monitors without programs.
        late->window = sender;
        ApplyReport(*late, succeeded);
    }
}

void CLaunchAgent::ApplyReport(LaunchEntry& entry, BOOL succeeded) {
    if (succeeded) {
        entry.launched = TRUE;
        m_launchNext.SetEvent();
        return;
    }
    // Queued again: the same command line is started once more, later each time.
    entry.window = nullptr;
    // With window null again, NextEntryToLaunch finds this entry once more, ahead of those behind
    // it.
    entry.startedWithoutWindow = FALSE;
    ++entry.failures;
    const UINT delay = RetryDelayAfterFailures(entry.failures);
    if (delay) {
        // No event is set here, so the timer paces the next launch. Failures 1 to 4 take this
        // path; the fifth gets delay 0 and falls through to giving up.
        m_host.SetRetryTimer(TIMER_RETRY_LAUNCH_NEXT_ITEM, delay);
        return;
    }
    entry.givenUp = TRUE;
    m_host.ReportLaunchGivenUp();
    // The monitors of other entries still get their programs.
    m_launchNext.SetEvent();
}

void CLaunchAgent::ApplyTouchLcdParam(DWORD touchLcdParam) {
    CSingleLock lock(&m_queueLock, TRUE);
    for (LaunchEntry& entry : m_queue) {
        if (entry.window) {
            // The program may have ended since its start. The message is posted, not sent, so a
            // hung program cannot block this thread while it holds the lock.
            if (IsWindow(entry.window))
                PostMessageW(entry.window, TapdeckIpcMessage(), AGENT_TD_TOUCH_LCD_PARAM,
                             static_cast<LPARAM>(touchLcdParam));
        } else {
            entry.commandLine = ReplaceTouchLcdParam(entry.commandLine, touchLcdParam);
        }
    }
}

void CLaunchAgent::ClearQueue() {
    CSingleLock lock(&m_queueLock, TRUE);
    m_queue.clear();
    // Tells a start in flight that its entry is gone, even if a later rebuild fills the same
    // index.
    ++m_queueGeneration;
}

LaunchQueue CLaunchAgent::GetQueue() {
    CSingleLock lock(&m_queueLock, TRUE);
    return m_queue;
}
