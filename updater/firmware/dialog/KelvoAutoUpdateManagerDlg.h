// CKelvoAutoUpdateManagerDlg: the firmware updater's only window, a skinned layered
// dialog that starts hidden. Its behaviour is CFwUpdateFlow's; the dialog forwards
// its messages, timers and buttons to the flow and gives the flow the world: the
// device link library, the touch library, monitors, the other programs, the tray,
// the flasher and its own widgets.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "classlib/String.h"
#include "devices/FwDeviceList.h"
#include "flash/FwUpdateHelper.h"
#include "flow/FwUpdateFlow.h"
#include "flow/FwUpdateHost.h"
#include "framework/banner/QVWizetBanner.h"
#include "framework/tray/SystemTray.h"
#include "framework/widgets/QVWizetButton.h"
#include "framework/widgets/QVWizetLabel.h"
#include "framework/widgets/QVWizetPicture.h"
#include "framework/widgets/QVWizetProgress.h"
#include "framework/wizetdlg/QVWizetDlg.h"
#include "monitors/MonitorList.h"
#include "strings/FwStrings.h"
#include "touchapiloader/TouchApiLoader.h"
#include "update/FwUpdateService.h"
#include "watcher/DeviceNotifyList.h"

// Messages the dialog receives.
inline constexpr UINT kFwLinkMessage = 0x83E9;      // device link library
inline constexpr UINT kFwFlashMessage = 0x83EB;     // CFwUpdateHelper
inline constexpr UINT kFwTouchMessage = 0x854A;     // touch library
// The dialog posts this and the next two to itself through PostError, PostImageDone and
// PostProgress, so the flow handles them from the message loop and not inside the call that raised
// them.
inline constexpr UINT kFwErrorMessage = WM_APP + 2;
inline constexpr UINT kFwImageDoneMessage = WM_APP + 4;
inline constexpr UINT kFwProgressMessage = WM_APP + 10;
inline constexpr UINT kFwDownloadProgressMessage = WM_APP + 18;
inline constexpr UINT kFwTrayCallback = WM_APP + 30;
// Shared by the balloon's events and by clicks on the icon, so both reach the flow through
// OnTrayAnswer.
inline constexpr UINT kFwTrayAnswerMessage = WM_APP + 31;

// The updaters' tray icon, with the firmware updater's answers: a click or double
// click on the icon accepts the offer like a click on its balloon.
class CFwTrayIcon : public wizet::CSystemTray {
public:
    LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam) override;
    UINT m_answerMessage = 0;
    // Filled by AddTrayIcon. While it is null a click is swallowed without an answer.
    HWND m_answerTarget = nullptr;
};

// The host interface is inherited privately: the flow receives it from inside the class, and
// outside code can't drive the update through the dialog.
class CKelvoAutoUpdateManagerDlg : public wizet::CQVWizetDlg, private IFwUpdateHost {
public:
    // The updaters' program object builds its dialog from template 102.
    explicit CKelvoAutoUpdateManagerDlg(UINT templateId = 102, CWnd* parent = nullptr);
    ~CKelvoAutoUpdateManagerDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const CFwUpdateFlow& Flow() const { return m_flow; }
    // What the page shows (tests read it).
    const CString& MessageText() const { return m_message.GetText(); }
    const CString& ProductText() const { return m_product.GetText(); }
    CString StartCaption() { return m_start.Caption().GetText(); }
    // Also false while the icon has been created but is still pending.
    bool IsTrayIconAdded() const { return m_trayAdded; }
    // Where the shell delivers the icon's events (tests deliver them the same way).
    const NOTIFYICONDATAA& TrayIconData() const { return m_tray.IconData(); }

protected:
    // As the close button: flashing is never cut off.
    void OnSystemClose() override { m_flow.OnCancel(); }
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SetUpWidgets();
    void PlaceWidget(CWnd& widget, UINT id, UINT kind, int x, int y, int width, int height, int visible);
    void StartFlow();
    bool PresentIfAllowed();
    static void KeepAsWindowText(CWnd& widget, const CString& text);
    void RemoveTrayIcon();

    // --- IFwUpdateHost ---
    IFwDeviceSource& Devices() override { return m_devices; }
    HWND Window() override { return m_hWnd; }
    void SetActiveDevice(const CString& path) override;
    void SendBootVersionQuery() override;
    void GetPacket(BYTE* packet8) override;
    void RefreshLink(int changeCode) override;
    void PumpAndSleep(DWORD ms) override;
    // Blocks without handling messages, unlike PumpAndSleep; whatever arrives waits until it
    // returns.
    void Sleep(DWORD ms) override { ::Sleep(ms); }
    bool PrepareTempFolder() override;
    void CleanTempFolder() override;
    void ClearItems() override;
    int RunVersionCheck(const CString& productKey, const CString& language, const CString& currentVersion) override;
    LONGLONG MeasureItems() override;
    int ItemCount() override;
    CString ItemVersion(int index) override;
    CString ItemImageFile(int index) override;
    CString ProductDisplayText() override;
    LONGLONG ItemSize(int index) override;
    // The download worker reports percentages itself (WM_APP+10).
    int CurrentDownloadItem() override { return 0; }
    void DeleteFile(const CString& path) override;
    void WaitForBanner() override;
    // The three queries below read the list refreshed here, so call this first and don't keep a
    // monitor index across a refresh.
    void RefreshMonitors() override { m_monitors.Refresh(); }
    int MonitorCount() override { return m_monitors.GetCount(); }
    int PrimaryMonitor() override { return m_monitors.GetPrimaryIndex(); }
    int BestMonitor(const RECT& rect) override { return m_monitors.FindBestMonitor(&rect); }
    void LoadTouch() override;
    bool TouchDeviceCount(int* count) override;
    bool TouchDevice(int index, FwTouchDevice* device) override;
    int StartTouchHandling() override;
    int RequestConnectionType(int touchDeviceId) override;
    void UnloadTouch(bool stopHandling) override;
    void StartDownload() override;
    void StopDownload() override;
    void StartUnpack() override;
    void StopUnpack() override;
    FwWorkerEnd PollWorker() override;
    void CloseOtherPrograms(bool* managerClosed, bool* kelvoClosed) override;
    bool StartFlash(const CString& imageFile, WORD target) override;
    void CancelFlash() override;
    void FlashPacket(const BYTE* packet8) override;
    void FlashDeviceChange() override;
    void RestartWindows() override;
    void StartManager() override;
    void StartKelvo() override;
    bool WriteSkipAutoUpdate() override;
    CString Text(int id) override;
    void ShowPage(const FwPageView& view) override;
    void SetProductLabel(const CString& text) override;
    void Redraw() override { PresentIfAllowed(); }
    bool AddTrayIcon() override;
    void ShowBalloon(const CString& title, const CString& text, UINT timeoutMs) override;
    void HideToTray(bool windows7) override;
    bool ShowDialog(bool windows7, bool restoreFromTray) override;
    // Only marks the message loop to end; the call returns at once and the code after it still
    // runs.
    void Quit() override { PostQuitMessage(0); }
    // Ends up in OnTimer. Setting an id that is already running restarts that timer and does not
    // add a second one.
    void SetTimer(UINT id, UINT ms) override { ::SetTimer(m_hWnd, id, ms, nullptr); }
    void KillTimer(UINT id) override { ::KillTimer(m_hWnd, id); }
    void PostSelf(WPARAM code, LPARAM value) override;
    // A negative code survives the trip: -5 is widened to WPARAM here and cut back to int in
    // WindowProc, which gives -5 again.
    void PostError(int code) override { ::PostMessageW(m_hWnd, kFwErrorMessage, static_cast<WPARAM>(code), 0); }
    void PostImageDone(WPARAM code, LPARAM value) override { ::PostMessageW(m_hWnd, kFwImageDoneMessage, code, value); }
    void PostProgress(int item, int total) override { ::PostMessageW(m_hWnd, kFwProgressMessage, item, total); }
    void Broadcast(WPARAM code, LPARAM value) override;
    // The class name is needed: an unqualified call would find this override and call itself
    // without end.
    void EndDialog(int result) override { CDialog::EndDialog(result); }
    void CloseWithFade() override { FadeOutAndClose(FALSE); }

    // Declared first, so it is built before the members below and destroyed after them. Its
    // constructor and destructor must therefore not call host methods that use those members.
    CFwUpdateFlow m_flow{*this};
    CKelvoDeviceSource m_devices;
    CDeviceNotifyList m_notifications;
    CMonitorList m_monitors;
    // Set only between LoadTouch and UnloadTouch.
    std::unique_ptr<CTouchApiLoader> m_touch;
    // Made by the first StartFlash that gets past the image check and kept until OnDestroy.
    std::unique_ptr<CFwUpdateHelper> m_flasher;
    // Null before OnInitDialog and after OnDestroy; Text() then uses the built-in texts.
    std::unique_ptr<fw::CStringRSCHelper> m_strings;
    // Null until the first RunVersionCheck and again from OnDestroy on, so each use tests it.
    std::unique_ptr<CFwUpdateService> m_update;
    // Chosen by PrepareTempFolder, passed on to the service and cleaned in OnDestroy, after the
    // workers have stopped.
    CString m_tempFolder;
    bool m_managerClosed = false, m_kelvoClosed = false;
    CFwTrayIcon m_tray;
    bool m_trayAdded = false;
    // Never cleared, so the banner is fetched at most once in the dialog's life.
    bool m_bannerStarted = false;
    // Owned here and freed in the destructor; the window and the tray icon only borrow them.
    HICON m_icon = nullptr, m_smallIcon = nullptr;

    // The layers point back to these widgets through m_pOwner, so they are members and live as
    // long as the dialog object.
    wizet::CQVWizetLabel m_title, m_product, m_message, m_total;
    wizet::CQVWizetButton m_close, m_start, m_cancel, m_finish;
    wizet::CQVWizetPicture m_stageDownload, m_stageFlash, m_stageDone;
    wizet::CQVWizetProgress m_itemBar, m_totalBar;
    wizet::CQVWizetBanner m_banner;
};
