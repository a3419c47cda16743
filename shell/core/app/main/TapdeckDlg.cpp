#include "TapdeckDlg.h"

#include "InterfacePictures.h"
#include "TapdeckApp.h"
#include "Trace.h"
#include "resource.h"
#include "classlib/DialogsMadeAhead.h"
#include "cmdline/CmdLineParser.h"
#include "fontcache/FontCache.h"
#include "items/ItemChildren.h"
#include "layers/LayerMaker.h"
#include "layers/LayerTemplate.h"
#include "texthelper/GdipTextHelper2.h"
#include "imagecache/ImageCache.h"
#include "ipc/TapdeckIpc.h"
#include "language/LanguageSet.h"
#include "language/Languages.h"
#include "launcher/LauncherFiles.h"
#include "taskmgr/ProgramIdentity.h"
#include "menu/MainMenuItems.h"
#include "layers/LayerBaseMessage.h"
#include "monitors/MonitorList.h"
#include "remote/LayerRemoteControl.h"
#include "settings/TdSetting.h"
#include "thumbnail/ThumbnailMaker.h"
#include "sysutil/KeyPress.h"
#include "tasks/AppManItem.h"
#include "tasks/EndTaskQuestion.h"
#include "textinput/LayerTextInputSetting.h"
#include "textinput/SharedTextInput.h"
#include "themecolors/ThemeColors.h"
#include "touchpad/LayerTouchPad.h"
#include "wheelsetting/LayerWheelSetting2.h"

namespace {

// The number in a switch's value: its leading decimal digits, 0 when it has none.
int SwitchNumber(LPCWSTR value) { return value ? static_cast<int>(wcstol(value, nullptr, 10)) : 0; }

// The dialog's timer ids, 1000 and up, as bits of the set of running ones.
constexpr UINT_PTR kFirstTimer = 1000;
constexpr UINT_PTR kTimerSlots = 32;
unsigned TimerBit(UINT_PTR id) { return id >= kFirstTimer && id < kFirstTimer + kTimerSlots ? 1u << (id - kFirstTimer) : 0; }

}  // namespace

CTapdeckDlg::CTapdeckDlg()
    : CDialog(IDD), m_calibration(&TapdeckApp()->m_profile, &TapdeckApp()->m_commonProfile) {}

CTapdeckDlg::~CTapdeckDlg() {
    // A teardown that did not run (the window ended another way) still frees everything.
    DirectDestroy();
    m_postedGuard.Remove();
    m_detailViews.ReleaseAll();
}

bool CTapdeckDlg::IsPointerMessage(UINT message, WPARAM wParam, LPARAM) {
    // Touch starts, ends and moves point at the touch library's event block.
    return message == WM_INT_TOUCH_API_NOTIFY &&
           (wParam == PMRNOTI_TOUCH_START || wParam == PMRNOTI_TOUCH_END || wParam == PMRNOTI_TOUCH_MOVE);
}

void CTapdeckDlg::HideDialog() {
    CloseOpenDetailView();
    m_bShowingAllowed = FALSE;
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    ShowSubMenuBar();
}

CXmlProfile* CTapdeckDlg::DeviceProfile() { return &TapdeckApp()->m_profile; }
void CTapdeckDlg::SaveDeviceProfile() { TapdeckApp()->SaveProfile(); }

BOOL CTapdeckDlg::GetTouchDevice(int index, PMR_TOUCH_DEVICE_INFO& info) {
    info = {};
    return m_pTouchApi && m_pTouchApi->m_pfnGetDeviceInfo && m_pTouchApi->m_pfnGetDeviceInfo(index, &info) == 0;
}

int CTapdeckDlg::TouchDeviceCountNow() {
    int count = 0;
    if (!m_pTouchApi || !m_pTouchApi->m_pfnGetNumDevice || m_pTouchApi->m_pfnGetNumDevice(&count) != 0) return 0;
    return count;
}

int CTapdeckDlg::TouchDeviceCount() { return TouchDeviceCountNow(); }

bool CTapdeckDlg::IsCompanionProgramWindow(HWND window) {
    // The companion program is the one this program would start: the App Paths entry's.
    const CString folder = GetLumbraFolder();
    return !folder.IsEmpty() && CProgramIdentity({GetLumbraProgram()}).Owns(window);
}

BOOL CTapdeckDlg::TouchDisplayName(int index, CString& name) {
    PMR_TOUCH_DEVICE_INFO info;
    if (!GetTouchDevice(index, info)) return FALSE;
    wchar_t display[36];
    ReadFixedText(info.displayName, display);
    name = display;
    return TRUE;
}

BOOL CTapdeckDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TAPDECK))) {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    if (!m_postedGuard.Install(m_hWnd, &CTapdeckDlg::IsPointerMessage)) TdTrace("posted-message guard missing");
    // The arguments only: a program folder with a switch-like word in it is no switch.
    const CCmdLineParser commandLine(TapdeckApp()->m_lpCmdLine);
    if (!commandLine.HasKey(L"device")) {
        TdTrace("no device switch: quitting");
        PostMessage(WM_INT_QUIT);
        return TRUE;
    }
    m_selection.m_hManager = reinterpret_cast<HWND>(static_cast<INT_PTR>(SwitchNumber(commandLine.GetVal(L"hwnd"))));
    m_selection.m_nTargetModel = SwitchNumber(commandLine.GetVal(L"target"));

    // Other instances and the manager find the program by this title; the window never
    // takes the focus and never shows in the task bar.
    SetWindowText(kTapdeckWindowTitle);
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~(WS_CAPTION | WS_THICKFRAME | DS_3DLOOK);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & ~(WS_EX_APPWINDOW | WS_EX_DLGMODALFRAME);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);

    m_pImageCache = CImageCache::Instance();
    m_pFontCache = CFontCache::Instance();
    m_pFontCache->SetFaceName(CGdipTextHelper2::GetDefaultFaceName());
    m_pFontCache->Clear();
    m_pThemeColors = CThemeColors::Instance();
    m_pThemeColors->SelectDefaultTheme();
    m_pLanguage = new CLanguageSet();
    m_pSettings = CTdSetting::Instance();
    m_pBattery = new CBatteryCurve(m_hWnd);
    // The maker's workers start with the first bar entry that needs a thumbnail.
    SetBarThumbnailQueue(CThumbnailMaker::Instance());
    TdTrace("bar thumbnails by the thumbnail maker");

    m_companion = std::make_unique<CCompanionLink>(static_cast<ICompanionHost*>(this), m_hWnd);
    m_companion->OpenBlocks();

    if (!m_pTouchApi) m_pTouchApi = new CTouchApiLoader();
    if (m_pTouchApi->m_pfnInit) {
        m_bInTouchInit = true;
        const int result = m_pTouchApi->m_pfnInit(m_hWnd, WM_INT_TOUCH_API_NOTIFY);
        m_bInTouchInit = false;
        TdTrace("touch library initialised: %d", result);
        if (m_bQuitAfterTouchInit) {
            OnQuit();
            return FALSE;
        }
    } else {
        TdTrace("touch library missing");
    }
    CStringArray touchDisplays;
    const int count = TouchDeviceCountNow();
    for (int i = 0; i < count; ++i) {
        CString name;
        if (TouchDisplayName(i, name)) touchDisplays.Add(name);
    }
    TdTrace("%d touch device(s)", count);
    m_pSettings->SetTvScreens(&touchDisplays);

    m_selection.m_hOwner = m_hWnd;
    m_selection.m_nOwnerMessage = WM_INT_PMRSEL_RESULT;
    m_selection.CheckSafeToStart(&touchDisplays);
    // A close taken while waiting for the start mutex has ended everything already.
    if (m_bTearingDown) return FALSE;

    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE);

    m_pValueListener = new CSettingEventHandler(static_cast<ISettingDialogOwner*>(this));
    m_pValueListener->AddRef();
    m_pTextInputListener = new CSettingEventHandler(static_cast<ISettingDialogOwner*>(this));
    m_pTextInputListener->AddRef();
    CreateCalibrationView();

    m_companion->BroadcastStarted();
    SetTimer(TIMER_MOUSE_TICK, 10);
    SetTimer(TIMER_COMPANION_WATCH, 1000);
    return FALSE;
}

void CTapdeckDlg::MoveOntoMonitor(const RECT& r, bool keepZOrder) {
    SetWindowPos(keepZOrder ? nullptr : HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | (keepZOrder ? SWP_NOZORDER : SWP_HIDEWINDOW));
}

void CTapdeckDlg::OnPmrSelection(WPARAM code) {
    if (code == PMRSEL_WPARAM_NO_FREE_PMR || code == PMRSEL_WPARAM_NEED_TO_EXIT) {
        TdTrace(code == PMRSEL_WPARAM_NO_FREE_PMR ? "no free monitor: quitting" : "asked to close: quitting");
        if (!m_bQuitting) {
            m_bQuitting = TRUE;
            PostMessage(WM_INT_QUIT);
        }
        return;
    }
    if (code != PMRSEL_WPARAM_SAFE_TO_RUN) return;
    // A close that came first has torn everything down already.
    if (m_bQuitting || !m_pTouchApi || !m_pImageCache || !m_pFontCache || !m_pSettings) return;

    const RECT monitor = m_selection.GetSelectedMonitorRect();
    const LPCWSTR device = m_selection.GetSelectedMonitorDevice();
    TdTrace("runs on monitor %ls at %ld,%ld-%ld,%ld", device ? device : L"?", monitor.left, monitor.top,
            monitor.right, monitor.bottom);
    MoveOntoMonitor(monitor, true);
    const double height = static_cast<double>(monitor.bottom - monitor.top);
    m_pImageCache->SetScale(height / 600.0, height / 1080.0);
    m_pImageCache->DecodeAhead(InterfacePicturesToDecodeAhead(), m_hWnd, WM_INT_PICTURES_DECODED_AHEAD);
    m_pFontCache->SetScale(height / 600.0);
    ResetBatteryCurve();
    m_bMonitorChosen = TRUE;
    if (m_pTouchApi->m_pfnStartHandle) m_pTouchApi->m_pfnStartHandle();
    if (!SelectTouchDevice(0)) {
        // The monitor is ours all the same; the others must not wait for a device
        // that may come later (a touch on it, or the next device list).
        m_selection.SettleMonitor();
    }
    RequestScreenFlip(true);

    RebuildTvScreens();
    CreateMouseEmulation();

    // Language: the profile's, or on the first start the installer's.
    CXmlProfile& profile = TapdeckApp()->m_profile;
    if (m_pLanguage) {
        // A stored name of no language would leave every text empty.
        if (!m_pLanguage->SelectStored(profile.GetString(L"GUI", L"Lang", L""))) {
            profile.WriteString(L"GUI", L"Lang", m_pLanguage->GetNativeName());
        }
        m_pLanguage->LoadLanguageFile();
        m_pSettings->m_strLanguageNames.RemoveAll();
        m_pSettings->m_strLanguageCountries.RemoveAll();
        FillNativeLanguageNames(m_pSettings->m_strLanguageNames);
        for (INT_PTR i = 0; i < m_pSettings->m_strLanguageNames.GetSize(); ++i) {
            const LanguageInfo* info = GetLanguageInfo(static_cast<int>(i));
            m_pSettings->m_strLanguageCountries.Add(info ? info->countryCode : L"");
        }
        m_pSettings->m_nLanguageIndex = m_pLanguage->GetIndex();
    }
    m_pSettings->m_strFontName = profile.GetString(L"GUI", L"Fontname", L"");
    if (m_pSettings->m_strFontName.IsEmpty()) m_pSettings->m_strFontName = CGdipTextHelper2::GetDefaultFaceName();
    m_pFontCache->SetFaceName(m_pSettings->m_strFontName);
    m_pFontCache->Clear();
    TapdeckApp()->SaveProfile();

    DrawScreenNumbersAhead();

    CreateMainMenu();
    PostMessage(WM_INT_LAUNCH_MENU, 1001, 0);
    PostMessage(WM_INT_CREATE_APPMAN_BAR);
    // Every layer is made from the one template; a touch opens at most four at once
    // (a bar with its two rows, or the numbers of the other monitors).
    KeepDialogsMadeAhead(m_hResource, IDD_LAYER_SETTING, kLayersMadeAhead);
}

void CTapdeckDlg::RebuildTvScreens() {
    CStringArray touchDisplays;
    const int count = TouchDeviceCountNow();
    for (int i = 0; i < count; ++i) {
        CString name;
        if (TouchDisplayName(i, name)) touchDisplays.Add(name);
    }
    m_pSettings->SetTvScreens(&touchDisplays);
    SelectDefaultTvScreen();
    const int free = m_pSettings->CountFreeTvScreens();
    m_pSettings->m_bNoFreeTvScreen = free == 0;
    TapdeckApp()->m_profile.WriteInt(L"Device", L"NumTvScreen", free);
    TapdeckApp()->SaveProfile();
}

void CTapdeckDlg::GiveMouseGeometry() {
    if (!m_pMouse) return;
    CMonitorList monitors;
    monitors.Refresh();
    const RECT primary = monitors.GetMonitorRect(monitors.GetPrimaryIndex());
    m_pMouse->SetGeometry(primary.right - primary.left, primary.bottom - primary.top,
                          m_selection.GetSelectedMonitorRect(), m_pSettings->m_bNoFreeTvScreen);
}

void CTapdeckDlg::CreateMouseEmulation() {
    delete m_pMouse;
    m_pMouse = new CMouseEmulation(m_hWnd);
    GiveMouseGeometry();
    m_pMouse->ReloadSettings();
    const int focusReturn = m_pMouse->FocusReturnTime();
    m_pSettings->m_nFocusReturnDelay = focusReturn <= 5000 ? focusReturn : 0;
    TdTrace("mouse emulation in mode %d", m_pMouse->Mode());
}

void CTapdeckDlg::OnQuit() {
    // The library's Init lets this window's messages through while it waits for the
    // displays: unloading it from in there would return into freed code.
    if (m_bInTouchInit) {
        TdTrace("quit waits for the touch library to start");
        m_bQuitAfterTouchInit = true;
        return;
    }
    if (m_bTearingDown) return;
    if (m_bQuitAfterTouchCallback) {
        // Decided inside a touch of the library; this is the first moment it may end.
        m_bQuitAfterTouchCallback = false;
        FinishQuit();
        return;
    }
    // A device refresh still running: the library says when it has ended (code 5),
    // or the program ends without that answer after a while.
    if (m_pTouchApi && m_pTouchApi->m_pfnRequestPrepareUnload && m_pTouchApi->m_pfnRequestPrepareUnload() == 1) {
        TdTrace("quit waits for the touch library");
        if (!m_bWaitingForUnload) {
            m_bWaitingForUnload = true;
            m_quitWaitStart = ::GetTickCount();
            SetTimer(TIMER_QUIT_WAIT, kQuitWaitMs);
        }
        return;
    }
    FinishQuit();
}

void CTapdeckDlg::OnCloseRequest() {
    TdTrace("window closed: quitting");
    if (m_bQuitting) return;
    m_bQuitting = TRUE;
    PostMessage(WM_INT_QUIT);
}

void CTapdeckDlg::OnSafeToUnload() {
    // Anyone can post code 5: it counts only as the answer to this program's own
    // request, and only when the library, asked again, agrees.
    if (!m_bWaitingForUnload || m_bTearingDown) return;
    if (m_pTouchApi && m_pTouchApi->m_pfnRequestPrepareUnload && m_pTouchApi->m_pfnRequestPrepareUnload() == 1) {
        TdTrace("the touch library still refreshes");
        return;
    }
    TdTrace("touch library may unload now");
    FinishQuit();
}

void CTapdeckDlg::OnQuitWaitTimer() {
    // A posted WM_TIMER may come early, and so may the system's by a tick: the wait
    // goes on for the time left.
    const DWORD waited = ::GetTickCount() - m_quitWaitStart;
    if (waited < kQuitWaitMs) {
        SetTimer(TIMER_QUIT_WAIT, kQuitWaitMs - waited);
        return;
    }
    KillTimer(TIMER_QUIT_WAIT);
    if (m_pTouchApi && m_pTouchApi->m_pfnRequestPrepareUnload && m_pTouchApi->m_pfnRequestPrepareUnload() == 1) {
        // The refresh runs below this very timer (the library dispatches while it
        // waits): unloading the library would free the code it returns into.
        TdTrace("the touch library never allowed the unload: quitting anyway, without unloading it");
        EndWithoutUnloading();
        return;
    }
    TdTrace("the touch library never allowed the unload: quitting anyway");
    FinishQuit();
}

void CTapdeckDlg::EndWithoutUnloading() {
    m_bTearingDown = true;
    m_bQuitting = TRUE;
    // What would outlive the process: a mouse button held down, the keyboard program.
    if (m_pMouse) m_pMouse->ReleaseButtons();
    if (m_hTextInputProgram) ::PostMessageW(m_hTextInputProgram, WM_TI_CLOSE, 0, 0);
    TapdeckApp()->EndProcessNow(1);
}

void CTapdeckDlg::FinishQuit() {
    if (m_bInTouchInit) {
        m_bQuitAfterTouchInit = true;
        return;
    }
    // A question that stands (whether to end a task that stopped answering) closes,
    // answered no: asked inside a touch, it would hold the touch, and so this quit,
    // until its user came back.
    CloseEndTaskQuestionsForQuit();
    if (m_nTouchCallbacks > 0) {
        // A nested wait inside a touch (a task moved by a drop, a question box) took
        // the quit: unloading the library here would return into freed code.
        TdTrace("quit waits for the touch library's call to return");
        m_bQuitAfterTouchCallback = true;
        return;
    }
    if (m_bTearingDown) return;
    m_bTearingDown = true;
    m_bQuitting = TRUE;
    DirectDestroy();
    ::PostQuitMessage(1);
}

void CTapdeckDlg::DirectDestroy() {
    KeepDialogsMadeAhead(m_hResource, IDD_LAYER_SETTING, 0);
    // A page that is sampling stops before anything it uses goes.
    CloseOpenDetailView();
    StopThumbnailMaker();
    if (m_pTouchApi) {
        if (m_pTouchApi->m_pfnUninit) m_pTouchApi->m_pfnUninit();
        delete m_pTouchApi;
        m_pTouchApi = nullptr;
        TdTrace("touch library released");
    }
    if (m_pMouse) {
        m_pMouse->ReleaseButtons();
        delete m_pMouse;
        m_pMouse = nullptr;
    }
    delete m_pBattery;
    m_pBattery = nullptr;
    if (m_pMainMenuRoot) m_pMainMenuRoot->Release();
    m_pMainMenuRoot = nullptr;
    SetCurrentMenuRoot(nullptr);
    if (m_pValueListener) m_pValueListener->Release();
    m_pValueListener = nullptr;
    if (m_pTextInputListener) m_pTextInputListener->Release();
    m_pTextInputListener = nullptr;
    CloseAllLayers();
    m_screenNumberPictures.reset();  // a worker still drawing keeps its own until it ends
    m_deferredBars.DestroyIdle(true);
    DestroyFloatBar();
    m_heldItems.ReleaseAll();
    if (m_pImageCache) m_pImageCache->ClearAll();
    if (m_pFontCache) m_pFontCache->Clear();
    m_pImageCache = nullptr;
    m_pFontCache = nullptr;
    delete m_pLanguage;
    m_pLanguage = nullptr;
    if (m_hWnd) {
        KillTimer(TIMER_MOUSE_TICK);
        KillTimer(TIMER_COMPANION_WATCH);
        KillTimer(TIMER_QUIT_WAIT);
        KillTimer(TIMER_PASTE);
    }
}

void CTapdeckDlg::StopThumbnailMaker() {
    if (!GetBarThumbnailQueue()) return;
    // Its jobs hold bar entries and their controls: they let go while the bars still stand,
    // and no worker outlives the dialog.
    SetBarThumbnailQueue(nullptr);
    CThumbnailMaker::Shutdown();
    TdTrace("thumbnail maker stopped");
}

void CTapdeckDlg::OnWindowPosChanging(WINDOWPOS* pos) {
    // The dialog shows only under a detail view; DoModal's show is dropped.
    if (!m_bShowingAllowed && pos) pos->flags &= ~SWP_SHOWWINDOW;
}

void CTapdeckDlg::OnMove() {
    if (!m_selection.m_bInitDone) return;
    BOOL changed = FALSE;
    if (m_selection.OnMove(&changed) && changed) MoveOntoMonitor(m_selection.GetSelectedMonitorRect(), false);
}

void CTapdeckDlg::OnDisplayChanged() {
    if (!m_selection.m_bInitDone || !m_pTouchApi) return;
    if (!m_selection.IsSelectedMonitorPresent()) {
        TdTrace("monitor gone: quitting in a second");
        m_bQuitting = TRUE;
        SetTimer(TIMER_MONITOR_GONE, 1000);
        return;
    }
    // Released by the touch library's next list, display or property notification,
    // or after a while when none comes, so that other instances are not held up.
    // A second change while it is held waits for the same report; one that comes while
    // this change still waits for the mutex is that same wait.
    if (m_displaySelection == DisplaySelection::waiting) return;
    if (m_displaySelection == DisplaySelection::none) {
        m_displaySelection = DisplaySelection::waiting;
        m_bDisplayReportedWhileWaiting = false;
        TdTrace("display change: waiting for the start mutex");
        const bool taken = m_selection.SetStartDisplayDeviceSelection();
        if (!taken) {  // quitting
            m_displaySelection = DisplaySelection::none;
            return;
        }
        m_displaySelection = DisplaySelection::held;
        TdTrace("display change holds the start mutex");
        if (m_bDisplayReportedWhileWaiting) {
            // The library reported the change while the mutex was still another's.
            ReleaseDisplaySelection();
            return;
        }
    }
    SetTimer(TIMER_DISPLAY_SELECTION, kDisplaySelectionWaitMs);
}

void CTapdeckDlg::ReleaseDisplaySelection() {
    // A report handled inside the wait for the mutex (the wait answers every message)
    // must not release what is not taken yet: it is kept for the moment it is.
    if (m_displaySelection == DisplaySelection::waiting) {
        TdTrace("display reported while waiting for the start mutex");
        m_bDisplayReportedWhileWaiting = true;
        return;
    }
    // Only what a display change took: a report at another time releases nothing (each
    // release without its acquisition would let a later one pass without the mutex).
    if (m_displaySelection != DisplaySelection::held) return;
    m_displaySelection = DisplaySelection::none;
    KillTimer(TIMER_DISPLAY_SELECTION);
    m_selection.SetEndDisplayDeviceSelection();
    TdTrace("display change let the start mutex go");
}

LRESULT CTapdeckDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TapdeckIpcMessage()) return m_selection.OnIpcMessage(wParam, lParam);
    if (message == LumbraIpcMessage()) return m_companion ? m_companion->OnCompanionIpc(wParam, lParam) : 0;
    switch (message) {
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_MOVE: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        OnMove();
        return result;
    }
    case WM_DISPLAYCHANGE: if (!m_bQuitting) OnDisplayChanged(); break;
    case WM_CLOSE:
        // The dialog manager would end the window under the dialog's feet.
        OnCloseRequest();
        return 0;
    case WM_INT_PMRSEL_RESULT:
        // Only the selection's own result: posted by anyone, it would start or end the
        // program without a monitor.
        if (m_selection.TakePostedResult(wParam)) OnPmrSelection(wParam);
        break;
    case WM_INT_TOUCH_API_NOTIFY: OnTouchApiNotify(wParam, lParam); break;
    case WM_INT_LAUNCH_MENU: {
        // The calling item only when the dialog itself holds it for this message.
        IPalmoItemClient* item = m_heldItems.Take(lParam);
        LaunchMenu(item, static_cast<int>(wParam));
        if (item) item->Release();
        break;
    }
    case WM_INT_CLOSE_SUB_MENU: CloseTextInputLayer(); break;
    case WM_INT_QUIT: OnQuit(); break;
    case WM_INT_HIDE: HideDialog(); break;
    case WM_INT_SEND_KEY: SendKeyPress(static_cast<UINT>(wParam)); break;
    case WM_INT_HIDE_AND_RESET_MENU:
        PostMessage(WM_INT_LAUNCH_MENU, 1002, 0);
        HideDialog();
        break;
    case WM_INT_BATTERY_CURVE: OnBatteryNotify(wParam, lParam); break;
    case WM_INT_LAYER_EVENT: OnLayerEvent(wParam, lParam); break;
    case WM_INT_LAYER_ITEM: OnLayerItem(wParam); break;
    case WM_INT_REMOVE_MENU_ITEM: {
        IPalmoItemClient* item = m_heldItems.Take(lParam);
        RemoveMenuItem(item);
        if (item) item->Release();
        break;
    }
    case WM_INT_CREATE_APPMAN_BAR: OnCreateAppManBar(); break;
    case WM_INT_TEXT_INPUT_STARTED: OnTextInputProgramStarted(); break;
    case WM_INT_HANDLE_HELD_TOUCHES: HandleHeldTouches(); break;
    case WM_INT_PICTURES_DECODED_AHEAD:
        if (m_pImageCache) TdTrace("interface pictures decoded ahead: %d", m_pImageCache->GetDecodedAheadCount());
        break;
    case WM_INT_SHOW_NEXT_SCREEN_NUMBER: ShowNextScreenNumber(); break;
    case WM_INT_LAYER_SWITCH:
        if (wParam <= 2) PostMessage(WM_INT_LAUNCH_MENU, 1007 + wParam, 0);
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CTapdeckDlg::OnLayerEvent(WPARAM code, LPARAM value) {
    if (code == kBarChoiceTextInputPage && value == 1) {
        PostMessage(WM_INT_LAUNCH_MENU, 1001, 0);
    } else if (code == kBarChoiceWheelPage && (m_nMenuState == 1105 || m_nMenuState == 1106)) {
        CloseSettingCenter();
        m_nMenuState = m_nPrevMenuState;
        TdTrace("menu state %d", m_nMenuState);
    } else if (code == kBarChoiceInfoPanel && m_nMenuState == 1107) {
        CloseInfoPage();
        m_nMenuState = m_nPrevMenuState;
        TdTrace("menu state %d", m_nMenuState);
    }
}

void CTapdeckDlg::OnLayerItem(WPARAM root) {
    if (m_nMenuState != 1010) return;
    // Only a root this dialog gave the setting-center bar comes back from it.
    IPalmoItemClient* item = FindSettingRoot(root);
    if (!item) return;
    SetCurrentMenuRoot(item);
    DestroyScreenNumbers();
}

void CTapdeckDlg::OnCreateAppManBar() {
    if (!m_pSettings || m_pSettings->m_nQuickLaunchAutoRun == 2) return;
    CLauncherReader launcher;
    APPWINDOWENTRY record;
    SetTaskPath(&record, launcher.GetQuickLaunchTarget().Left(260));
    if (record.path.IsEmpty()) return;
    const int mode = m_pSettings->m_nQuickLaunchAutoRun == 1 && !m_pSettings->m_bNoFreeTvScreen ? kAppManLauncherOnTv
                                                                                                  : kAppManLauncher;
    auto* entry = new CPalmoItemAppMan(L"", -1, 0, mode, 1, -1, &record, this);
    entry->AddRef();
    TdTrace("quick launch of %ls", record.path.GetString());
    ActivateItem(entry);
    entry->Release();
}

void CTapdeckDlg::ResetBatteryCurve() {
    if (m_pBattery) m_pBattery->Reset();
}

void CTapdeckDlg::OnBatteryNotify(WPARAM kind, LPARAM value) {
    if (kind != 1) return;
    const int level = BatteryPercentShown(static_cast<int>(value), m_pBattery != nullptr,
                                          m_pBattery ? m_pBattery->GetModel().GetChargeState() : 0);
    if (!m_pSettings) return;
    const bool changed = level != m_pSettings->m_nBatteryPercent;
    m_pSettings->m_nBatteryPercent = level;
    SetBarsIndicator(1, level);
    SetRemoteIndicators();
    if (m_companion) m_companion->PostToClaimant(TD_LUMBRA_BATTERY, level);
    TdTrace("battery %d%%", level);
    if (!changed) return;
    if (m_nSettingCenterItemType == kSettingWireless) RefreshSubMenuBarTexts();
    if (m_nMenuState == 1105 && m_pSettingCenter) m_pSettingCenter->SetRange(100, level);
}

UINT_PTR CTapdeckDlg::SetTimer(UINT_PTR id, UINT elapseMs) {
    const UINT_PTR result = CDialog::SetTimer(id, elapseMs);
    if (result) m_runningTimers |= TimerBit(id);
    return result;
}

BOOL CTapdeckDlg::KillTimer(UINT_PTR id) {
    m_runningTimers &= ~TimerBit(id);
    return CDialog::KillTimer(id);
}

bool CTapdeckDlg::IsTimerRunning(UINT_PTR id) const { return (m_runningTimers & TimerBit(id)) != 0; }

void CTapdeckDlg::OnTimer(UINT_PTR id) {
    if (TimerBit(id) && !IsTimerRunning(id)) {
        CDialog::OnTimer(id);
        return;
    }
    switch (id) {
    case TIMER_DEVICE_GONE:
        KillTimer(id);
        if (!m_bQuitting) {
            TdTrace("touch device gone for 10 s: quitting");
            m_bQuitting = TRUE;
            PostMessage(WM_INT_QUIT);
        }
        break;
    case TIMER_RELAYOUT: KillTimer(id); OnRelayoutTimer(); break;
    case TIMER_MOUSE_TICK: if (m_pMouse) m_pMouse->OnTimer(); break;
    case TIMER_HIDE_FLOAT_BAR: KillTimer(id); PostMessage(WM_INT_LAUNCH_MENU, 1000, 0); break;
    case TIMER_COMPANION_WATCH: OnCompanionWatchTick(); break;
    case TIMER_MONITOR_GONE:
        KillTimer(id);
        m_bQuitting = TRUE;
        PostMessage(WM_INT_QUIT);
        break;
    case TIMER_POSITION_POLL:
        if (!m_pTouchApi) KillTimer(id);
        else if (m_pTouchApi->m_pfnRequestBrandelPosition) m_pTouchApi->m_pfnRequestBrandelPosition(SelectedId());
        break;
    case TIMER_KEY_REPEAT: StartKeyRepeat(1, static_cast<WORD>(m_heldKey.Key())); break;
    case TIMER_QUIT_WAIT: OnQuitWaitTimer(); break;
    case TIMER_DISPLAY_SELECTION:
        TdTrace("display change: no word from the touch library in time");
        ReleaseDisplaySelection();
        break;
    case TIMER_PASTE: PasteTextInput(); break;
    default: break;
    }
    CDialog::OnTimer(id);
}

void CTapdeckDlg::OnCompanionWatchTick() {
    if (m_companion) m_companion->OnWatchdogTick();
    m_nBatteryPoll = (m_nBatteryPoll + 1) % 60;
    if (m_pSettings && m_pSettings->m_bWirelessFeatureSupported && SelectedId() && m_nBatteryPoll == 0 && m_pTouchApi &&
        m_pTouchApi->m_pfnRequestBatteryChargeStatus) {
        m_pTouchApi->m_pfnRequestBatteryChargeStatus(SelectedId());
    }
}

void CTapdeckDlg::OnRelayoutTimer() {
    MoveOntoMonitor(m_selection.GetSelectedMonitorRect(), false);
    LayoutLayers();
    RebuildTvScreens();
    DrawScreenNumbersAhead();
    GiveMouseGeometry();
}

namespace {

// A page centred in the monitor at its own size.
void CentreInMonitor(CLayerBaseSetting* page, const RECT& r, bool centred) {
    if (!page || !page->m_hWnd) return;
    page->m_rcLayer = r;
    page->m_rcClip = r;
    RECT window = {};
    page->GetWindowRect(&window);
    const int w = window.right - window.left, h = window.bottom - window.top;
    RECT placed = {0, 0, w, h};
    if (centred) OffsetRect(&placed, ((r.right - r.left) - w) / 2, ((r.bottom - r.top) - h) / 2);
    page->PlaceInParent(&placed, TRUE);
    page->PlaceInParent(&placed, FALSE);
}

}  // namespace

void CTapdeckDlg::LayoutLayers() {
    const RECT r = m_selection.GetSelectedMonitorRect();
    MoveBars(r);
    if (m_pTouchPad) m_pTouchPad->SetLayoutRect(r);
    if (m_pRemoteControl) m_pRemoteControl->SetLayoutRect(r);
    CentreInMonitor(m_pSettingCenter, r, true);
    CentreInMonitor(m_pInfoPage, r, true);
    CentreInMonitor(m_pTextInputLayer, r, false);
}

void CTapdeckDlg::ApplyFontName(LPCWSTR face) {
    if (m_pSettings) m_pSettings->m_strFontName = face;
    if (m_pFontCache) m_pFontCache->SetFaceName(face);
    RefreshBarTexts();
    DrawScreenNumbersAhead();
}

void CTapdeckDlg::ApplyLanguageCode(LPCWSTR nativeName) {
    if (!m_pLanguage) return;
    m_pLanguage->SetByCode(nativeName);
    m_pLanguage->LoadLanguageFile();
    if (m_pSettings) m_pSettings->m_nLanguageIndex = m_pLanguage->GetIndex();
    RefreshBarTexts();
}

