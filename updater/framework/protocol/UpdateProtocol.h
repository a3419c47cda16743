// The update protocol: the codes of the registered message the updaters and the
// manager exchange, the registry flags that travel between the download manager and
// the copy manager, the preparation of an installation, the elevated copy manager's
// start and the wait for it, and the restart of Windows.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "framework/names/UpdaterNames.h"

namespace updprotocol {

// wParam codes of the update message (lParam in brackets).
constexpr WPARAM kCodeOffer = 1000;          // an updater to itself: offer with a balloon
constexpr WPARAM kCodeGoOn = 1001;           // (0 timed out, 1 clicked, 2 automatic)
constexpr WPARAM kCodeUpdaterClosed = 1002;  // broadcast when an updater's window goes
constexpr WPARAM kCodeManagerMustClose = 1003;  // broadcast before installing or flashing

// HKEY_CURRENT_USER "Software\OSTREL\Tapdeck": the flags (DWORD 1) of an installation.
constexpr wchar_t kFlagsKey[] = L"Software\\OSTREL\\Tapdeck";
constexpr wchar_t kUpdateDownloadManager[] = L"UP_AU_DNLD";
constexpr wchar_t kUpdateCopyManager[] = L"UP_AU_COPY";
constexpr wchar_t kQuorra[] = L"RNQX";
constexpr wchar_t kSkipUpdaterStart[] = L"SKIPAU";
constexpr wchar_t kWaitForCopyManager[] = L"AUWAITCOPYER";

constexpr wchar_t kAppPathsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe";
constexpr char kMainProgram[] = "Tapdeck.exe";
constexpr char kCopyManagerProgram[] = "QvAUCpyMng.exe";
constexpr char kManagerProgram[] = "Tapdeck Manager.exe";
constexpr char kFurtherUpdater[] = "QvAuMng.exe";

// What an installation writes before it starts.
struct InstallFlags {
    bool updateDownloadManager = false;  // some item replaces the download manager
    bool updateCopyManager = false;      // some item replaces the copy manager
    bool quorra = false;                 // the quorra switch was not 0
    bool elevatedCopier = false;         // the copy manager installs
};

// Writes the flags that apply, in the order UP_AU_DNLD, UP_AU_COPY, RNQX, SKIPAU (with
// either self-update flag), AUWAITCOPYER, under root\subKey. FALSE when the key
// cannot be opened.
BOOL WriteInstallFlags(HKEY root, LPCWSTR subKey, const InstallFlags& flags);
// A flag's value; 0 when missing.
DWORD ReadFlag(HKEY root, LPCWSTR subKey, LPCWSTR name);
BOOL WriteFlag(HKEY root, LPCWSTR subKey, LPCWSTR name, DWORD value);

// The installation folder ("Path" of Tapdeck.exe's App Paths entry); "" when missing.
CStringA InstallFolder();

// The local update list's path: the temporary folder, "\" and the string
// "AU_PatchInfofile" under HKEY_LOCAL_MACHINE\subKey ("Software\OSTREL\Tapdeck").
CStringA LocalUpdateListPath(const char* tempFolder, LPCWSTR subKey = L"Software\\OSTREL\\Tapdeck");

// The copy manager's parameters: /automode:<n> /source:"<folder>".
CStringA CopyManagerParameters(int autoMode, const char* tempFolder);

// Posts the update message with a code to every top-level window.
void BroadcastUpdateMessage(WPARAM code, LPARAM value);

// Waits until no process runs the program at fullPath, looking every pollMs, then
// pollMs more; gives up after limitMs (a program that never ends must not hold the
// update for ever). Messages other threads send this one are answered meanwhile.
// TRUE when it ended.
BOOL WaitForProgramToEnd(const char* fullPath, DWORD pollMs, DWORD limitMs);

// The download manager's preparation: tells the manager to close, waits for the main
// program and the manager of the installation folder to end (at most limitMs for
// both; the installation then goes on and a file still held fails it), writes the
// flags.
void PrepareInstall(const InstallFlags& flags, DWORD limitMs = 30000);

// Starts the copy manager of folder elevated ("runas") with its parameters; FALSE when
// it could not be started (also when the user refused the elevation). The process
// handle comes back for the wait (an elevated process cannot be found by its modules
// from an ordinary one); the caller closes it.
BOOL StartCopyManager(HWND parent, const char* folder, int autoMode, const char* tempFolder, HANDLE& process);

// Waits while AUWAITCOPYER (under root\subKey) is not 0 and then until the copy
// manager's process has ended, handling one waiting message of the thread each round
// of at most 200 ms. The wait for the flag also ends when the process has ended (it
// restarted Windows, or failed before resetting the flag).
void WaitForCopyManager(HKEY root, LPCWSTR subKey, HANDLE process);

// The ExitWindowsEx flags of a mode: 0 shut down (power off on NT), 1 restart, 2 log off.
UINT ExitFlagsFor(int mode, bool ntPlatform);
// Enables the shutdown privilege (NT), sleeps delaySeconds and ends the session as
// mode says. Never call it from a test: it ends the whole session.
void RebootSystem(int delaySeconds, int mode);

}  // namespace updprotocol
