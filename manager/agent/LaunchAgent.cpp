#include "agent/LaunchAgent.h"

#include "agent/ManagerIpcCodes.h"

namespace {
constexpr DWORD kAgentWakeMs = 1000;
}

BOOL CLaunchAgent::Start() {
    Stop();
    m_stop = false;
    m_pThread = AfxBeginThread(&CLaunchAgent::AgentThreadProc, this, THREAD_PRIORITY_IDLE, 0, CREATE_SUSPENDED);
    if (!m_pThread) return FALSE;
    m_pThread->m_bAutoDelete = FALSE;
    m_pThread->ResumeThread();
    return TRUE;
}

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
    m_host.SetRetryTimer(TIMER_RETRY_REFRESH_LAUNCH_LIST, false);
    m_host.SetRetryTimer(TIMER_RETRY_LAUNCH_NEXT_ITEM, false);
    CSingleLock lock(&m_queueLock, TRUE);
    if (!RebuildQueue()) m_host.SetRetryTimer(TIMER_RETRY_REFRESH_LAUNCH_LIST, true);
}

BOOL CLaunchAgent::RebuildQueue() {
    const CTouchApiLoader* touch = m_host.GetTouchApi();
    if (!touch) return FALSE;

    TargetCounts counts;
    int deviceCount = 0;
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
    if (RebuildLaunchQueue(m_queue, counts, enable, m_host.GetManagerWindow(), m_host.GetTouchLcdParam()) > 0)
        m_launchNext.SetEvent();
    return TRUE;
}

void CLaunchAgent::LaunchNextStep() {
    bool started = false;
    {
        CSingleLock lock(&m_queueLock, TRUE);
        if (LaunchEntry* entry = NextEntryToLaunch(m_queue)) {
            entry->window = m_host.LaunchTapdeck(entry->commandLine);
            started = entry->window != nullptr;
        }
    }
    if (!started) m_host.PromoteModels();
}

void CLaunchAgent::OnTapdeckReport(HWND sender, BOOL succeeded) {
    if (!sender) return;
    CSingleLock lock(&m_queueLock, TRUE);
    LaunchEntry* entry = FindStartedEntry(m_queue, sender);
    if (!entry) return;
    if (succeeded) {
        entry->launched = TRUE;
        m_launchNext.SetEvent();
    } else {
        // Queued again: the retry timer starts the same command line once more.
        entry->window = nullptr;
        m_host.SetRetryTimer(TIMER_RETRY_LAUNCH_NEXT_ITEM, true);
    }
}

void CLaunchAgent::ApplyTouchLcdParam(DWORD touchLcdParam) {
    CSingleLock lock(&m_queueLock, TRUE);
    for (LaunchEntry& entry : m_queue) {
        if (entry.window) {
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
}

LaunchQueue CLaunchAgent::GetQueue() {
    CSingleLock lock(&m_queueLock, TRUE);
    return m_queue;
}
