// CTapdeckDlg: the main program's one window, hidden and as large as its touch
// monitor. Every component reports to it: the instance selection, the touch
// library, the battery curve, the layers and items, the companion program and the
// other instances. Its parts live in several files: start-up and quit, the message
// hub and timers (TapdeckDlg.cpp), the touch road (TapdeckDlgTouch.cpp), the
// commands of items and pages (TapdeckDlgCommands.cpp), the menu states and pages
// (TapdeckDlgMenu.cpp) and the bars (TapdeckDlgBars.cpp).
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "HeldItems.h"
#include "HeldTouches.h"
#include "MouseEmulation.h"
#include "PostedMessageGuard.h"
#include "bars/ClosedBars.h"
#include "battery/BatteryCurve.h"
#include "calibration/CalibrationHost.h"
#include "calibration/TouchCalibration.h"
#include "classlib/Dialog.h"
#include "companion/CompanionLink.h"
#include "detailviews/DetailViewRegistry.h"
#include "itemserver/ItemCommands.h"
#include "itemserver/PalmoItemClient.h"
#include "itemserver/PalmoItemServer.h"
#include "comobj/SettingEventHandler.h"
#include "screennumber/LayerScreenNumber.h"
#include "screennumber/ScreenNumberPictures.h"
#include "selection/PmrSelection.h"
#include "surface/DragMoveHelper.h"
#include "touchapiloader/TouchApiLoader.h"
#include "touchroad/TouchRoad.h"
#include "wheelsetting/WheelDescriptor.h"

class CFontCache;
class CImageCache;
class CLanguageSet;
class CTdSetting;
class CThemeColors;
class CLayerBarSetting;
class CLayerBaseSetting;
class CLayerBaseMessage;
class CLayerRemoteControl;
class CLayerTextInputSetting;
class CLayerTouchPad;
class CLayerWheelSetting2;
class ITextInputCtrl;
class ITextInputMgr;
class CTextInputMgr;
class CTextInputPictureLoad;

// Private messages of the main dialog; the commands of items and pages are in
// itemserver/ItemCommands.h.
constexpr UINT WM_INT_PMRSEL_RESULT = WM_APP + 1000;
constexpr UINT WM_INT_TOUCH_API_NOTIFY = WM_APP + 1001;
constexpr UINT WM_INT_CREATE_APPMAN_BAR = WM_APP + 1037;
// The keyboard program's start, or the text-input page's pictures' decoding, on a
// worker, is done.
constexpr UINT WM_INT_TEXT_INPUT_STARTED = WM_APP + 1038;
// The touches held while the keyboard program started are handled now.
constexpr UINT WM_INT_HANDLE_HELD_TOUCHES = WM_APP + 1039;
// The worker decoding the interface's pictures ahead has gone through them.
constexpr UINT WM_INT_PICTURES_DECODED_AHEAD = WM_APP + 1040;
// The next screen number made but not shown yet is shown now.
constexpr UINT WM_INT_SHOW_NEXT_SCREEN_NUMBER = WM_APP + 1041;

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
    // A quit that waits for the touch library gives up waiting after a while.
    TIMER_QUIT_WAIT = 1008,
    // The start mutex taken at a display change is let go if the touch library
    // never reports the change.
    TIMER_DISPLAY_SELECTION = 1009,
    // The confirmed text is pasted once the keyboard program has gone.
    TIMER_PASTE = 1010,
};

class CTapdeckDlg : public CDialog,
                    public CPalmoItemServerBase,
                    private ICompanionHost,
                    private ISettingDialogOwner,
                    private ICalibrationHost {
public:
    static constexpr UINT IDD = 102;
    static constexpr UINT kQuitWaitMs = 15000;
    static constexpr UINT kDisplaySelectionWaitMs = 10000;
    static constexpr UINT kPasteDelayMs = 1000;
    // Layer windows made ahead, hidden, so that a touch opening layers makes none.
    static constexpr size_t kLayersMadeAhead = 4;

    CTapdeckDlg();
    ~CTapdeckDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The dialog's own ends (Enter, Esc, the close box, WM_CLOSE) take the one quit road.
    void OnOK() override { OnCloseRequest(); }
    void OnCancel() override { OnCloseRequest(); }

    // --- start-up and quit ---
    void OnPmrSelection(WPARAM code);
    // The one way to end the program (WM_INT_QUIT): asks the touch library whether
    // it may go now, else waits for its word.
    void OnQuit();
    void DirectDestroy();
    // A close the program did not start (the system's, another program's): the quit
    // road, as the manager's close code takes it.
    void OnCloseRequest();

    // --- touch ---
    int SelectTouchDevice(WORD wantedId);
    void OnTouchApiNotify(WPARAM code, LPARAM lParam);
    void RequestScreenFlip(bool query);
    void ApplyPositionFlip();
    void StartKeyRepeat(int mode, WORD key);
    int HitTest(POINT pt);
    int ClassifyGesture(int phase, const PMR_MOTION_RECORD* motion);
    void DispatchTouch(int phase);
    // Ends the calibration mode; saves the device profile when it changed.
    void ClearProfileFlagAndSave() override;

    // --- the item server of items, pages and detail views ---
    BOOL STDMETHODCALLTYPE CloseDetailView(IUnknown* sender, LPCWSTR text, BOOL withItem, INT_PTR, INT_PTR) override;
    void STDMETHODCALLTYPE RegisterDetailView(REFGUID id, IPalmoItemDetail* view) override;
    BOOL STDMETHODCALLTYPE GetDetailView(REFGUID id, IPalmoItemDetail** view) override;
    double STDMETHODCALLTYPE GetUiScale(bool large) override;
    LPCWSTR STDMETHODCALLTYPE GetLanguageString(int id) override;
    bool STDMETHODCALLTYPE DrawImage(int imageId, HDC dc, int width, int height, int variant) override;
    bool STDMETHODCALLTYPE DrawFlagImage(LPCWSTR countryCode, HDC dc, int width, int height) override;
    bool STDMETHODCALLTYPE DrawOutlineText(LPCWSTR text, HDC dc, int width, int height) override;
    LCID STDMETHODCALLTYPE GetLanguageId() override;
    int STDMETHODCALLTYPE SendCommand(IUnknown* sender, UINT message, WPARAM wParam, LPARAM lParam, bool post) override;
    // A command of an item or page; caller: the item that gave it, or null. 1, except 0
    // for WM_INT_REQ_LUMBRA_CMDLINE when no command line was written.
    int DoCommand(UINT message, WPARAM wParam, LPARAM lParam, bool post, IUnknown* caller = nullptr);

    // --- menu states ---
    void LaunchMenu(IPalmoItemClient* item, int id);
    BOOL CreateMainMenu();
    BOOL OpenItemMenu(IPalmoItemClient* item, int id);
    void CloseAllLayers();
    void SelectDefaultTvScreen();
    // One number on each free TV screen, while the user picks one; TRUE when shown.
    BOOL ShowScreenNumbers();
    void ShowNextScreenNumber();
    void DestroyScreenNumbers();
    // The free TV screens, numbered as the display setting shows them, and the face.
    std::vector<CScreenNumberPictures::Screen> ScreenNumberScreens() const;
    CString ScreenNumberFace() const;
    // Their numbers drawn on a worker, once for each set of screens and face.
    void DrawScreenNumbersAhead();
    BOOL ShowSettingCenter(const WHEEL_DESCRIPTOR& description, LPCWSTR title, int id);
    BOOL ShowInfoPage();
    BOOL ShowRemoteControlLayer();
    BOOL ShowTouchPad();
    BOOL ShowTextInputLayer();
    // The rest of the text-input page's opening, once the keyboard program's start is done.
    void OnTextInputProgramStarted();
    void ShowTextInputPage();
    // Touches wait while the keyboard program starts, as they did while the interface
    // waited for it: true when this one is held.
    bool HoldTouchWhileKeyboardStarts(WPARAM code, const PMR_TOUCH_EVENT* event);
    void EndKeyboardStart();
    void HandleHeldTouches();
    CTextInputMgr* TextInputProxy() const;

    // Read by tests and the trace.
    int MenuState() const { return m_nMenuState; }
    WORD SelectedId() const { return m_selection.m_device.deviceId; }
    // Why a touch event is not the interface's to handle; null when it is.
    const char* TouchNotTakenBecause(const PMR_TOUCH_EVENT* event) const;

protected:
    void OnTimer(UINT_PTR id) override;
    // The dialog's timers, kept track of: any process can post a WM_TIMER, and one for
    // a timer that is not running does nothing. They hide the window's own.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);
    bool IsTimerRunning(UINT_PTR id) const;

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
    void SetBrightness(int percent) override { DoCommand(WM_INT_SET_BRIGHTNESS, percent, 0, false); }
    int TouchDeviceCount() override;
    BOOL TouchDisplayName(int index, CString& name) override;
    bool IsCompanionProgramWindow(HWND window) override;
    // ISettingDialogOwner
    int OnSettingCenterClicked(int index, int secondaryIndex, void** outDescription, int barOffset) override;
    void OnTextInput(int code, LPCWSTR text) override;
    // ICalibrationHost (TapdeckDlgCalibration.cpp)
    CTouchCalibration* GetCalibration() override { return &m_calibration; }
    BOOL IsScreenFlipped() override { return m_selection.m_nFlipState == 1; }
    void SetCalibrationMode() override;
    void OnCalibrationEvent(CalibrationEvent event, int target) override;

    // --- the calibration page (TapdeckDlgCalibration.cpp) ---
    void CreateCalibrationView();
    // Closes the open detail view and lets it go.
    void CloseOpenDetailView();

    // --- start-up, hub and timers (TapdeckDlg.cpp) ---
    // Every road out ends here: frees everything and ends the message loop, unless
    // the touch library's Init or one of its touch calls runs below (then once it has
    // returned) or the teardown runs already.
    void FinishQuit();
    // A touch of the library, with the library's frames below it.
    void OnLibraryTouch(WPARAM code, const PMR_TOUCH_EVENT* event);
    // The touch library said it may unload now (code 5): taken only while the quit
    // waits for it, and only when the library says so again when asked.
    void OnSafeToUnload();
    void OnQuitWaitTimer();
    // The quit that cannot unload the library (a refresh of it still runs below): the
    // profiles are saved and the process ends where it stands.
    void EndWithoutUnloading();
    // Lets the bars' thumbnail maker go with its jobs and workers.
    void StopThumbnailMaker();
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnMove();
    void OnDisplayChanged();
    void ReleaseDisplaySelection();
    void OnBatteryNotify(WPARAM kind, LPARAM value);
    void OnLayerEvent(WPARAM code, LPARAM value);
    void OnLayerItem(WPARAM root);
    void OnCreateAppManBar();
    void HideDialog();
    void OnCompanionWatchTick();
    void OnRelayoutTimer();
    void LayoutLayers();
    void RebuildTvScreens();
    void CreateMouseEmulation();
    void GiveMouseGeometry();
    void RefreshBarTexts();
    void MoveOntoMonitor(const RECT& r, bool keepZOrder);
    BOOL GetTouchDevice(int index, PMR_TOUCH_DEVICE_INFO& info);
    int TouchDeviceCountNow();
    // The posted messages that would carry a pointer to the dialog.
    static bool IsPointerMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // --- touch (TapdeckDlgTouch.cpp) ---
    void OnDeviceListChanged();
    void OnDisplayInfoChanged(WORD id);
    // The library's flip report, when the library's own rotation confirms it.
    bool IsFlipConfirmed(WORD id, int flipped);
    void OnBacklightStatus(WORD value);
    // Asks the monitor for its backlight state; its answer is taken for a while.
    void RequestBacklightStatus(WORD id);
    void OnTouchEvent(WPARAM code, const PMR_TOUCH_EVENT* event);
    // The brightness a monitor key asks for; -1 changes nothing.
    void SetKeyBrightness(int brightness);
    void LayerTouch(CLayerBaseSetting* page, int phase, int gesture);

    // --- menu states and pages (TapdeckDlgMenu.cpp) ---
    void OpenCalibrationView(IPalmoItemClient* item);
    void SetCurrentMenuRoot(IPalmoItemClient* item);
    void RemoveMenuItem(IPalmoItemClient* item);
    void StoreTvScreenRect(const RECT& r);
    void CentreCursorOnTvScreen();
    void CloseTextInputLayer();
    void CloseSettingCenter();
    void CloseInfoPage();
    void PasteTextInput();
    void OnSettingCenterEntry(int index, void** outDescription);
    void SetRemoteIndicators();
    int BrightnessIndicator() const;
    int BatteryIndicator() const;
    RECT LayerRect();
    double LayerScale();

    // --- bars (TapdeckDlgBars.cpp) ---
    static CLayerBaseSetting* BarLayer(CLayerBarSetting* bar);
    void DestroyFloatBar();
    void CloseSubMenuBar();
    void ShowFloatBarFolded();
    void ShowFloatBarOpen();
    void HideFloatBar(bool fade);
    int FloatBarMode() const;
    void OnFloatBarTouch(int phase, int gesture);
    void SetBarIndicators(CLayerBarSetting* bar);
    void SetBarsIndicator(int index, int value);
    void RefreshSubMenuBarTexts();
    void ResetFloatBarSubBars();
    void HideSubMenuBar();
    void ShowSubMenuBar();
    void MoveBars(const RECT& r);
    void RemoveEntryFromSubMenuBar(IPalmoItemClient* item);
    // The next level of the setting-center bar for a setting with choices: a block
    // the bar frees.
    void* MakeSettingLevel(IPalmoItemClient* setting, int settingType);
    // The roots the setting-center bar was given; it may hand back only those.
    void HoldSettingRoot(IPalmoItemClient* root);
    IPalmoItemClient* FindSettingRoot(WPARAM value) const;
    void ForgetSettingRoots();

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
    // The selection has chosen the monitor: touches may pick the device from now on.
    BOOL m_bMonitorChosen = FALSE;
    CPostedMessageGuard m_postedGuard;
    CHeldItems m_heldItems;

    CMouseEmulation* m_pMouse = nullptr;
    CImageCache* m_pImageCache = nullptr;
    CFontCache* m_pFontCache = nullptr;
    CThemeColors* m_pThemeColors = nullptr;
    CLanguageSet* m_pLanguage = nullptr;
    CTdSetting* m_pSettings = nullptr;
    CBatteryCurve* m_pBattery = nullptr;
    int m_nBatteryPoll = 0;
    CSettingEventHandler* m_pValueListener = nullptr;
    CSettingEventHandler* m_pTextInputListener = nullptr;

    // The main menu's root item and the root of the bar shown now (references held).
    IPalmoItemClient* m_pMainMenuRoot = nullptr;
    IPalmoItemClient* m_pCurrentMenuRoot = nullptr;
    // The roots the setting-center bar was given (held), the only ones it may hand back.
    std::vector<IPalmoItemClient*> m_settingRoots;

    CLayerBarSetting* m_pFloatBar = nullptr;
    CDragMoveHelper m_floatBarDrag;
    CLayerBarSetting* m_pSubMenuBar = nullptr;
    // Closed sub-menu bars, destroyed once idle.
    CClosedBars m_deferredBars;
    CLayerTouchPad* m_pTouchPad = nullptr;
    CLayerRemoteControl* m_pRemoteControl = nullptr;
    CLayerWheelSetting2* m_pSettingCenter = nullptr;
    CLayerBaseMessage* m_pInfoPage = nullptr;
    int m_nSettingCenterItemType = 0;
    std::vector<std::unique_ptr<CLayerScreenNumber>> m_screenNumbers;
    std::shared_ptr<CScreenNumberPictures> m_screenNumberPictures;
    ITextInputMgr* m_pTextInputMgr = nullptr;
    ITextInputCtrl* m_pTextInputCtrl = nullptr;
    HWND m_hTextInputProgram = nullptr;
    // While the keyboard program starts: the page's monitor, and the touches held.
    bool m_bKeyboardStarting = false;
    RECT m_rcTextInputMonitor = {0, 0, 0, 0};
    CHeldTouches m_heldTouches;
    // The text-input page's pictures, decoded once on a worker as it first opens.
    std::shared_ptr<CTextInputPictureLoad> m_pTextInputPictures;
    CLayerTextInputSetting* m_pTextInputLayer = nullptr;
    int m_nPendingPasteCode = 0;

    CDetailViewRegistry m_detailViews;
    IPalmoItemDetail* m_pOpenDetailView = nullptr;

    BOOL m_bShowingAllowed = FALSE;
    BOOL m_bQuitting = FALSE;
    // A quit that arrives while the touch library's Init runs waits for Init to return.
    bool m_bInTouchInit = false;
    bool m_bQuitAfterTouchInit = false;
    // The touch library's calls into the dialog (its touches, sent from its own window
    // procedure) on the stack now: the library cannot go while one returns into it. A
    // quit meanwhile is done from the main loop once the last has returned.
    int m_nTouchCallbacks = 0;
    bool m_bQuitAfterTouchCallback = false;
    // The quit waits for the touch library's word (code 5) since this time.
    bool m_bWaitingForUnload = false;
    DWORD m_quitWaitStart = 0;
    // The teardown runs, or ran: nothing more to free, no second quit.
    bool m_bTearingDown = false;
    // A display change takes the start mutex and holds it until the library reports the
    // change. While it still waits for the mutex the report is only noted: it lets the
    // mutex go as soon as it is taken.
    enum class DisplaySelection { none, waiting, held };
    DisplaySelection m_displaySelection = DisplaySelection::none;
    bool m_bDisplayReportedWhileWaiting = false;
    // When the monitor was asked for its backlight state (none: no question out).
    std::optional<DWORD> m_backlightAskedAt;
    // The dialog's timers that run now (ids 1000..1015).
    unsigned m_runningTimers = 0;
    CHeldBrightnessKey m_heldKey;
};
