// CTapdeckDlg: the main program's one window, hidden and as large as its touch
// monitor. Every component reports to it: the instance selection, the touch
// library, the battery curve, the layers and items, the companion program and the
// other instances. Its parts live in several files: start-up and quit, the message
// hub and timers (TapdeckDlg.cpp), the touch road (TapdeckDlgTouch.cpp), the
// commands of items and pages (TapdeckDlgCommands.cpp) and the menu states
// (TapdeckDlgMenu.cpp).
#pragma once

#include <windows.h>

#include <memory>

#include "MenuLayers.h"
#include "battery/BatteryCurve.h"
#include "calibration/TouchCalibration.h"
#include "classlib/Dialog.h"
#include "companion/CompanionLink.h"
#include "comobj/SettingEventHandler.h"
#include "selection/PmrSelection.h"
#include "touchapiloader/TouchApiLoader.h"
#include "touchroad/TouchRoad.h"

class CFontCache;
class CImageCache;
class CLanguageSet;
class CTdSetting;
class CThemeColors;

// Private messages of the main dialog.
constexpr UINT WM_INT_PMRSEL_RESULT = WM_APP + 1000;
constexpr UINT WM_INT_TOUCH_API_NOTIFY = WM_APP + 1001;
constexpr UINT WM_INT_LAUNCH_MENU = WM_APP + 1002;
constexpr UINT WM_INT_CLOSE_SUB_MENU = WM_APP + 1003;
constexpr UINT WM_INT_REQ_SCREEN_RECT = WM_APP + 1004;
constexpr UINT WM_INT_QUIT = WM_APP + 1005;
constexpr UINT WM_INT_REQ_LUMBRA_CMDLINE = WM_APP + 1006;
constexpr UINT WM_INT_REMOVE_MENU_ITEM = WM_APP + 1007;
constexpr UINT WM_INT_GET_MOUSE_MODE = WM_APP + 1009;
constexpr UINT WM_INT_SET_MOUSE_MODE = WM_APP + 1010;
constexpr UINT WM_INT_HIDE = WM_APP + 1011;
constexpr UINT WM_INT_SEND_KEY = WM_APP + 1012;
constexpr UINT WM_INT_SET_RC_WINDOW = WM_APP + 1013;
constexpr UINT WM_INT_SET_STATUS = WM_APP + 1014;
constexpr UINT WM_INT_HIDE_AND_RESET_MENU = WM_APP + 1015;
constexpr UINT WM_INT_SET_TV_SCREEN = WM_APP + 1020;
constexpr UINT WM_INT_SET_LANGUAGE = WM_APP + 1021;
constexpr UINT WM_INT_SET_QUICK_LAUNCH_AUTORUN = WM_APP + 1022;
constexpr UINT WM_INT_SET_FOCUS_RETURN = WM_APP + 1023;
constexpr UINT WM_INT_SET_BRIGHTNESS = WM_APP + 1024;
constexpr UINT WM_INT_SET_FONT = WM_APP + 1025;
constexpr UINT WM_INT_CREATE_APPMAN_BAR = WM_APP + 1037;
constexpr UINT WM_INT_LAYER_EVENT = WM_APP + 5270;
constexpr UINT WM_INT_LAYER_SWITCH = WM_APP + 5271;
constexpr UINT WM_INT_LAYER_ITEM = WM_APP + 5275;

// Timers of the dialog window.
enum : UINT_PTR {
    TIMER_DEVICE_GONE = 1000,
    TIMER_RELAYOUT = 1001,
    TIMER_MOUSE_TICK = 1002,
    TIMER_HIDE_FLOAT_BAR = 1003,
    TIMER_COMPANION_WATCH = 1004,
    TIMER_MONITOR_GONE = 1005,
    TIMER_POSITION_POLL = 1006,
    TIMER_KEY_REPEAT = 1007,
};

class CTapdeckDlg : public CDialog, private ICompanionHost, private ISettingDialogOwner {
public:
    static constexpr UINT IDD = 102;
    CTapdeckDlg();
    ~CTapdeckDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- start-up and quit ---
    void OnPmrSelection(WPARAM code);
    void OnQuit();
    void DirectDestroy();

    // --- touch ---
    int SelectTouchDevice(WORD wantedId);
    void OnTouchApiNotify(WPARAM code, LPARAM lParam);
    void RequestScreenFlip(bool query);
    void ApplyPositionFlip();
    void StartKeyRepeat(int mode, WORD key);
    int HitTest(POINT pt);
    int ClassifyGesture(int phase, const PMR_MOTION_RECORD* motion);
    void DispatchTouch(int phase);
    void ClearProfileFlagAndSave();

    // --- commands of items and pages ---
    int SendCommand(UINT message, WPARAM wParam, LPARAM lParam, bool post, LPARAM caller = 0);
    double GetUiScale(bool large) const;

    // --- menu states ---
    void LaunchMenu(LPARAM item, int id);
    BOOL CreateMainMenu();
    void CloseAllLayers();
    void SelectDefaultTvScreen();

    // Read by tests and the trace.
    int MenuState() const { return m_nMenuState; }
    WORD SelectedId() const { return m_selection.m_device.deviceId; }

protected:
    void OnTimer(UINT_PTR id) override;

private:
    // ICompanionHost
    void PostLaunchMenu(int menuId) override { PostMessage(WM_INT_LAUNCH_MENU, menuId, 0); }
    void ResetBatteryCurve() override;
    LPCWSTR SelectedMonitorDevice() override { return m_selection.GetSelectedMonitorDevice(); }
    int FlipState() override { return m_selection.m_nFlipState; }
    bool HasTouchLoader() override { return m_pTouchApi != nullptr; }
    void ToggleScreenFlip() override { RequestScreenFlip(false); }
    CTdSetting* Settings() override { return m_pSettings; }
    CXmlProfile* DeviceProfile() override;
    void SaveDeviceProfile() override;
    void ApplyFontName(LPCWSTR face) override;
    void ApplyLanguageCode(LPCWSTR nativeName) override;
    void SetBrightness(int percent) override { SendCommand(WM_INT_SET_BRIGHTNESS, percent, 0, false); }
    int TouchDeviceCount() override;
    BOOL TouchDisplayName(int index, CString& name) override;
    // ISettingDialogOwner
    int OnSettingCenterClicked(int index, int secondaryIndex, void** outDescription, int barOffset) override;
    void OnTextInput(int code, LPCWSTR text) override;

    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnMove();
    void OnDisplayChanged();
    void OnBatteryNotify(WPARAM kind, LPARAM value);
    void OnLayerEvent(WPARAM code, LPARAM value);
    void OnCompanionWatchTick();
    void OnRelayoutTimer();
    void LayoutLayers();
    void OnDeviceListChanged();
    void OnTouchEvent(WPARAM code, const PMR_TOUCH_EVENT* event);
    void ActOnKey(WORD key);
    void RebuildTvScreens();
    void CreateMouseEmulation();
    void GiveMouseGeometry();
    void RefreshBarTexts();
    void SetBarIndicators(IMenuLayer* layer);
    void MoveOntoMonitor(const RECT& r, bool keepZOrder);
    BOOL GetTouchDevice(int index, PMR_TOUCH_DEVICE_INFO& info);
    int TouchDeviceCountNow();

    CPmrSelection m_selection;
    CTouchApiLoader* m_pTouchApi = nullptr;
    std::unique_ptr<CCompanionLink> m_companion;
    CTouchCalibration m_calibration;
    BOOL m_bCalibrationMode = FALSE;
    CJitterFilter m_jitter;
    PMR_MOTION_RECORD m_motion = {};
    int m_nHitCode = HIT_NONE;
    int m_nTextInputPart = 0;
    int m_nMenuState = 1000;
    int m_nPrevMenuState = 1001;

    IMouseEmulation* m_pMouse = nullptr;
    CImageCache* m_pImageCache = nullptr;
    CFontCache* m_pFontCache = nullptr;
    CThemeColors* m_pThemeColors = nullptr;
    CLanguageSet* m_pLanguage = nullptr;
    CTdSetting* m_pSettings = nullptr;
    CBatteryCurve* m_pBattery = nullptr;
    int m_nBatteryPoll = 0;
    CSettingEventHandler* m_pValueListener = nullptr;
    CSettingEventHandler* m_pTextInputListener = nullptr;

    IMenuBar* m_pFloatBar = nullptr;
    IMenuBar* m_pSubMenuBar = nullptr;
    IMenuLayer* m_pPage = nullptr;  // the text-input, touch-pad, remote-control, value or info page
    int m_nPageMenuId = 0;

    BOOL m_bShowingAllowed = FALSE;
    BOOL m_bQuitting = FALSE;
    WORD m_nRepeatKey = 0;
};
