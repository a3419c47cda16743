/*
 * Finds the programs by their registered paths, asks the running ones to quit and waits for each
 * in turn before going on to the next. A program that ignores its request is ended by force from
 * WaitForProgramEnd, and one that survives even that does not stop the sequence.
 * CloseOtherPrograms returns what it found running, and the caller hands that to
 * RestartClosedPrograms after flashing.
 */
#include "programs/FwPrograms.h"

#include <shellapi.h>

#include "AppPaths.h"
#include "ProcessTermination.h"

namespace {

const WPARAM kManagerQuitCode = 1003;
const WPARAM kLumbraQuitCode = 10002;
const UINT kKelvoMessage = 0xF001;
const WPARAM kKelvoQuitCode = 0x8888;
const DWORD kCheckMs = 500;
// About half a minute; a program that cannot be ended by then is left running.
const int kMaxChecks = 60;

// Carries the search through the single LPARAM that EnumWindows hands to its callback.
struct TitledWindows {
    LPCWSTR title;
    UINT message;
};

BOOL CALLBACK PostToTitled(HWND window, LPARAM data) {
    const auto* search = reinterpret_cast<const TitledWindows*>(data);
    wchar_t title[64] = {};
    // A longer title is cut to 63 characters, which cannot make it equal to the short title
    // searched for.
    GetWindowTextW(window, title, 64);
    if (wcscmp(title, search->title) == 0) PostMessageW(window, search->message, kLumbraQuitCode, 0);
    // TRUE keeps the enumeration going, so every matching top-level window gets the message, not
    // just the first.
    return TRUE;
}

struct ProcessWindows {
    DWORD processId;
    UINT message;
    WPARAM code;
};

BOOL CALLBACK PostToProcessWindows(HWND window, LPARAM data) {
    const auto* search = reinterpret_cast<const ProcessWindows*>(data);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Matching by process and not by title reaches each top-level window the program owns,
    // whatever its caption.
    if (processId == search->processId) PostMessageW(window, search->message, search->code, 0);
    return TRUE;
}

void StartQuietly(CString folder, LPCWSTR fileName) {
    folder.TrimRight(L'\\');
    // An unregistered program has no folder, and is silently not started.
    if (folder.IsEmpty()) return;
    const CString path = folder + L"\\" + fileName;
    ShellExecuteW(nullptr, L"open", path, nullptr, folder, SW_SHOWNOACTIVATE);
}

}  // namespace

CString RegisteredProgramPath(LPCWSTR fileName) {
    CString folder = RegisteredFolder(fileName);
    folder.TrimRight(L'\\');
    if (folder.IsEmpty()) return CString();
    return folder + L"\\" + fileName;
}

// An empty path, meaning an unregistered program, counts as not running, so CloseOtherPrograms
// skips it.
DWORD FindProcessByPath(const CString& path) { return path.IsEmpty() ? 0 : FindProcessByModulePath(path); }

int KillProcessByPath(const CString& path) {
    if (path.IsEmpty()) return kProcessNotFound;
    return TerminateProcessByPath(path);
}

bool WaitForProgramEnd(const CString& path, DWORD checkMs, int maxChecks, const std::function<void(DWORD)>& wait) {
    for (int check = 1; check <= maxChecks; ++check) {
        if (!FindProcessByPath(path)) return true;
        // Waiting comes before the forced end, so the program has time to act on its quit request.
        // With checks every 500 ms the first forced end comes after about five seconds, at check
        // 10, and the next at check 20.
        wait(checkMs);
        if (check % 10 == 0) KillProcessByPath(path);
    }
    // With 60 checks the last forced end follows the last look inside the loop, so its effect has
    // to be looked up once more.
    return !FindProcessByPath(path);
}

FwClosedPrograms CloseOtherPrograms(const FwQuitRequests& requests, const std::function<void(DWORD)>& wait) {
    FwClosedPrograms closed;
    const CString mainProgram = RegisteredProgramPath(L"Tapdeck.exe");
    if (FindProcessByPath(mainProgram)) {
        // Posted and not sent, so a window that does not respond cannot block the updater here.
        PostMessageW(HWND_BROADCAST, requests.autoUpdateMessage, kManagerQuitCode, 0);
        // Set because the program was running, whether or not the wait below succeeds.
        closed.manager = true;
        WaitForProgramEnd(mainProgram, kCheckMs, kMaxChecks, wait);
    }
    const CString lumbra = RegisteredProgramPath(L"Lumbra.exe");
    // Nothing is recorded for this program, so RestartClosedPrograms does not start it again.
    if (FindProcessByPath(lumbra)) {
        PostMessageW(HWND_BROADCAST, requests.shellMessage, kLumbraQuitCode, 0);
        TitledWindows search = {L"Lumbra", requests.shellMessage};
        // EnumWindows returns only after the last callback, so passing the address of a local is
        // sound.
        EnumWindows(PostToTitled, reinterpret_cast<LPARAM>(&search));
        WaitForProgramEnd(lumbra, kCheckMs, kMaxChecks, wait);
    }
    const CString kelvo = RegisteredProgramPath(L"Kelvo.exe");
    if (const DWORD kelvoProcess = FindProcessByPath(kelvo)) {
        // 0xF001 is no registered message: another program may give it a meaning of its
        // own, so only the remote-control program's windows get it.
        ProcessWindows search = {kelvoProcess, kKelvoMessage, kKelvoQuitCode};
        EnumWindows(PostToProcessWindows, reinterpret_cast<LPARAM>(&search));
        closed.kelvo = true;
        WaitForProgramEnd(kelvo, kCheckMs, kMaxChecks, wait);
    }
    return closed;
}

void RestartClosedPrograms(const FwClosedPrograms& closed) {
    // The program started here is not the one that was waited for: the running "Tapdeck.exe" leads
    // to "Tapdeck Manager.exe" from the same folder.
    if (closed.manager) StartQuietly(RegisteredFolder(L"Tapdeck.exe"), L"Tapdeck Manager.exe");
    if (closed.kelvo) StartQuietly(RegisteredFolder(L"Kelvo.exe"), L"Kelvo.exe");
}
