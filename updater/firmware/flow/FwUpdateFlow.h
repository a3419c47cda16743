// CFwUpdateFlow: the firmware update dialog's behaviour with no window of its own.
// It lists the devices, checks each against the server's version information, runs
// the monitor and connection checks, offers the update in the tray, and runs the
// update (download, unpack, close other programs, flash, finish). Everything it does
// to the world goes through an IFwUpdateHost; the dialog forwards its messages and
// timers to the handlers here, all on the dialog's thread.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"
#include "devices/FwDeviceList.h"
#include "flow/FwUpdateHost.h"

// Pages (phases) of the dialog.
enum FwPhase {
    kFwPhaseChecking = -1,
    kFwPhaseReady = 0,
    kFwPhaseDownloading = 1,
    kFwPhaseDownloaded = 2,
    kFwPhaseUnpacking = 3,
    kFwPhaseUnpacked = 4,
    kFwPhaseFlashing = 5,
    kFwPhaseFinished = 6,
    kFwPhaseClosing = 7,
    kFwPhaseCancelled = 8,
    kFwPhaseError = 9,
    kFwPhaseOneMonitor = 11,
    kFwPhasePrimaryMonitor = 12,
    kFwPhaseWireless = 13,
};

// Codes of the firmware update message.
enum FwMessageCode {
    kFwCodeOffer = 1000,
    kFwCodeTrayAnswer = 1001,
    kFwCodeCheckOver = 1002,
    kFwCodeDevicesListed = 2000,
    kFwCodeNewer = 2001,
    kFwCodeNotNewer = 2002,
    kFwCodeCheckFailed = 2003,
};

// Timers of the dialog.
enum FwTimer : UINT {
    kFwTimerStartDownload = 100,
    kFwTimerPollDownload = 101,
    kFwTimerPollUnpack = 102,
    kFwTimerRedrawOnce = 104,
    kFwTimerClose = 105,
    kFwTimerTrayRetry = 200,
    kFwTimerFlashWatchdog = 700,
    kFwTimerConnectionType = 701,
};

// Error codes of the error page (beyond the workers' own).
enum FwErrorCode {
    kFwErrorNoImage = 3,
    kFwErrorImageListShort = 9,
    kFwErrorNoDeviceRecord = 200,
    kFwErrorImageRefused = 201,
    kFwErrorBootVersionTimeout = 202,
    kFwErrorFlashSilent = 203,
    // The unpacked image is none the device can take (empty, or beyond its 34 blocks).
    kFwErrorImageUnusable = 204,
    kFwErrorNoTouchDevice = 210,
    kFwErrorTouchRefused = 211,
    kFwErrorConnectionRequest = 212,
    kFwErrorConnectionType = 213,
    kFwErrorConnectionTimeout = 214,
    kFwErrorFlashBase = 300,
};

// The touch library's connection-type reply (wParam of its client message).
inline constexpr WPARAM kFwConnectionTypeReply = 10004;

struct FwCommandLine {
    CString edition;   // "se"
    CString language;  // "lang"
    bool forceAll = false;
};

class CFwUpdateFlow {
public:
    explicit CFwUpdateFlow(IFwUpdateHost& host) : m_host(host) {}

    // Start-up after the window exists: the account check's answer, then listing and
    // the first device's check.
    void Start(const FwCommandLine& commandLine, bool administrator);

    // Messages.
    void OnFwMessage(WPARAM code, LPARAM value);      // the firmware update message
    void OnTrayAnswer(bool accepted);                 // a click (true) or the balloon's time-out
    void OnLinkNotification(WPARAM wParam);           // device link library (0x83E9)
    void OnTouchNotification(WPARAM wParam, LPARAM lParam);  // touch library (0x854A)
    void OnFlashCode(int code, LPARAM value);         // CFwUpdateHelper (0x83EB)
    void OnError(int code);                           // WM_APP+2
    void OnImageDone(WPARAM code, LPARAM value);      // WM_APP+4
    void OnProgress(int item, int total);             // WM_APP+10
    void OnDownloadProgress(LONGLONG done, LONGLONG itemSize);  // WM_APP+18
    void OnTimer(UINT id);
    // A code of ParseDeviceChangeNotification: the device link library follows HID
    // and USB changes, and the flasher hears when the number of opened devices changed.
    void OnDeviceChange(int code);

    // Buttons.
    void OnStart();
    void OnCancel();
    void OnFinish();

    // For the window and tests.
    int Phase() const { return m_phase; }
    bool MayShow() const { return m_mayShow; }
    int ErrorCode() const { return m_errorCode; }
    bool RebootNeeded() const { return m_rebootNeeded; }
    const CString& ProductText() const { return m_productText; }
    const std::vector<FwDeviceRecord>& Records() const { return m_records; }
    bool SelectedMode() const { return m_selectedMode; }

private:
    bool EnumerateDevices();
    void CheckDeviceFirmware(bool first);
    bool WaitForBootVersion();
    void AfterNewerFirmware(const FwDeviceRecord& record);
    // The touch library's part of the check; false when it ends the step (a request
    // sent, or an error posted).
    bool CheckMonitorAndConnection(const FwDeviceRecord& record, bool needsConnectionCheck);
    void AfterDeviceChecks(bool selectedModeBefore);
    void Offer();
    void ShowBalloonWhenTrayReady(int textId);
    void OnTrayMessage(LPARAM value);
    void StartFlashing();
    void FlashItem();
    void PollWorker(bool unpacking);
    void ShowFinished();
    void ShowErrorPage();
    void ClosePage();
    void FinishAll();
    void UpdatePage();
    FwPageView PageView();
    void ClearRecords();
    void StartWatchdog();

    IFwUpdateHost& m_host;
    FwCommandLine m_commandLine;
    std::vector<FwDeviceRecord> m_records;

    int m_phase = kFwPhaseChecking;
    int m_checkResult = 0;
    int m_errorCode = 0;
    bool m_selectedMode = false;
    int m_selectedIndex = 0;
    CString m_selectedPath;
    int m_currentIndex = 0;
    bool m_bootVersionPending = false;
    WORD m_bootVersion = 0;
    bool m_devicePassed = false;
    bool m_reenumerateOnFinish = false;
    bool m_waitingForUser = false;
    bool m_mayShow = false;
    bool m_cancelled = false;
    bool m_errorPageShown = false;
    bool m_imageRefused = false;  // the error page's error refused the downloaded image
    bool m_rebootNeeded = false;
    bool m_windows7 = false;
    bool m_restartManager = false;
    bool m_restartKelvo = false;
    CString m_productText;
    int m_touchDeviceId = 0;
    int m_imageIndex = 0;
    // The balloon waiting for the tray icon (a text id, 0 for none).
    int m_pendingBalloon = 0;
    bool m_trayAdded = false;
    int m_itemBar = -1, m_totalBar = -1;
};
