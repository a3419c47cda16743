// CCompanionLink: the main program's side of its talk with the companion frame
// program Lumbra, which can take over the touch monitor with an interface of its
// own. It keeps which companion is known and which one claims this monitor, answers
// the companion's codes, fills and reads the shared blocks, and notices a claimant
// that died or hangs. What it changes in the program goes through its host.
#pragma once

#include <windows.h>

#include "classlib/Collections.h"
#include "classlib/String.h"
#include "ipc/LumbraIpc.h"
#include "ipc/SharedBlock.h"

class CXmlProfile;
class CTdSetting;

// What the link needs of the main dialog.
class ICompanionHost {
public:
    virtual void PostLaunchMenu(int menuId) = 0;
    virtual void ResetBatteryCurve() = 0;
    // The selected monitor's device name; null before one is selected.
    virtual LPCWSTR SelectedMonitorDevice() = 0;
    virtual int FlipState() = 0;
    virtual bool HasTouchLoader() = 0;
    // Toggles the flip and stores it for the current docking position.
    virtual void ToggleScreenFlip() = 0;
    virtual CTdSetting* Settings() = 0;
    virtual CXmlProfile* DeviceProfile() = 0;
    // Saves the device profile when it changed.
    virtual void SaveDeviceProfile() = 0;
    // The user's font or language changed through the companion.
    virtual void ApplyFontName(LPCWSTR face) = 0;
    virtual void ApplyLanguageCode(LPCWSTR nativeName) = 0;
    virtual void SetBrightness(int percent) = 0;
    // The touch library's devices: their count, and one's display name (FALSE when
    // the library cannot give it).
    virtual int TouchDeviceCount() = 0;
    virtual BOOL TouchDisplayName(int index, CString& name) = 0;
    // Whether the window belongs to a process that runs the companion program (the
    // one registered on this machine). A message names its sender's window but does
    // not prove it sent it: this tells only that the named window is the companion's.
    virtual bool IsCompanionProgramWindow(HWND window) = 0;

protected:
    ~ICompanionHost() = default;
};

// 0 not hung, 1 hung, 2 reported hung but it answered a message in time.
int CompanionHungState(HWND window);

class CCompanionLink {
public:
    CCompanionLink(ICompanionHost* host, HWND dialog);

    // Creates or opens the five blocks; FALSE when any failed (the codes that need
    // a missing block then do nothing).
    BOOL OpenBlocks();

    // The companion message: a code and (mostly) the sender's window; its result.
    LRESULT OnCompanionIpc(WPARAM code, LPARAM lParam);
    // Before writing or sending to the companion: forgets a companion window that
    // is gone, and takes the monitor back from a claimant that died or hangs.
    void CheckCompanionAlive();
    // The once-a-second watch: also gives the monitor back to a lost claimant that
    // answers again.
    void OnWatchdogTick();

    // Start-up is done: code 1000 to every top-level window.
    void BroadcastStarted();
    // The touch device is chosen: the monitor's name into the block, code 1017 to all.
    void AnnounceRunningOn(LPCWSTR monitorDevice);
    // Posts a code to the claimant when there is one that is a window.
    void PostToClaimant(UINT code, LPARAM value);
    // The remote-control page was shown (window, TRUE) or hidden (0, FALSE).
    void SetRemoteControlWindow(HWND window, BOOL shown);
    // Writes a status into the status block and tells the companion; FALSE (nothing
    // written) when no companion is known.
    BOOL SendStatus(int code, const int* values);
    // The companion program's command line for this monitor.
    CString FormatCommandLine(int modelCode, LPCWSTR serial);

    bool ClaimsDisplay() const { return m_hClaimant != nullptr; }

    HWND m_hCompanion = nullptr;      // announced with 1001
    HWND m_hClaimant = nullptr;       // owns this monitor now
    HWND m_hRemoteControl = nullptr;  // the remote-control page's window
    HWND m_hLastClaimant = nullptr;   // claimed, then died or hung
    HWND m_hPending = nullptr;        // lent the monitor back with 1023

private:
    void Post(HWND to, UINT code, LPARAM value);
    void LoseClaimant();
    LRESULT OnClaim(HWND sender);
    // The companion that announced itself or claims this monitor, still a window of
    // the companion program.
    bool IsCompanion(HWND sender) const;
    bool IsCompanionProgram(HWND sender) const { return sender && m_pHost->IsCompanionProgramWindow(sender); }
    LRESULT ReadSetting();
    LRESULT WriteSetting();
    LRESULT ListDevices();

    ICompanionHost* m_pHost;
    HWND m_hDialog;
    CNamedSharedBlock m_ipcBlock, m_statusNotify, m_statusSet, m_setting, m_pmrList;
};
