// CPalmoUIManagerDlg: the manager's hidden main dialog and message hub. It takes
// the tray menu's commands, the touch interface's notifications, the main
// programs' reports, the updaters' requests and its own timers, and drives the
// agent thread that starts one main program per touch monitor.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "agent/LaunchAgent.h"
#include "app/DialogRules.h"
#include "app/WatchQuestions.h"
#include "app/WindowWait.h"
#include "touchapiloader/TouchApiLoader.h"
#include "classlib/Dialog.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/OptionUpdateDlg.h"
#include "language/ManagerLanguage.h"
#include "options/ManagerOptions.h"
#include "schedule/UpdateSchedule.h"
#include "sysinfo/SysInfo.h"
#include "tray/SystemTray.h"
#include "troubleshoot/TroubleshootDlg.h"

class CPalmoUIManagerDlg : public CDialog, private ILaunchAgentHost {
public:
    // profile: the manager's XML profile (the options live in it); it outlives the dialog.
    explicit CPalmoUIManagerDlg(CXmlProfile& profile);
    ~CPalmoUIManagerDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Enter, Escape and system keys never reach the hidden dialog.
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    // Quit: asks the touch interface whether it may be unloaded; when a device
    // refresh still runs, the quit waits for its end (client code 5).
    void OnExit();
    // Frees everything the dialog started and asks every main program to quit.
    void Shutdown();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    // --- start-up ---
    HICON LoadTrayIcon();
    bool CreateTrayIcon();
    // Hides the dialog, takes the tray's messages, runs the first-run actions and
    // starts the touch interface.
    void OnTrayIconStands();
    void HideDialog();
    void OnFirstRun();
    void DeleteOldDeviceProfiles();

    // --- messages ---
    LRESULT OnManagerMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    void OnAutoUpdateMsg(WPARAM code);
    void OnFwUpdateManagerMsg(WPARAM code);
    void OnTapdeckIpcMsg(WPARAM code, LPARAM lParam);
    void OnTouchClientMessage(WPARAM code);
    // The touch interface's "safe to unload" (client code 5): ends a quit that waits for it.
    void OnSafeToUnload();
    // True while the touch interface says a device refresh runs (it then reports its end).
    bool TouchRefreshRuns();
    void FinishExit();
    void OnTouchStart();
    void OnOptionsRequest(WPARAM what);
    void OnTrayMenu(int x, int y);
    void WaitForWindowAndRefresh(HWND window);
    void AddWatch(HWND window);
    // A watch's time is up: its window is asked on a thread of its own.
    void OnWatchTimer(UINT_PTR id);
    // The answers of the watches' questions (WM_MGR_WATCH_ANSWERED).
    void TakeWatchAnswers();
    // Ends the watch; a window that did not answer has its process ended.
    void EndWatch(UINT_PTR id, bool answered);
    void OnTrayRetryTimer();
    // The balloon that a main program was given up (the agent's report, posted).
    void ShowLaunchGivenUp();
    // Shows a balloon over the tray icon; only the update balloon's result goes on to
    // the updaters.
    void ShowTrayBalloon(LPCWSTR title, const CString& text, DWORD icon, bool updateBalloon);
    // The shell's answer to the balloon shown last (0 timed out, 1 clicked), from the tray.
    void OnBalloonResult(WPARAM result);
    // The agent thread's requests (timers, the given-up balloon), taken on this thread.
    void TakeAgentRequests();

    // --- commands ---
    void ShowModeless(CManagerModelessDialog* dialog);
    void ToggleEnablePMR(int row);
    void SetLanguage(int index);
    void ChangeTouchOptions(int* field, int value, bool save);
    void ApplyTouchLcdParam();
    void StartVersionManager(BOOL manual);
    void PromoteModelsWithProfiles();
    BOOL IsNetworkConnected();

    // --- the agent's host, on the agent thread ---
    const CTouchApiLoader* GetTouchApi() override { return m_pTouchApi.load(); }
    HWND GetManagerWindow() override { return m_hManagerWindow; }
    void GetEnableValues(int (&enable)[kModelRowCount]) override;
    DWORD GetTouchLcdParam() override;
    void SetRetryTimer(UINT_PTR id, UINT periodMs) override;
    HWND LaunchTapdeck(const CString& commandLine) override;
    void PromoteModels() override { PromoteModelsWithProfiles(); }
    void ReportLaunchGivenUp() override;  // posts WM_MGR_LAUNCH_GIVEN_UP

    static LRESULT TrayCallback(void* self, UINT message, WPARAM wParam, LPARAM lParam);

    CXmlProfile& m_profile;
    // The dialog's window as the main programs know it (their "/hwnd"): they take a
    // close only from it. Kept after the window is gone, for the shut-down that follows
    // a window destroyed from outside.
    HWND m_hManagerWindow = nullptr;
    CManagerOptions m_options;
    std::unique_ptr<CManagerLanguage> m_pLanguage;
    CSystemTray m_tray;
    HICON m_hIcon = nullptr;
    HICON m_hTrayIcon = nullptr;
    bool m_bTrayPending = false;
    CWnd m_hiddenParent;
    CString m_strProgramFolder;
    CShellUpdaterStarter m_updaterStarter;
    CUpdateSchedule m_schedule;
    bool m_bCopyManagerWait = false;
    std::atomic<CTouchApiLoader*> m_pTouchApi{nullptr};
    // The interface's Init lets this window's messages through while it waits for the
    // displays; a quit handled meanwhile leaves the library loaded until Init returns.
    bool m_bInTouchInit = false;
    CTouchApiLoader* m_pUnloadAfterInit = nullptr;
    CLaunchAgent m_agent;
    CNetworkCheck m_network;
    std::unique_ptr<CAbout> m_pAbout;
    std::unique_ptr<COptionUpdate> m_pOptionUpdate;
    std::unique_ptr<CTroubleshootDlg> m_pTroubleshoot;
    struct WatchEntry {
        UINT_PTR timerId;
        HWND window;
        WatchedProcess process;
        bool asking = false;  // its time is up; the question is out
    };
    std::vector<WatchEntry> m_watches;
    CWatchQuestions m_watchQuestions;
    CSingleWindowWait m_windowWait;
    bool m_bShutDown = false;
    // The quit waits for the touch interface's "safe to unload"; only then does code 5 count.
    bool m_bQuitWaitsForUnload = false;
    // The balloon over the icon is the update balloon (1000), not yet answered.
    bool m_bUpdateBalloonShown = false;
    // Set when this dialog posts the touch start: the only start it takes.
    bool m_bTouchStartPosted = false;
    // What the agent thread asked for; its messages carry nothing, so a message of
    // another process can ask for nothing.
    struct RetryTimerRequest {
        UINT_PTR id;
        UINT periodMs;
    };
    CCriticalSection m_agentRequestsLock;
    std::vector<RetryTimerRequest> m_retryTimerRequests;
    bool m_bGivenUpReported = false;
};
