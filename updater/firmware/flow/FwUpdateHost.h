// What the firmware update flow asks of its window and of the world: the device link
// library, the version check and the model's items, monitors, the touch library's
// connection check, the download and unpack workers, flashing, other programs, the
// tray, timers, posted messages and the page. The dialog implements it; tests give a
// scripted one.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "devices/FwDeviceList.h"

// The widgets of one page, as the flow wants them shown. Fields left empty keep
// what the page showed before.
struct FwPageView {
    bool startEnabled = false;
    int startCaption = 152;  // text id: "Start", or "Retry" on the error page
    bool cancelEnabled = false;
    bool finishEnabled = false;
    int picture = 0;         // 0 none, or widget 1007..1009
    bool labelChanged = false;
    CString label;           // label 1013
    int labelY = 170, labelHeight = 120;
    bool totalChanged = false;
    CString totalText;       // label 1015
    bool totalShown = false;
    bool barsChanged = false;
    bool barsShown = false;  // bar 1012 (and, outside the working pages, 1011)
    int itemBar = 0, totalBar = 0;
};

// One touch device of the touch library, as the connection check needs it.
struct FwTouchDevice {
    int id = 0;
    CString hidInstance;
    RECT monitorRect = {};
};

// What the download or unpack worker left.
struct FwWorkerEnd {
    bool running = false;
    int exitCode = -1;  // 0 done, 3 cancelled, -1 failed
    int error = 0;
    // The downloaded image was refused: not the one the signed version information
    // names, not checkable on this system, or none the device can take.
    bool imageRefused = false;
};

class IFwUpdateHost {
public:
    virtual ~IFwUpdateHost() = default;

    // --- devices ---
    virtual IFwDeviceSource& Devices() = 0;
    virtual HWND Window() = 0;
    virtual void SetActiveDevice(const CString& path) = 0;
    virtual void SendBootVersionQuery() = 0;
    // The 8-byte packet announced by the device link library.
    virtual void GetPacket(BYTE* packet8) = 0;
    // KelvoRC_RefreshOnDeviceChange.
    virtual void RefreshLink(int changeCode) = 0;
    // Lets the thread's messages through, then sleeps.
    virtual void PumpAndSleep(DWORD ms) = 0;
    virtual void Sleep(DWORD ms) = 0;

    // --- version check and model ---
    // Prepares the temporary folder; true on Windows 7.
    virtual bool PrepareTempFolder() = 0;
    virtual void CleanTempFolder() = 0;
    virtual void ClearItems() = 0;
    // Runs the version check and waits for it: 1 newer, 2 nothing newer, other failed.
    virtual int RunVersionCheck(const CString& productKey, const CString& language, const CString& currentVersion) = 0;
    // Asks each item's size; the total, negative when a size could not be had.
    virtual LONGLONG MeasureItems() = 0;
    virtual int ItemCount() = 0;
    virtual CString ItemVersion(int index) = 0;
    virtual CString ItemImageFile(int index) = 0;
    // The display text the last item's product is named by.
    virtual CString ProductDisplayText() = 0;
    virtual LONGLONG ItemSize(int index) = 0;
    virtual int CurrentDownloadItem() = 0;
    virtual void DeleteFile(const CString& path) = 0;
    virtual void WaitForBanner() = 0;

    // --- monitors and the touch library ---
    virtual void RefreshMonitors() = 0;
    virtual int MonitorCount() = 0;
    virtual int PrimaryMonitor() = 0;
    virtual int BestMonitor(const RECT& rect) = 0;
    // Unloads any earlier touch library (without the stop call) and loads it again.
    virtual void LoadTouch() = 0;
    // False when the count cannot be had.
    virtual bool TouchDeviceCount(int* count) = 0;
    virtual bool TouchDevice(int index, FwTouchDevice* device) = 0;
    // PMR_Touch_StartHandle's result; -1 when the entry is missing.
    virtual int StartTouchHandling() = 0;
    virtual int RequestConnectionType(int touchDeviceId) = 0;
    virtual void UnloadTouch(bool stopHandling) = 0;

    // --- the update run ---
    virtual void StartDownload() = 0;
    virtual void StopDownload() = 0;
    virtual void StartUnpack() = 0;
    virtual void StopUnpack() = 0;
    virtual FwWorkerEnd PollWorker() = 0;
    // Asks the programs that hold the device to quit; which were running.
    virtual void CloseOtherPrograms(bool* managerClosed, bool* kelvoClosed) = 0;
    // CFwUpdateHelper::Start; false when the image is refused.
    virtual bool StartFlash(const CString& imageFile, WORD target) = 0;
    virtual void CancelFlash() = 0;
    // CFwUpdateHelper::OnPacket and ::OnDeviceChange.
    virtual void FlashPacket(const BYTE* packet8) = 0;
    virtual void FlashDeviceChange() = 0;
    virtual void RestartWindows() = 0;
    virtual void StartManager() = 0;
    virtual void StartKelvo() = 0;
    virtual bool WriteSkipAutoUpdate() = 0;

    // --- window, tray and messages ---
    virtual CString Text(int id) = 0;
    virtual void ShowPage(const FwPageView& view) = 0;
    virtual void SetProductLabel(const CString& text) = 0;
    virtual void Redraw() = 0;
    virtual bool AddTrayIcon() = 0;
    virtual void ShowBalloon(const CString& title, const CString& text, UINT timeoutMs) = 0;
    // Hides the dialog (Windows 7) or minimises it to the tray.
    virtual void HideToTray(bool windows7) = 0;
    // Makes the dialog visible; false when its layered drawing fails.
    virtual bool ShowDialog(bool windows7, bool restoreFromTray) = 0;
    virtual void Quit() = 0;
    virtual void SetTimer(UINT id, UINT ms) = 0;
    virtual void KillTimer(UINT id) = 0;
    // The firmware update message to the dialog itself.
    virtual void PostSelf(WPARAM code, LPARAM value) = 0;
    virtual void PostError(int code) = 0;                   // WM_APP+2
    virtual void PostImageDone(WPARAM code, LPARAM value) = 0;  // WM_APP+4
    virtual void PostProgress(int item, int total) = 0;    // WM_APP+10
    // The firmware update message to every top-level window.
    virtual void Broadcast(WPARAM code, LPARAM value) = 0;
    virtual void EndDialog(int result) = 0;
    virtual void CloseWithFade() = 0;
};
