#include "TapdeckDlg.h"

#include "TapdeckApp.h"
#include "Trace.h"
#include "cmdline/CmdLineParser.h"
#include "fontcache/FontCache.h"
#include "imagecache/ImageCache.h"
#include "ipc/TapdeckIpc.h"
#include "language/LanguageSet.h"
#include "language/Languages.h"
#include "monitors/MonitorList.h"
#include "settings/TdSetting.h"
#include "sysutil/KeyPress.h"
#include "themecolors/ThemeColors.h"

namespace {

// The face of the system's default GUI font; empty when there is none.
CString DefaultGuiFontFace() {
    LOGFONTW font = {};
    if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font) == 0) return CString();
    return CString(font.lfFaceName);
}

// The number in a switch's value: its leading decimal digits, 0 when it has none.
int SwitchNumber(LPCWSTR value) { return value ? static_cast<int>(wcstol(value, nullptr, 10)) : 0; }

}  // namespace

CTapdeckDlg::CTapdeckDlg()
    : CDialog(IDD), m_calibration(&TapdeckApp()->m_profile, &TapdeckApp()->m_commonProfile) {}

CTapdeckDlg::~CTapdeckDlg() {
    // A teardown that did not run (the window ended another way) still frees everything.
    DirectDestroy();
    if (m_pOpenDetailView) m_pOpenDetailView->Release();
    m_pOpenDetailView = nullptr;
    m_detailViews.ReleaseAll();
}

void CTapdeckDlg::HideDialog() {
    if (m_pOpenDetailView) {
        m_pOpenDetailView->Close(1);
        m_pOpenDetailView->Release();
        m_pOpenDetailView = nullptr;
    }
    m_bShowingAllowed = FALSE;
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    if (m_pSubMenuBar) m_pSubMenuBar->Show();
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
    const CCmdLineParser commandLine(::GetCommandLineW());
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
    m_pFontCache->SetFaceName(DefaultGuiFontFace());
    m_pFontCache->Clear();
    m_pThemeColors = CThemeColors::Instance();
    m_pThemeColors->SelectDefaultTheme();
    m_pLanguage = new CLanguageSet();
    m_pSettings = CTdSetting::Instance();
    m_pBattery = new CBatteryCurve(m_hWnd);

    m_companion = std::make_unique<CCompanionLink>(static_cast<ICompanionHost*>(this), m_hWnd);
    m_companion->OpenBlocks();

    if (!m_pTouchApi) m_pTouchApi = new CTouchApiLoader();
    if (m_pTouchApi->m_pfnInit) {
        const int result = m_pTouchApi->m_pfnInit(m_hWnd, WM_INT_TOUCH_API_NOTIFY);
        TdTrace("touch library initialised: %d", result);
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

    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE);

    m_pValueListener = new CSettingEventHandler(static_cast<ISettingDialogOwner*>(this));
    m_pValueListener->AddRef();
    m_pTextInputListener = new CSettingEventHandler(static_cast<ISettingDialogOwner*>(this));
    m_pTextInputListener->AddRef();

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
    m_pFontCache->SetScale(height / 600.0);
    ResetBatteryCurve();
    if (m_pTouchApi->m_pfnStartHandle) m_pTouchApi->m_pfnStartHandle();
    SelectTouchDevice(0);
    RequestScreenFlip(true);

    RebuildTvScreens();
    CreateMouseEmulation();

    // Language: the profile's, or on the first start the installer's.
    CXmlProfile& profile = TapdeckApp()->m_profile;
    if (m_pLanguage) {
        const CString stored = profile.GetString(L"GUI", L"Lang", L"");
        if (stored.IsEmpty()) {
            m_pLanguage->LoadFromInstaller();
            if (m_pLanguage->GetIndex() >= 0) profile.WriteString(L"GUI", L"Lang", m_pLanguage->GetNativeName());
        } else {
            m_pLanguage->SetByCode(stored);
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
    if (m_pSettings->m_strFontName.IsEmpty()) m_pSettings->m_strFontName = DefaultGuiFontFace();
    m_pFontCache->SetFaceName(m_pSettings->m_strFontName);
    m_pFontCache->Clear();
    TapdeckApp()->SaveProfile();

    CreateMainMenu();
    PostMessage(WM_INT_LAUNCH_MENU, 1001, 0);
    PostMessage(WM_INT_CREATE_APPMAN_BAR);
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
    m_pMouse = GetLayerMaker()->MakeMouseEmulation(m_hWnd);
    if (!m_pMouse) return;
    GiveMouseGeometry();
    m_pMouse->ReloadSettings();
    const int focusReturn = m_pMouse->FocusReturnTime();
    m_pSettings->m_nFocusReturnDelay = focusReturn <= 5000 ? focusReturn : 0;
    TdTrace("mouse emulation in mode %d", m_pMouse->Mode());
}

void CTapdeckDlg::OnQuit() {
    // A device refresh still running: the library says when it has ended (code 5).
    if (m_pTouchApi && m_pTouchApi->m_pfnRequestPrepareUnload && m_pTouchApi->m_pfnRequestPrepareUnload() == 1) {
        TdTrace("quit waits for the touch library");
        return;
    }
    DirectDestroy();
    ::PostQuitMessage(1);
}

void CTapdeckDlg::DirectDestroy() {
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
    delete m_pFloatBar;
    m_pFloatBar = nullptr;
    if (m_pImageCache) m_pImageCache->ClearAll();
    if (m_pFontCache) m_pFontCache->Clear();
    m_pImageCache = nullptr;
    m_pFontCache = nullptr;
    delete m_pLanguage;
    m_pLanguage = nullptr;
    if (m_hWnd) {
        KillTimer(TIMER_MOUSE_TICK);
        KillTimer(TIMER_COMPANION_WATCH);
    }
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
    if (m_selection.IsSelectedMonitorPresent()) {
        // Released by the touch library's next list, display or property notification.
        m_selection.SetStartDisplayDeviceSelection();
    } else {
        TdTrace("monitor gone: quitting in a second");
        m_bQuitting = TRUE;
        SetTimer(TIMER_MONITOR_GONE, 1000);
    }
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
    case WM_INT_PMRSEL_RESULT: OnPmrSelection(wParam); break;
    case WM_INT_TOUCH_API_NOTIFY: OnTouchApiNotify(wParam, lParam); break;
    case WM_INT_LAUNCH_MENU: LaunchMenu(lParam, static_cast<int>(wParam)); break;
    case WM_INT_CLOSE_SUB_MENU: CloseAllLayers(); break;
    case WM_INT_QUIT: OnQuit(); break;
    case WM_INT_HIDE:
        delete[] reinterpret_cast<wchar_t*>(wParam);  // the closing view's text copy; nobody reads it
        HideDialog();
        break;
    case WM_INT_SEND_KEY: SendKeyPress(static_cast<UINT>(wParam)); break;
    case WM_INT_HIDE_AND_RESET_MENU:
        PostMessage(WM_INT_LAUNCH_MENU, 1002, 0);
        HideDialog();
        break;
    case WM_INT_BATTERY_CURVE: OnBatteryNotify(wParam, lParam); break;
    case WM_INT_LAYER_EVENT: OnLayerEvent(wParam, lParam); break;
    case WM_INT_LAYER_ITEM:
        if (m_nMenuState == 1010) {
            SetCurrentMenuRoot(reinterpret_cast<IPalmoItemClient*>(wParam));
            DestroyScreenNumbers();
        }
        break;
    case WM_INT_REMOVE_MENU_ITEM: RemoveMenuItem(reinterpret_cast<IPalmoItemClient*>(lParam)); break;
    case WM_INT_LAYER_SWITCH:
        if (wParam <= 2) PostMessage(WM_INT_LAUNCH_MENU, 1007 + wParam, 0);
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CTapdeckDlg::OnLayerEvent(WPARAM code, LPARAM value) {
    if (code == 3 && value == 1) {
        PostMessage(WM_INT_LAUNCH_MENU, 1001, 0);
    } else if ((code == 1 && (m_nMenuState == 1105 || m_nMenuState == 1106)) || (code == 7 && m_nMenuState == 1107)) {
        delete m_pPage;
        m_pPage = nullptr;
        m_nMenuState = m_nPrevMenuState;
    }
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
    if (m_pFloatBar) m_pFloatBar->SetIndicatorValue(1, level);
    if (m_pSubMenuBar) m_pSubMenuBar->SetIndicatorValue(1, level);
    if (m_pPage && m_nPageMenuId == 1009) m_pPage->SetIndicatorValue(1, level);
    if (m_companion) m_companion->PostToClaimant(TD_LUMBRA_BATTERY, level);
    TdTrace("battery %d%%", level);
    if (changed && m_pSubMenuBar) m_pSubMenuBar->RefreshTexts();
}

void CTapdeckDlg::OnTimer(UINT_PTR id) {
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
    case TIMER_KEY_REPEAT: StartKeyRepeat(1, m_nRepeatKey); break;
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
    GiveMouseGeometry();
}

void CTapdeckDlg::LayoutLayers() {
    const RECT r = m_selection.GetSelectedMonitorRect();
    if (m_pFloatBar) m_pFloatBar->MoveTo(r);
    if (m_pSubMenuBar) m_pSubMenuBar->MoveTo(r);
    if (m_pPage) m_pPage->MoveTo(r);
}

void CTapdeckDlg::ApplyFontName(LPCWSTR face) {
    if (m_pSettings) m_pSettings->m_strFontName = face;
    if (m_pFontCache) m_pFontCache->SetFaceName(face);
    RefreshBarTexts();
}

void CTapdeckDlg::ApplyLanguageCode(LPCWSTR nativeName) {
    if (!m_pLanguage) return;
    m_pLanguage->SetByCode(nativeName);
    m_pLanguage->LoadLanguageFile();
    if (m_pSettings) m_pSettings->m_nLanguageIndex = m_pLanguage->GetIndex();
    RefreshBarTexts();
}

void CTapdeckDlg::RefreshBarTexts() {
    if (m_pSubMenuBar) m_pSubMenuBar->RefreshTexts();
    if (m_pFloatBar) m_pFloatBar->RefreshTexts();
}
