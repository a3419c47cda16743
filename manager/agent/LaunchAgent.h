// CLaunchAgent: the manager's agent thread and its launch queue.
//
// The dialog's thread feeds the agent through three auto-reset events: refresh
// (count the touch monitors and the running main programs, queue the missing
// ones), launch-next (start the first queued main program) and quit. The agent
// starts main programs one at a time: the next only after the previous one
// reported its start (OnTapdeckReport). Both threads touch the queue only under
// the queue lock, and neither holds it while a main program starts, so a program
// hung at its start never stalls the dialog's thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "agent/LaunchQueue.h"
#include "touchapiloader/TouchApiLoader.h"
#include "agent/TapdeckWindows.h"
#include "classlib/Sync.h"
#include "classlib/Thread.h"

// The retry timers of the manager's dialog that the agent uses.
constexpr UINT_PTR TIMER_RETRY_REFRESH_LAUNCH_LIST = 1100;
constexpr UINT_PTR TIMER_RETRY_LAUNCH_NEXT_ITEM = 1101;
constexpr UINT kRetryRefreshPeriodMs = 700;

// What the agent needs of the manager. Called on the agent thread unless noted.
class ILaunchAgentHost {
public:
    virtual ~ILaunchAgentHost() = default;
    // The touch interface; null while it is not loaded. Each entry may be null.
    virtual const CTouchApiLoader* GetTouchApi() = 0;
    // The window the main programs report to (the manager's dialog).
    virtual HWND GetManagerWindow() = 0;
    virtual void GetEnableValues(int (&enable)[kModelRowCount]) = 0;
    virtual DWORD GetTouchLcdParam() = 0;
    // Starts a retry timer of the dialog with the period, or stops it (period 0); any thread.
    virtual void SetRetryTimer(UINT_PTR id, UINT periodMs) = 0;
    virtual std::vector<HWND> CollectTapdecks() { return ::CollectTapdeckWindows(); }
    virtual LRESULT AskTapdeck(HWND window) { return ::AskTapdeckTarget(window, GetManagerWindow()); }
    // Starts one main program with the command line; its main window or null.
    virtual HWND LaunchTapdeck(const CString& commandLine) = 0;
    // Marks models that have device profiles as shown (after a launch step).
    virtual void PromoteModels() = 0;
    // A main program found no free monitor too often and is not started again until
    // the monitors change; the user is told. Any thread (the agent's, under its queue
    // lock, or the dialog's): the host hands the telling to its own thread.
    virtual void ReportLaunchGivenUp() = 0;
};

class CLaunchAgent {
public:
    explicit CLaunchAgent(ILaunchAgentHost& host) : m_host(host) {}
    ~CLaunchAgent() { Stop(); }
    CLaunchAgent(const CLaunchAgent&) = delete;
    CLaunchAgent& operator=(const CLaunchAgent&) = delete;

    // Stops a running agent, then starts the thread at idle priority.
    BOOL Start();
    // Ends the thread (the queue is emptied) and waits for it. Call without the queue lock.
    void Stop();
    BOOL IsRunning() const { return m_pThread != nullptr; }

    void RequestRefresh() { m_refresh.SetEvent(); }
    void RequestLaunchNext() { m_launchNext.SetEvent(); }

    // The dialog's thread: a main program reported its start (1002) or its failure
    // (1500). A failed start is retried later, less often each time, and given up
    // after kMaxLaunchFailures.
    void OnTapdeckReport(HWND sender, BOOL succeeded);
    // The dialog's thread: tells the running main programs the new parameter and
    // rewrites the queued command lines.
    void ApplyTouchLcdParam(DWORD touchLcdParam);
    // Deletes every queue entry.
    void ClearQueue();
    // A copy of the queue, taken under the lock.
    LaunchQueue GetQueue();
    CCriticalSection& GetQueueLock() { return m_queueLock; }

    // The agent's steps, run by the thread; callable directly by tests.
    void RefreshStep();
    void LaunchNextStep();
    // Rebuilds the queue (with the lock held). FALSE when the touch interface is
    // missing or a main program is still choosing its monitor: retry later.
    BOOL RebuildQueue();

private:
    static UINT AgentThreadProc(LPVOID self);
    void RunAgent();
    // With the lock held.
    void ApplyReport(LaunchEntry& entry, BOOL succeeded);

    ILaunchAgentHost& m_host;
    CEvent m_refresh;
    CEvent m_launchNext;
    CEvent m_quit;
    std::atomic<bool> m_stop{false};
    CWinThread* m_pThread = nullptr;
    CCriticalSection m_queueLock;
    LaunchQueue m_queue;
    // Changes whenever the queue is emptied or rebuilt: a start that ran without the
    // lock finds its entry again only in the queue it was taken from.
    unsigned m_queueGeneration = 0;
    // A program may report before its start returned its window: such reports wait
    // here for the start in flight.
    bool m_launchInFlight = false;
    struct EarlyReport {
        HWND sender;
        BOOL succeeded;
    };
    std::vector<EarlyReport> m_earlyReports;
};
