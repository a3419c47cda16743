// CUpdateSchedule: where every update run begins. The manager starts the firmware
// updater QvVerMng once, thirty seconds after its start (or when the user asks);
// when that one reports its check done (code 1002 of "Tapdeck FW Upadte Manager
// IPC Msg") it starts the download manager QvAUDnldMng with the SE name, the
// installer's language and the update mode. It also puts in place a new copy
// manager that an earlier update left waiting as "_QvAUCpyMng.exe".
//
// The timers are the dialog's; this object says when to start them.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "registry/RegistryHelpers.h"

constexpr UINT_PTR TIMER_COPY_MANAGER_WAIT = 1001;
constexpr UINT kCopyManagerWaitPeriodMs = 1000;
constexpr UINT_PTR TIMER_VERSION_CHECK = 1999;
constexpr UINT kVersionCheckDelayMs = 30000;

constexpr LPCWSTR kFwUpdateManagerMessageName = L"Tapdeck FW Upadte Manager IPC Msg";
constexpr LPCWSTR kAutoUpdateMessageName = L"Tapdeck AUTOUPDATE Apps IPC Msg";
enum FwUpdateManagerCode : WPARAM { FW_CHECK_DONE = 1002, FW_UPDATE_STARTED = 2001 };

// The name passed with "/se:" for the SE index 0..2; "COMMON" for any other index.
LPCWSTR GetSeName(DWORD seIndex);

// Starts an updater by file and command line; the manager does not follow it.
class IUpdaterStarter {
public:
    virtual ~IUpdaterStarter() = default;
    virtual void Start(const CString& file, const CString& parameters) = 0;
};
// The shell's "open" with the normal show state and no working folder; a failed
// start is not noticed.
class CShellUpdaterStarter : public IUpdaterStarter {
public:
    void Start(const CString& file, const CString& parameters) override;
};

// What the installation tells the schedule, read at the manager's start.
struct UpdateInstallation {
    CString programFolder;  // the main program's folder, where the updaters lie
    DWORD seIndex = 0;      // HKLM "SE"
    DWORD langCode = 100;   // HKLM "LANG", 100..122
    DWORD companyId = 0;    // HKLM "CMPNID"
};

class CUpdateSchedule {
public:
    enum State { kIdle = 0, kWaitingForFirmwareUpdater = 1, kFirmwareUpdateStarted = 2 };

    // userKey: the key under HKEY_CURRENT_USER with "AUM", "SKIPAU" and "LANGAU";
    // machineKey: the installation's key under HKEY_LOCAL_MACHINE with the updaters'
    // settings ("AU_PublicKey").
    explicit CUpdateSchedule(IUpdaterStarter& starter, LPCWSTR userKey = kTapdeckRegKey,
                             LPCWSTR machineKey = kTapdeckRegKey)
        : m_starter(starter), m_strUserKey(userKey), m_strMachineKey(machineKey) {}

    void SetInstallation(const UpdateInstallation& installation) { m_installation = installation; }
    const UpdateInstallation& GetInstallation() const { return m_installation; }

    // Starts QvVerMng ("/se:<name>"). An automatic start does nothing while the
    // update check is off (CHKVER 0). TRUE when the updater was started.
    BOOL StartVersionManager(BOOL manual, int checkVersion);
    // A code of the firmware updater: 1002 while waiting starts the download manager
    // with the stored manual flag; 2001 marks the firmware update as started, after
    // which a 1002 starts nothing. TRUE when the download manager was started.
    BOOL OnFirmwareUpdaterCode(WPARAM code, int checkVersion, int languageIndex);
    // Starts QvAUDnldMng, unless the partner edition has no software update or the
    // user asked to skip it once. Tells the updaters the language (HKCU "LANGAU")
    // first. TRUE when it was started.
    BOOL StartDownloadManager(BOOL manual, int checkVersion, int languageIndex);

    // Whether to tell the user now that updates are off: the automatic check is on
    // (checkVersion not 0) but the installation's publisher key setting holds no valid
    // key, so every update is refused and the automatic runs end without a word. TRUE
    // once, until the setting is valid again (HKCU "UpdatesOffTold" remembers it).
    BOOL TakeUpdatesOffNotice(int checkVersion);

    int GetState() const { return m_state; }
    BOOL IsManual() const { return m_bManual; }

    // Start-up with HKCU "AUM" set: TRUE when the copy manager still runs, so the
    // caller waits (timer 1001); otherwise the waiting copy is put in place now
    // and AUM cleared. Without AUM: FALSE and nothing happens.
    BOOL NeedsCopyManagerWait();
    // Timer 1001: FALSE while the copy manager runs; once it has ended the waiting
    // copy is put in place, AUM cleared and TRUE returned (stop waiting, start 1999).
    BOOL FinishCopyManagerWait();
    // Whether a process runs the installation folder's "QvAUCpyMng.exe" (by its program
    // file, IsProcessRunning).
    BOOL IsCopyManagerRunning() const;

    CString UpdaterPath(LPCWSTR fileName) const;

private:
    void ReplaceWaitingCopyManager();

    IUpdaterStarter& m_starter;
    CString m_strUserKey;
    CString m_strMachineKey;
    UpdateInstallation m_installation;
    int m_state = kIdle;
    BOOL m_bManual = FALSE;
};

// Replaces the copy manager at target with the waiting file: nothing (FALSE)
// unless the waiting file exists; an existing target is deleted first (FALSE when
// that fails); then the waiting file is renamed to the target's name.
BOOL ReplaceCopyManager(LPCWSTR target, LPCWSTR waiting);
