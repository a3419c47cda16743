// The firmware flashing protocol as a state machine: it switches the active device of
// the device link library into its boot loader, sends the image block by block, each
// report waiting for the device's acknowledgement, follows the device's restart and
// checks the version it then reports. It has no window, thread or clock of its own:
// the device link, time, pauses and the owner's notifications come from the outside,
// and its runner calls it for every reply, device change and timer tick, one call at
// a time.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "flash/FwImage.h"
#include "flash/FwReports.h"
#include "flash/FwTimerSet.h"

// Codes the owner gets (code, value).
enum FwFlashCode {
    kFwCodeNormalMode = 1,  // normal firmware: the switch to the boot loader is asked for
    kFwCodeBootMode = 2,    // boot loader: the transfer starts
    kFwCodeProgress = 3,    // an acknowledgement during the transfer; value = percent
    kFwCodeWaiting = 4,     // waiting for the device; value = 0..9, 90..99, or 100 when the version matched
    kFwCodeWritten = 5,     // the image is written; waiting for the restart
    kFwCodeSuccess = 7,
    kFwCodeFailure = 8,     // value = FwFlashFailure
    kFwCodeRetry = 10,      // a re-detection or retry took place
};

enum FwFlashFailure {
    kFwFailBootLoaderStayed = 0,   // still the boot loader after five re-detections
    kFwFailVersionMismatch = 1,    // wrong or no version after five tries
    kFwFailBadStatus = 2,          // bad status flags
    kFwFailNoAcknowledgement = 3,  // a report of the transfer went unanswered
    kFwFailNoModeChange = 6,       // the device did not change mode in time
};

enum FwFlashState {
    kFwStateStarted = 0,
    kFwStateSwitching = 1,     // normal firmware; the boot loader is asked for
    kFwStateTransfer = 2,      // boot loader; transfer pending or running
    kFwStateRestarting = 5,    // image written (or version retry); waiting for normal firmware
    kFwStateChecking = 6,      // normal firmware after flashing; version and status check
    kFwStateSucceeded = 7,
    kFwStateFailed = 8,
};

enum FwFlashTimer {
    kFwTimerPacketPump = 101,    // sends the next data packet once the last one is acknowledged
    kFwTimerStartWait = 102,     // waits for the boot loader, then starts the transfer
    kFwTimerVersionWait = 103,   // waits for normal firmware, then asks for the version
    kFwTimerAckTimeout = 110,
    kFwTimerModeWait = 111,      // ticks while the device changes mode
    kFwTimerQuiet = 112,         // quiet time after the last device change, then re-detection
    kFwTimerVersionReply = 113,  // version-reply time-out
};

// Timer periods. The device's own pace sets the defaults: it re-enumerates within the
// quiet time and answers each report well within the acknowledgement time-out.
struct FwFlashTimings {
    DWORD packetPumpMs = 5;
    DWORD startWaitMs = 100;
    DWORD versionWaitMs = 100;
    DWORD ackTimeoutMs = 15000;
    DWORD modeWaitMs = 1000;
    DWORD quietMs = 15000;
    DWORD versionReplyMs = 3000;
};

constexpr int kFwPathChars = 260;

// What the protocol needs of the device link library. Reports go to the active device.
class IFwDeviceLink {
public:
    virtual ~IFwDeviceLink() = default;
    virtual DWORD ActiveFirmwareWord() = 0;  // product id << 16 | version; 0xFFFF high: boot loader
    virtual int OpenedDeviceCount() = 0;
    // Copies the path of device `index` into `path` (kFwPathChars); false when there is none.
    virtual bool DevicePath(int index, WCHAR* path) = 0;
    virtual void SetActiveDevice(const WCHAR* path) = 0;
    virtual void SendReport(const FwReport& report) = 0;
};

// Time and the owner, as the runner gives them.
class IFwFlashHost {
public:
    virtual ~IFwFlashHost() = default;
    virtual DWORD NowMs() = 0;
    // Pauses the running step; the runner may hand over replies and changes meanwhile.
    virtual void Pause(DWORD ms) = 0;
    virtual void Notify(int code, LPARAM value) = 0;
};

class CFwFlashProtocol {
public:
    CFwFlashProtocol(IFwDeviceLink& link, IFwFlashHost& host, const FwFlashTimings& timings = FwFlashTimings());
    CFwFlashProtocol(const CFwFlashProtocol&) = delete;
    CFwFlashProtocol& operator=(const CFwFlashProtocol&) = delete;

    // Starts flashing the image into the active device: false, with nothing sent, when
    // the file cannot be flashed (missing, a folder, empty, longer than 34 blocks). A
    // run still going is ended first.
    bool Start(const WCHAR* imagePath, WORD targetVersion);
    // Ends the run quietly: no further report or code.
    void Cancel();

    // An 8-byte reply the link library announced (tags 0xF8 and 0xF9).
    void OnPacket(const BYTE* reply);
    // The number of opened devices changed.
    void OnDeviceChange();
    // Fires the timers that are due now.
    void OnTick();

    bool IsRunning() const { return m_running; }
    bool HasRunningTimers() const { return m_timers.Any(); }
    bool IsTimerRunning(int id) const { return m_timers.IsRunning(id); }
    DWORD TimerPeriod(int id) const { return m_timers.Period(id); }
    int State() const { return m_state; }
    bool BootMode() const { return m_bootMode; }
    DWORD FirmwareWord() const { return m_firmwareWord; }
    const CFwImage& Image() const { return m_image; }

private:
    void OnTimer(int id);
    void Begin();
    bool DetectDevice();
    bool PauseWithinRun(DWORD ms);
    void SendReport(const FwReport& report) { m_link.SendReport(report); }
    void EnterUpdateModeNormal();
    void EnterUpdateModeBoot();
    void WaitForModeChange();
    void LoadImage();
    void SendImageHeader();
    void SendNextPacket();
    void SendVersionQuery();
    void SendReset();
    void RetryVersionCheck();
    void ReselectLastDevice();
    void OnAccepted();
    void OnWritten();
    void OnVersion(WORD version);
    void OnStatus(BYTE flags);
    void OnModeWaitTick();
    void Post(int code, LPARAM value = 0);
    void Finish(int state, int code, LPARAM value);
    void StartTimer(int id, DWORD periodMs) { m_timers.Start(id, periodMs, m_host.NowMs()); }

    IFwDeviceLink& m_link;
    IFwFlashHost& m_host;
    const FwFlashTimings m_timings;
    CFwTimerSet m_timers;

    DWORD m_firmwareWord = 0;
    bool m_bootMode = false;
    CFwImage m_image;
    bool m_transferActive = false;
    int m_currentBlock = 0;
    int m_currentPacket = 0;
    bool m_readyToSend = false;
    int m_waitTicks = 0;
    int m_versionRetries = 0;
    int m_bootRetries = 0;
    bool m_redetectArmed = false;
    // Set when the version matched in the check after flashing: only then does a good
    // status mean success.
    bool m_versionConfirmed = false;
    bool m_running = false;
    unsigned m_run = 0;  // counts runs, so a step paused across a new Start stops
    int m_state = kFwStateStarted;
    WORD m_targetVersion = 0;
    CString m_imagePath;
};
