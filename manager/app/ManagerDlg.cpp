#include "app/ManagerDlg.h"

#include "ManagerResources.h"
#include "agent/ManagerIpcCodes.h"
#include "agent/ProfilePromotion.h"
#include "agent/TapdeckWindows.h"
#include "app/DialogRules.h"
#include "app/ManagerMessages.h"
#include "files/ManagerFolders.h"
#include "language/ManagerLanguages.h"
#include "registry/RegistryHelpers.h"
#include "sysinfo/CommonIpcMemory.h"

namespace {

// A main program asking to be waited for is about to close; one that is not gone
// by then never will be, and the launch queue is rebuilt all the same.
constexpr DWORD kWaitForWindowLimitMs = 10000;

DWORD ReadUserValue(LPCWSTR name, DWORD defaultValue) {
    return ReadRegDword(HKEY_CURRENT_USER, kTapdeckRegKey, name, defaultValue);
}

DWORD ReadMachineValue(LPCWSTR name, DWORD defaultValue) {
    return ReadRegDword(HKEY_LOCAL_MACHINE, kTapdeckRegKey, name, defaultValue);
}

// A watch request may only end a main program: a window of another kind (or of
// this process) is never a reason to end a process.
bool IsMainProgramWindow(HWND window) {
    if (!window || !IsWindow(window)) return false;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == GetCurrentProcessId()) return false;
    wchar_t title[32] = {};
    GetWindowTextW(window, title, ARRAYSIZE(title));
    return wcscmp(title, L"Tapdeck") == 0 || wcscmp(title, L"PalmoUIService") == 0;
}

// The main program's stored item lists of each of its profiles.
void DeleteItemLists() {
    for (int n = 0; n <= 5; ++n) {
        CString key;
        key.Format(L"SOFTWARE\\OSTREL\\PalmoUI_%.4d", n);
        if (!HasUserRegKey(key)) continue;
        for (LPCWSTR child : {L"AvailableItemList", L"DesktopItemList", L"QuickItemList"}) DeleteRegKey(key, child);
    }
}

}  // namespace

CPalmoUIManagerDlg::CPalmoUIManagerDlg(CXmlProfile& profile)
    : CDialog(IDD_MANAGER_DIALOG), m_profile(profile), m_options(profile), m_schedule(m_updaterStarter), m_agent(*this) {}

CPalmoUIManagerDlg::~CPalmoUIManagerDlg() {
    if (!m_bShutDown) Shutdown();
}

// --- start-up ---

BOOL CPalmoUIManagerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_hManagerWindow = m_hWnd;
    m_hIcon = static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_MANAGER), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    m_hTrayIcon = LoadTrayIcon();

    m_pLanguage.reset(new CManagerLanguage(GetLanguageTable(0, L"")));
    m_pLanguage->ChooseStartLanguage(m_options);

    m_strProgramFolder = ReadMainProgramFolder();
    UpdateInstallation installation;
    installation.programFolder = m_strProgramFolder;
    installation.langCode = ReadMachineValue(L"LANG", 100);
    installation.seIndex = ReadMachineValue(L"SE", 0);
    installation.companyId = ReadCompanyId();
    m_schedule.SetInstallation(installation);

    if (ReadUserValue(L"NLApplied", 0) < 2) {
        DeleteOldDeviceProfiles();
        WriteRegDword(kTapdeckRegKey, L"NLApplied", 2);
    }
    if (ReadUserValue(L"RNQX", 0) == 1) WriteRegDword(kTapdeckRegKey, L"RNQX", 0);

    m_bCopyManagerWait = m_schedule.NeedsCopyManagerWait() != FALSE;
    if (m_bCopyManagerWait) SetTimer(TIMER_COPY_MANAGER_WAIT, kCopyManagerWaitPeriodMs);
    else SetTimer(TIMER_VERSION_CHECK, kVersionCheckDelayMs);

    m_agent.Start();

    if (CreateTrayIcon()) {
        OnTrayIconStands();
    } else {
        // Until the notification area takes the icon the dialog is the manager's only face.
        m_bTrayPending = true;
        SetTimer(TIMER_TRAY_RETRY, kTrayRetryPeriodMs);
        ShowWindow(SW_SHOWNOACTIVATE);
    }
    PromoteModelsWithProfiles();
    return TRUE;
}

HICON CPalmoUIManagerDlg::LoadTrayIcon() {
    HDC screen = ::GetDC(m_hWnd);
    const int size = TrayIconSizeForDpi(GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(m_hWnd, screen);
    return static_cast<HICON>(
        LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_MANAGER), IMAGE_ICON, size, size, LR_SHARED));
}

bool CPalmoUIManagerDlg::CreateTrayIcon() {
    m_tray.SetTargetWnd(m_hWnd);
    return m_tray.Create(m_hTrayIcon) != FALSE;
}

void CPalmoUIManagerDlg::OnTrayIconStands() {
    HideDialog();
    m_tray.SetOwnerCallback(&CPalmoUIManagerDlg::TrayCallback, this);
    OnFirstRun();
    // Main programs are started only now that the manager can be reached and quit.
    m_bTouchStartPosted = true;
    PostMessage(WM_MGR_TOUCH_START);
}

void CPalmoUIManagerDlg::HideDialog() {
    // As a child of an invisible window the dialog is no top-level window: broadcasts
    // reach it once, through the tray window, and it never shows on the taskbar.
    if (!m_hiddenParent.IsWindow())
        m_hiddenParent.CreateEx(0, nullptr, L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                nullptr, nullptr);
    ::SetParent(m_hWnd, m_hiddenParent.GetSafeHwnd());
    ShowWindow(SW_HIDE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetStyle() & ~WS_VISIBLE);
}

void CPalmoUIManagerDlg::OnFirstRun() {
    // A user's first start after an installation: the installer marks each installation
    // under HKEY_LOCAL_MACHINE, for every user of the machine, and each user's manager
    // notes which one it has started after; the user's own flag counts as well.
    const DWORD installation = ReadMachineValue(L"FirstRun", 0);
    const bool newInstallation = installation != 0 && ReadUserValue(L"FirstRunDone", 0) != installation;
    const bool userFlag = ReadUserValue(L"FirstRun", 0) != 0;
    if (!userFlag && !newInstallation) return;
    WriteRegDword(kTapdeckRegKey, L"FirstRun", 0);
    if (installation != 0) WriteRegDword(kTapdeckRegKey, L"FirstRunDone", installation);
    // The item lists are what the user made: an installation, a repair or an upgrade
    // keeps them. Only the user's own flag starts the main program anew with its
    // default lists.
    if (userFlag) DeleteItemLists();
    if (!IsNetworkConnected()) ShowTrayBalloon(L"Tapdeck", m_pLanguage->GetString(15), NIIF_INFO, false);
}

void CPalmoUIManagerDlg::DeleteOldDeviceProfiles() {
    const CString folder = GetManagerUserFolder();
    if (folder.IsEmpty()) return;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(folder + L"\\PMR*.xml", &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(folder + L"\\" + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// --- messages ---

LRESULT CPalmoUIManagerDlg::TrayCallback(void* self, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = static_cast<CPalmoUIManagerDlg*>(self);
    // The shell's balloon results come only this way, never as a window message.
    if (message == CSystemTray::kBalloonResultMessage) {
        dialog->OnBalloonResult(wParam);
        return 0;
    }
    return dialog->WindowProc(message, wParam, lParam);
}

void CPalmoUIManagerDlg::ShowTrayBalloon(LPCWSTR title, const CString& text, DWORD icon, bool updateBalloon) {
    // A new balloon replaces the one before: the next result is this one's.
    m_bUpdateBalloonShown = updateBalloon;
    m_tray.ShowBalloon(title, text, icon);
}

void CPalmoUIManagerDlg::OnBalloonResult(WPARAM result) {
    // Only the update balloon answers the updaters, and only once: any other balloon's
    // time-out or click is no answer to an update offer.
    if (!m_bUpdateBalloonShown) return;
    m_bUpdateBalloonShown = false;
    ::PostMessageW(HWND_BROADCAST, RegisteredMessages().autoUpdate, AU_BALLOON_RESULT, static_cast<LPARAM>(result));
}

void CPalmoUIManagerDlg::TakeAgentRequests() {
    std::vector<RetryTimerRequest> timers;
    bool givenUp = false;
    {
        CSingleLock lock(&m_agentRequestsLock, TRUE);
        timers.swap(m_retryTimerRequests);
        givenUp = m_bGivenUpReported;
        m_bGivenUpReported = false;
    }
    for (const RetryTimerRequest& request : timers) {
        if (request.periodMs) SetTimer(request.id, request.periodMs);
        else KillTimer(request.id);
    }
    if (givenUp) ShowLaunchGivenUp();
}

LRESULT CPalmoUIManagerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const ManagerRegisteredMessages& registered = RegisteredMessages();
    if (message == registered.autoUpdate)
        OnAutoUpdateMsg(wParam);
    else if (message == registered.fwUpdateManager)
        OnFwUpdateManagerMsg(wParam);
    else if (message == registered.tapdeckIpc)
        OnTapdeckIpcMsg(wParam, lParam);

    if (message == registered.probe) return registered.probe;
    switch (message) {
    case CSystemTray::kTrayMenuMessage: OnTrayMenu(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case WM_MGR_TOUCH_CLIENT: OnTouchClientMessage(wParam); break;
    case WM_MGR_TOUCH_START:
        // Only the start this dialog posted, once, before the quit.
        if (m_bTouchStartPosted && !m_bShutDown) {
            m_bTouchStartPosted = false;
            OnTouchStart();
        }
        break;
    case kOptionsRequestMessage: OnOptionsRequest(wParam); break;
    case WM_MGR_RETRY_TIMER:
    case WM_MGR_LAUNCH_GIVEN_UP:
        TakeAgentRequests();
        return 0;
    case WM_MGR_WATCH_ANSWERED:
        if (!m_bShutDown) TakeWatchAnswers();
        return 0;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CPalmoUIManagerDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
    if (msg->message == WM_SYSKEYDOWN) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CPalmoUIManagerDlg::OnAutoUpdateMsg(WPARAM code) {
    switch (code) {
    case AU_SHOW_UPDATE_BALLOON: {
        CString title;
        title.Format(L"%s %s", L"Tapdeck", m_pLanguage ? m_pLanguage->GetString(5).GetString() : L"");
        ShowTrayBalloon(title, m_pLanguage ? m_pLanguage->GetString(14) : CString(), NIIF_NONE, true);
        break;
    }
    case AU_QUIT_MANAGER: OnExit(); break;
    default: break;  // 1001 is our own broadcast of a balloon's result
    }
}

void CPalmoUIManagerDlg::OnFwUpdateManagerMsg(WPARAM code) {
    int checkVersion;
    {
        CSingleLock lock(&m_options.GetLock(), TRUE);
        checkVersion = m_options.CHKVER;
    }
    m_schedule.OnFirmwareUpdaterCode(code, checkVersion, m_pLanguage ? m_pLanguage->GetSelected() : -1);
}

void CPalmoUIManagerDlg::OnTapdeckIpcMsg(WPARAM code, LPARAM lParam) {
    const HWND sender = reinterpret_cast<HWND>(lParam);
    switch (code) {
    case TD_AGENT_DONE_INIT: m_agent.OnTapdeckReport(sender, TRUE); break;
    case TD_AGENT_FAIL_TO_RUN: m_agent.OnTapdeckReport(sender, FALSE); break;
    case TD_AGENT_WATCH_ME: AddWatch(sender); break;
    case TD_AGENT_WAIT_AND_REFRESH: WaitForWindowAndRefresh(sender); break;
    case TD_AGENT_CLOSE_MANAGER: OnExit(); break;
    case TD_AGENT_NETWORK_STATE: PublishNetworkConnected(IsNetworkConnected()); break;
    default: break;
    }
}

void CPalmoUIManagerDlg::AddWatch(HWND window) {
    std::vector<HWND> watched;
    for (const WatchEntry& watch : m_watches) watched.push_back(watch.window);
    WatchedProcess process;
    if (!TakesWatchRequest(watched, window) || !IsMainProgramWindow(window) || !IdentifyWindowProcess(window, process))
        return;
    std::vector<UINT_PTR> pending;
    for (const WatchEntry& watch : m_watches) pending.push_back(watch.timerId);
    const UINT_PTR id = NextWatchTimerId(pending);
    m_watches.push_back({id, window, process});
    SetTimer(id, kWatchPeriodMs);
}

void CPalmoUIManagerDlg::OnWatchTimer(UINT_PTR id) {
    KillTimer(id);
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
        if (it->timerId != id || it->asking) continue;
        // Any program can ask to watch any main program: only one on its way out is
        // ended, one whose window is still there and no longer takes messages. One that
        // answers is at work (or ends by itself) and is left alone.
        if (!IsStillWatchedProcess(it->window, it->process)) {
            m_watches.erase(it);
            return;
        }
        it->asking = true;
        if (!m_watchQuestions.Ask(id, it->window, m_hManagerWindow, m_hWnd, WM_MGR_WATCH_ANSWERED))
            EndWatch(id, TapdeckWindowAnswers(it->window, m_hManagerWindow));
        return;
    }
}

void CPalmoUIManagerDlg::TakeWatchAnswers() {
    for (const CWatchQuestions::Answer& answer : m_watchQuestions.TakeAnswers()) EndWatch(answer.watchId, answer.answered);
}

void CPalmoUIManagerDlg::EndWatch(UINT_PTR id, bool answered) {
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
        if (it->timerId != id || !it->asking) continue;
        const WatchEntry watch = *it;
        m_watches.erase(it);
        if (answered) return;
        // Only the process the request was about, if its window is still there: a
        // window handle or process id given to another program meanwhile ends nothing.
        if (HANDLE process = OpenWatchedProcess(watch.window, watch.process, PROCESS_TERMINATE)) {
            TerminateProcess(process, 0xFFFFFFFF);
            CloseHandle(process);
        }
        return;
    }
}

void CPalmoUIManagerDlg::WaitForWindowAndRefresh(HWND window) {
    // Timers and other messages are served one at a time meanwhile; an Exit ends the
    // wait and the manager with it. A request that comes during the wait is waited for
    // next, in this same wait.
    const CSingleWindowWait::Result end =
        m_windowWait.Wait(window, kWaitForWindowLimitMs, [this] { return m_bShutDown; });
    if (end != CSingleWindowWait::Result::Done) return;
    m_agent.ClearQueue();
    m_agent.RequestRefresh();
}

void CPalmoUIManagerDlg::OnTouchClientMessage(WPARAM code) {
    // The touch interface posts its codes from this thread: one sent from another
    // thread is another program's.
    if (InSendMessageEx(nullptr) & ISMEX_SEND) return;
    if (code == PMRNOTI_DEVICELIST_CHANGED) m_agent.RequestRefresh();
    else if (code == PMRNOTI_SAFE_TO_UNLOAD_API) OnSafeToUnload();
}

void CPalmoUIManagerDlg::OnTouchStart() {
    if (m_pTouchApi.load()) return;
    CTouchApiLoader* api = new CTouchApiLoader;
    m_pTouchApi = api;
    if (api->m_pfnInit) {
        m_bInTouchInit = true;
        api->m_pfnInit(m_hWnd, WM_MGR_TOUCH_CLIENT);
        m_bInTouchInit = false;
    }
    if (m_pUnloadAfterInit) {
        // The program quit while the interface started: its code has returned now.
        delete m_pUnloadAfterInit;
        m_pUnloadAfterInit = nullptr;
        return;
    }
    m_agent.RequestRefresh();
}

void CPalmoUIManagerDlg::OnOptionsRequest(WPARAM what) {
    if (what == kOptionsRequestSave) {
        CSingleLock lock(&m_options.GetLock(), TRUE);
        m_options.Save();
    } else if (what == kOptionsRequestCheckNow) {
        StartVersionManager(TRUE);
    }
}

void CPalmoUIManagerDlg::OnTimer(UINT_PTR id) {
    switch (id) {
    case TIMER_TRAY_RETRY: OnTrayRetryTimer(); return;
    case TIMER_COPY_MANAGER_WAIT:
        if (m_schedule.FinishCopyManagerWait()) {
            KillTimer(TIMER_COPY_MANAGER_WAIT);
            m_bCopyManagerWait = false;
            SetTimer(TIMER_VERSION_CHECK, kVersionCheckDelayMs);
        }
        return;
    case TIMER_RETRY_REFRESH_LAUNCH_LIST:
        KillTimer(id);
        m_agent.RequestRefresh();
        return;
    case TIMER_RETRY_LAUNCH_NEXT_ITEM:
        KillTimer(id);
        m_agent.RequestLaunchNext();
        return;
    case TIMER_VERSION_CHECK:
        KillTimer(id);
        StartVersionManager(FALSE);
        return;
    default: break;
    }
    for (const WatchEntry& watch : m_watches) {
        if (watch.timerId == id) {
            OnWatchTimer(id);
            return;
        }
    }
    CDialog::OnTimer(id);
}

void CPalmoUIManagerDlg::OnTrayRetryTimer() {
    KillTimer(TIMER_TRAY_RETRY);
    if (!m_bTrayPending) return;
    m_bTrayPending = false;
    m_hTrayIcon = LoadTrayIcon();
    if (CreateTrayIcon()) {
        OnTrayIconStands();
    } else {
        m_bTrayPending = true;
        SetTimer(TIMER_TRAY_RETRY, kTrayRetryPeriodMs);
    }
}

// --- quitting ---

void CPalmoUIManagerDlg::OnExit() {
    // A device refresh still running: the quit follows its end (client code 5).
    if (TouchRefreshRuns()) {
        m_bQuitWaitsForUnload = true;
        return;
    }
    FinishExit();
}

void CPalmoUIManagerDlg::OnSafeToUnload() {
    // Any program can post code 5, and it would end the manager and every main program:
    // it counts only as the answer to this manager's own quit, and only when the
    // interface, asked again, says that no refresh runs (unloading it under a refresh,
    // which lets messages through while it runs, would return into freed code).
    if (!m_bQuitWaitsForUnload || m_bShutDown || TouchRefreshRuns()) return;
    FinishExit();
}

bool CPalmoUIManagerDlg::TouchRefreshRuns() {
    CTouchApiLoader* api = m_pTouchApi.load();
    return api && api->m_pfnRequestPrepareUnload && api->m_pfnRequestPrepareUnload() == 1;
}

void CPalmoUIManagerDlg::FinishExit() {
    Shutdown();
    EndDialog(IDOK);
    PostQuitMessage(0);
}

void CPalmoUIManagerDlg::Shutdown() {
    if (m_bShutDown) return;
    m_bShutDown = true;
    m_tray.RemoveIcon();
    if (m_bCopyManagerWait) KillTimer(TIMER_COPY_MANAGER_WAIT);
    m_bCopyManagerWait = false;
    m_network.Release();
    // The agent first: a main program it is starting right now gets its window before
    // the main programs are closed below, instead of outliving the manager (the start
    // is bounded), and nothing the agent uses is gone while it runs.
    m_agent.Stop();
    {
        // The agent reads the touch interface while it holds the queue lock.
        CSingleLock lock(&m_agent.GetQueueLock(), TRUE);
        if (CTouchApiLoader* api = m_pTouchApi.exchange(nullptr)) {
            if (api->m_pfnUninit) api->m_pfnUninit();
            // Unloading the library inside its own Init would return into freed code.
            if (m_bInTouchInit) m_pUnloadAfterInit = api;
            else delete api;
        }
    }
    for (CManagerModelessDialog* dialog :
         {static_cast<CManagerModelessDialog*>(m_pAbout.get()), static_cast<CManagerModelessDialog*>(m_pOptionUpdate.get()),
          static_cast<CManagerModelessDialog*>(m_pTroubleshoot.get())})
        if (dialog && dialog->IsWindow()) dialog->DestroyWindow();
    m_pAbout.reset();
    m_pOptionUpdate.reset();
    m_pTroubleshoot.reset();
    // Named by the window the main programs were given: when the window was destroyed
    // from outside, this runs after it is gone.
    CloseTapdecks(-1, m_hManagerWindow);
    m_pLanguage.reset();
    ReleaseLanguageTable();
    m_agent.ClearQueue();
    for (const WatchEntry& watch : m_watches)
        if (IsWindow()) KillTimer(watch.timerId);
    m_watches.clear();
}

// --- commands ---

BOOL CPalmoUIManagerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    switch (command) {
    case ID_TRAY_EXIT: OnExit(); return TRUE;
    case ID_TRAY_UPDATE:
        if (!m_pOptionUpdate) m_pOptionUpdate.reset(new COptionUpdate(&m_options, m_pLanguage.get(), this));
        ShowModeless(m_pOptionUpdate.get());
        return TRUE;
    case ID_TRAY_ABOUT:
        if (!m_pAbout) m_pAbout.reset(new CAbout(m_pLanguage.get(), this));
        ShowModeless(m_pAbout.get());
        return TRUE;
    case ID_TRAY_TROUBLESHOOT:
        if (!m_pTroubleshoot)
            m_pTroubleshoot.reset(
                new CTroubleshootDlg(m_pLanguage.get(), this, GetManagerUserFolder(), m_strProgramFolder));
        ShowModeless(m_pTroubleshoot.get());
        return TRUE;
    case ID_TRAY_TOUCH_LCD_MODE: {
        int value;
        {
            CSingleLock lock(&m_options.GetLock(), TRUE);
            value = m_options.UseAsTouchMouse ? 0 : 1;
        }
        ChangeTouchOptions(&m_options.UseAsTouchMouse, value, true);
        return TRUE;
    }
    case ID_TRAY_DRAW_MODE:
    case ID_TRAY_SCROLL_MODE:
        ChangeTouchOptions(&m_options.TouchMouseMode, command - ID_TRAY_DRAW_MODE, true);
        return TRUE;
    default: break;
    }
    if (command >= ID_TRAY_RETURN_FOCUS_FIRST && command <= ID_TRAY_RETURN_FOCUS_LAST) {
        // Written with the next save of the options.
        ChangeTouchOptions(&m_options.ReturnFocus, static_cast<int>(command - ID_TRAY_RETURN_FOCUS_FIRST), false);
        return TRUE;
    }
    if (m_pLanguage && command >= kEnableCommandBase && command < kEnableCommandBase + kModelRowCount) {
        ToggleEnablePMR(static_cast<int>(command - kEnableCommandBase));
        return TRUE;
    }
    if (m_pLanguage && command >= kLanguageCommandBase && command < kLanguageCommandBase + kManagerLanguageCount) {
        SetLanguage(static_cast<int>(command - kLanguageCommandBase));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPalmoUIManagerDlg::ShowModeless(CManagerModelessDialog* dialog) { dialog->ShowDialog(); }

void CPalmoUIManagerDlg::ChangeTouchOptions(int* field, int value, bool save) {
    {
        CSingleLock lock(&m_options.GetLock(), TRUE);
        if (*field == value) return;
        *field = value;
        if (save) m_options.Save();
    }
    ApplyTouchLcdParam();
}

void CPalmoUIManagerDlg::ApplyTouchLcdParam() { m_agent.ApplyTouchLcdParam(GetTouchLcdParam()); }

void CPalmoUIManagerDlg::ToggleEnablePMR(int row) {
    if (row < 0 || row >= kModelRowCount) return;
    int old;
    {
        CSingleLock lock(&m_options.GetLock(), TRUE);
        old = m_options.Enable[row];
        m_options.Enable[row] = old == CManagerOptions::kEnableOn ? CManagerOptions::kEnableOff
                                                                  : CManagerOptions::kEnableOn;
        m_options.Save();
    }
    if (old == CManagerOptions::kEnableOn) CloseTapdecks(row, m_hWnd);
    else m_agent.RequestRefresh();
}

void CPalmoUIManagerDlg::SetLanguage(int index) {
    if (!m_pLanguage || !m_pLanguage->ChangeLanguage(index, m_options)) return;
    if (m_pAbout && m_pAbout->IsWindow()) m_pAbout->ApplyLanguage();
    if (m_pOptionUpdate && m_pOptionUpdate->IsWindow()) m_pOptionUpdate->ApplyLanguage();
    if (m_pTroubleshoot && m_pTroubleshoot->IsWindow()) m_pTroubleshoot->ApplyLanguage();
}

void CPalmoUIManagerDlg::StartVersionManager(BOOL manual) {
    // A check the user asks for replaces the automatic one.
    if (manual) KillTimer(TIMER_VERSION_CHECK);
    int checkVersion;
    {
        CSingleLock lock(&m_options.GetLock(), TRUE);
        checkVersion = m_options.CHKVER;
    }
    // Text 35: the updates are off (their key setting is damaged); said once.
    if (!manual && m_schedule.TakeUpdatesOffNotice(checkVersion))
        ShowTrayBalloon(L"Tapdeck", m_pLanguage ? m_pLanguage->GetString(35) : CString(), NIIF_WARNING, false);
    m_schedule.StartVersionManager(manual, checkVersion);
}

void CPalmoUIManagerDlg::PromoteModelsWithProfiles() { ::PromoteModelsWithProfiles(m_options, GetManagerUserFolder()); }

BOOL CPalmoUIManagerDlg::IsNetworkConnected() { return m_network.IsNetworkConnected(); }

// --- the agent's host ---

void CPalmoUIManagerDlg::GetEnableValues(int (&enable)[kModelRowCount]) {
    CSingleLock lock(&m_options.GetLock(), TRUE);
    for (int row = 0; row < kModelRowCount; ++row) enable[row] = m_options.Enable[row];
}

DWORD CPalmoUIManagerDlg::GetTouchLcdParam() {
    CSingleLock lock(&m_options.GetLock(), TRUE);
    return PackTouchLcdParam(m_options.UseAsTouchMouse, m_options.TouchMouseMode, m_options.ReturnFocus);
}

void CPalmoUIManagerDlg::SetRetryTimer(UINT_PTR id, UINT periodMs) {
    {
        CSingleLock lock(&m_agentRequestsLock, TRUE);
        m_retryTimerRequests.push_back({id, periodMs});
    }
    PostMessage(WM_MGR_RETRY_TIMER, 0, 0);
}

void CPalmoUIManagerDlg::ReportLaunchGivenUp() {
    {
        CSingleLock lock(&m_agentRequestsLock, TRUE);
        m_bGivenUpReported = true;
    }
    PostMessage(WM_MGR_LAUNCH_GIVEN_UP, 0, 0);
}

void CPalmoUIManagerDlg::ShowLaunchGivenUp() {
    // Text 34: no free touch monitor was found; plugging the monitor in again retries.
    ShowTrayBalloon(L"Tapdeck", m_pLanguage ? m_pLanguage->GetString(34) : CString(), NIIF_WARNING, false);
}

HWND CPalmoUIManagerDlg::LaunchTapdeck(const CString& commandLine) {
    const CString folder = ReadMainProgramFolder();
    return LaunchProcess(commandLine, folder, folder + L"\\Tapdeck.exe");
}
