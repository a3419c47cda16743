// CPmrSelection: which monitor and touch device this instance of the main program
// serves. Several instances start at once, one per touch monitor; under the start
// mutex one at a time asks the running ones where they run (over the registered
// instance message, answers through the instance block), takes the first free
// monitor of its model's resolution and posts the result to its owner. It answers
// the same questions for later instances and the manager's questions, and keeps its
// monitor up to date when displays change.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "classlib/Collections.h"
#include "classlib/String.h"
#include "classlib/Sync.h"
#include "classlib/Window.h"
#include "ipc/SharedBlock.h"
#include "ipc/TapdeckIpc.h"
#include "monitors/MonitorList.h"
#include "touchapi/PalmoraTouchApi.h"

// Results posted to the owner (wParam of the owner message, lParam 0).
enum : WPARAM {
    PMRSEL_WPARAM_SAFE_TO_RUN = 100,
    PMRSEL_WPARAM_NO_FREE_PMR = 101,
    PMRSEL_WPARAM_NEED_TO_EXIT = 102,
};

class CPmrSelection : public CWnd {
public:
    static constexpr UINT_PTR kAskTimerId = 3123;
    static constexpr UINT kAskTimerMs = 1000;
    // Instances whose questions wait for this one's answer; more would be no instances.
    static constexpr size_t kMostWaitingAskers = 16;

    // Creates the message-only window and opens the instance block.
    CPmrSelection();
    // Releases the start mutex when held.
    ~CPmrSelection() override;

    // Starts a selection pass; names: the display names of every touch device (null
    // keeps the ones given before).
    void CheckSafeToStart(const CStringArray* touchDisplayNames);
    // The instance message (code in wParam, sender in lParam); its result.
    LRESULT OnIpcMessage(WPARAM code, LPARAM sender);
    void DecideAndNotify();
    BOOL SelectFreeMonitor();
    void FilterMonitorsByModel(CArray<int, int>& candidates);
    // The device is chosen: answers waiting instances, releases the mutex, tells the
    // manager. Only the first call acts.
    void SetInitDone(const PMR_TOUCH_DEVICE_INFO* device);
    // The monitor is this instance's, with or without a touch device yet: the
    // instance counts as running for the others, the ones waiting are answered and
    // the start mutex of this selection pass is released (once).
    void SettleMonitor();
    // The touch library refreshed its list: the record (with its new id) replaces the
    // selected one and the monitor is found again by its name.
    void UpdateDeviceInfo(const PMR_TOUCH_DEVICE_INFO* device);
    int GetTargetPmrType(int deviceType) const;
    CString GetDeviceSerial() const;
    RECT GetSelectedMonitorRect();
    // The selected monitor's device name, or null.
    LPCWSTR GetSelectedMonitorDevice();
    // Takes the start mutex, dispatching the messages meanwhile (the others' and the
    // manager's questions among them); false when a quit request came while it waited
    // (the mutex is then not held, and the quit stays queued).
    bool SetStartDisplayDeviceSelection();
    void SetEndDisplayDeviceSelection();
    BOOL IsSelectedMonitorPresent();
    // After the main window moved: TRUE when the monitor was found again; changed
    // tells whether its rectangle differs.
    BOOL OnMove(BOOL* changed);

    bool IsStartMutexHeld() const { return m_hStartMutex != nullptr; }
    // The owner message came with code: true only when this selection posted it and
    // it was not taken yet. Any process can post the owner message; only the
    // selection's own results count.
    bool TakePostedResult(WPARAM code);
    // A window of another instance of this program (same executable) or of this process.
    static BOOL IsWindowOfThisProgram(HWND window);

    // --- fields the main dialog reads and writes ---
    int m_nSelectionDepth = 0;
    HWND m_hOwner = nullptr;
    UINT m_nOwnerMessage = 0;
    BOOL m_bInitDone = FALSE;
    // Set once the monitor is chosen and settled (SettleMonitor).
    BOOL m_bMonitorSettled = FALSE;
    // How long the start mutex is waited for while another instance holds it.
    DWORD m_nStartWaitLimitMs = 30000;
    // How long the start mutex this instance created is waited for while a process that
    // opened it by name holds it.
    DWORD m_nMutexOwnWaitMs = 10000;
    // How long the running instances may take to say where they run; one that has not
    // answered by then (it hangs) is left out of the decision.
    DWORD m_nAskLimitMs = 6000;
    HWND m_hManager = nullptr;
    int m_nTargetModel = 0;
    std::vector<HWND> m_awaited;
    std::vector<HWND> m_waitingAskers;
    CStringArray m_monitorsInUse;
    CStringArray m_devicesInUse;
    CMonitorList m_monitors;
    int m_nFlipState = 0;
    int m_nDockingPosition = -1;
    PMR_TOUCH_DEVICE_INFO m_device = {};
    CStringArray m_touchDisplayNames;
    BOOL m_bBacklightOn = TRUE;

protected:
    void OnTimer(UINT_PTR id) override;

private:
    void OnAskTimer();
    void PostOwner(WPARAM code);
    void AnswerRunningWhere(HWND asker);
    void TakeRunningWhere(HWND answerer);
    void TellManager(UINT code);
    void ReleaseStartMutex();
    void SendToInstance(HWND instance, UINT code);

    HANDLE m_hStartMutex = nullptr;
    // When the running instances were first asked in this selection pass (none: not asking).
    std::optional<DWORD> m_askStart;
    // The instance this one asks where it runs, while the question is out: its answer
    // is taken only then.
    HWND m_hAskingWhere = nullptr;
    // Awaited instances asked where they run in this pass: each is asked once.
    std::vector<HWND> m_askedWhere;
    // Results posted to the owner and not taken yet, by code (100, 101, 102).
    int m_postedResults[3] = {};
    // This selection pass took the start mutex and has not released it yet.
    BOOL m_bHoldsStartSelection = FALSE;
    CCriticalSection m_monitorLock;
    CNamedSharedBlock m_block;
};
