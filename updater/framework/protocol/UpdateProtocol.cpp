/*
 * Carries out the steps around an update that involve other programs: registry flags, a broadcast
 * message, waiting for programs to end, starting the elevated copy manager and restarting the
 * system. PrepareInstall asks the manager to close, waits for its programs, and then writes the
 * flags. StartCopyManager hands back a process handle, which WaitForCopyManager watches together
 * with a flag. The waits keep the calling thread answering messages, so its windows do not block
 * others.
 */
#include "framework/protocol/UpdateProtocol.h"

#include <shellapi.h>

#include "files/RunningProgram.h"
#include "sysutil/DispatchingWait.h"
#include "sysutil/RegistryRead.h"

namespace updprotocol {

namespace {

constexpr DWORD kCopyManagerPollMs = 200;

BOOL ProgramRuns(const char* fullPath) { return IsProcessRunning(CString(fullPath)); }

// Handles one message waiting for the thread, if there is one, so that its windows
// stay answered while it waits.
void HandleOneMessage() {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

// A missing key, a missing value, another type or data longer than a DWORD all read as 0, so a
// caller cannot tell an absent flag from a cleared one.
DWORD ReadFlag(HKEY root, LPCWSTR subKey, LPCWSTR name) {
    DWORD value = 0, size = sizeof value, type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    const LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD ? value : 0;
}

// Creates the key when it is missing.
BOOL WriteFlag(HKEY root, LPCWSTR subKey, LPCWSTR name, DWORD value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const LONG result = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// Writes only the flags that are set and never clears one left from before. A failed write does
// not stop the rest, but makes the result FALSE. With updateCopyManager alone, kUpdateCopyManager
// and kSkipUpdaterStart are written.
BOOL WriteInstallFlags(HKEY root, LPCWSTR subKey, const InstallFlags& flags) {
    struct Flag { bool set; LPCWSTR name; };
    const Flag order[] = {
        {flags.updateDownloadManager, kUpdateDownloadManager},
        {flags.updateCopyManager, kUpdateCopyManager},
        {flags.quorra, kQuorra},
        {flags.updateDownloadManager || flags.updateCopyManager, kSkipUpdaterStart},
        {flags.elevatedCopier, kWaitForCopyManager},
    };
    BOOL ok = TRUE;
    for (const auto& flag : order)
        if (flag.set && !WriteFlag(root, subKey, flag.name, 1)) ok = FALSE;
    return ok;
}

CStringA InstallFolder() { return CStringA(ReadRegistryString(kAppPathsKey, L"Path").GetString()); }

CStringA LocalUpdateListPath(const char* tempFolder, LPCWSTR subKey) {
    return CStringA(tempFolder ? tempFolder : "") + "\\" +
           CStringA(ReadRegistryString(subKey, L"AU_PatchInfofile").GetString());
}

// Mode 1 and C:\My Temp give /automode:1 /source:"C:\My Temp"; the quotes keep a path with spaces
// in one piece.
CStringA CopyManagerParameters(int autoMode, const char* tempFolder) {
    CStringA parameters;
    parameters.Format("/%s:%d /source:\"%s\"", "automode", autoMode, tempFolder ? tempFolder : "");
    return parameters;
}

void BroadcastUpdateMessage(WPARAM code, LPARAM value) {
    // Posted, not sent: the call returns without waiting for any window to handle it.
    PostMessageA(HWND_BROADCAST, RegisterWindowMessageA(aunames::kAutoUpdateIpcMessage), code, value);
}

BOOL WaitForProgramToEnd(const char* fullPath, DWORD pollMs, DWORD limitMs) {
    // Nothing signals it: each pause only answers what other threads send this one, so
    // that a program that sends to our windows (a broadcast) is not held up meanwhile.
    const HANDLE pause = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD start = GetTickCount();
    BOOL ended = TRUE;
    while (ProgramRuns(fullPath)) {
        // Unsigned subtraction stays right when the tick count wraps around to 0.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limitMs) {
            ended = FALSE;
            break;
        }
        // The last pause is cut to the time left: polling every 500 ms with a limit of 1200, the
        // pause after 1000 ms lasts 200.
        WaitAnsweringSentMessages(pause, pollMs < limitMs - elapsed ? pollMs : limitMs - elapsed);
    }
    // One more full pause follows even when the program was not running at all.
    if (ended) WaitAnsweringSentMessages(pause, pollMs);
    if (pause) CloseHandle(pause);
    return ended;
}

void PrepareInstall(const InstallFlags& flags, DWORD limitMs) {
    BroadcastUpdateMessage(kCodeManagerMustClose, 0);
    const CStringA folder = InstallFolder();
    // Without an installation folder there is nothing to wait for, and no flags are written.
    if (folder.IsEmpty()) return;
    // The manager closes its main programs and then itself: both hold files an update
    // replaces. One limit for both.
    const DWORD start = GetTickCount();
    for (const char* program : {kMainProgram, kManagerProgram}) {
        const DWORD elapsed = GetTickCount() - start;
        // With a limit of 10000 ms, a first program that takes 7000 leaves 3000 for the second.
        // Once the limit is used up, the second is only checked, not waited for. The flags are
        // written whether or not both have ended.
        WaitForProgramToEnd(folder + "\\" + program, 500, elapsed < limitMs ? limitMs - elapsed : 0);
    }
    WriteInstallFlags(HKEY_CURRENT_USER, kFlagsKey, flags);
}

// On success the caller owns the process handle and must close it; on failure it is null.
BOOL StartCopyManager(HWND parent, const char* folder, int autoMode, const char* tempFolder, HANDLE& process) {
    process = nullptr;
    const CStringA program = CStringA(folder ? folder : "") + "\\" + kCopyManagerProgram;
    const CStringA parameters = CopyManagerParameters(autoMode, tempFolder);
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    // NOCLOSEPROCESS is what makes the shell fill in hProcess; NO_UI keeps it from showing its own
    // error box.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = parent;
    // Asks for elevation; a user who declines makes the call fail.
    info.lpVerb = "runas";
    info.lpFile = program;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) return FALSE;
    process = info.hProcess;
    return TRUE;
}

// Returns only when the process has ended, even if the flag is cleared earlier. A null handle
// counts as ended, so the call returns at once.
void WaitForCopyManager(HKEY root, LPCWSTR subKey, HANDLE process) {
    auto running = [process] { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; };
    auto waitRound = [process] {
        HandleOneMessage();
        // Wakes when the process ends, on new input or after the poll time, whichever comes first.
        MsgWaitForMultipleObjects(1, &process, FALSE, kCopyManagerPollMs, QS_ALLINPUT);
    };
    while (ReadFlag(root, subKey, kWaitForCopyManager) != 0 && running()) waitRound();
    while (running()) waitRound();
}

// An unknown mode restarts, like mode 1.
UINT ExitFlagsFor(int mode, bool ntPlatform) {
    switch (mode) {
    case 0: return ntPlatform ? EWX_POWEROFF : EWX_SHUTDOWN;
    case 1: return EWX_REBOOT;
    case 2: return EWX_LOGOFF;
    default: return EWX_REBOOT;
    }
}

void RebootSystem(int delaySeconds, int mode) {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&version);
#pragma GCC diagnostic pop
    const bool nt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    if (nt) {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            MessageBoxA(nullptr, "OpenProcessToken failed.", nullptr, MB_OK);
        } else {
            TOKEN_PRIVILEGES privileges = {};
            // Windows lets a process shut down or restart the system only with this privilege
            // enabled in its token. Failures here are shown, but the exit is still attempted.
            LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
            privileges.PrivilegeCount = 1;
            privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
            // AdjustTokenPrivileges can report success without granting the privilege, so only the
            // last error tells.
            if (GetLastError() != ERROR_SUCCESS) MessageBoxA(nullptr, "AdjustTokenPrivileges enable failed.", nullptr, MB_OK);
            CloseHandle(token);
        }
    }
    // Blocks the calling thread for the whole delay; a negative delay counts as 0.
    Sleep(static_cast<DWORD>(delaySeconds > 0 ? delaySeconds : 0) * 1000);
    ExitWindowsEx(ExitFlagsFor(mode, nt), 0);
}

}  // namespace updprotocol
