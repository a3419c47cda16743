/*
 * Launches a program and polls the window list until a window of that process qualifies as its
 * main one. The calling thread is blocked throughout: up to 10 seconds for the program to become
 * idle, then 16 looks 100 ms apart, about 11.6 seconds of waiting at worst.
 */
#include "textinput/ProcessWindow.h"

#include <shellapi.h>

#include "winlist/WinMan.h"

namespace {

constexpr int kWindowTries = 16;
constexpr DWORD kWindowTryMs = 100;
// A program that never gets ready for input must not hang the caller's interface.
constexpr DWORD kInputIdleWaitMs = 10000;

using GetProcessIdFn = DWORD(WINAPI*)(HANDLE);

bool IsKnownMainWindow(HWND window, LPCWSTR title) {
    if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) return true;
    WCHAR className[128] = {};
    GetClassNameW(window, className, 128);
    return wcscmp(className, L"CyberLink Universal Player Window Class") == 0 ||
           wcscmp(className, L"ATL:00625558") == 0 || wcscmp(title, L"PalmoUIFilePlus") == 0;
}

}  // namespace

HWND FindProcessMainWindow(DWORD processId) {
    CWinMan windows;
    windows.Refresh();
    HWND fallback = nullptr;
    for (const WINMANWND& w : windows.GetWindows()) {
        if (w.dwProcessId != processId) continue;
        // An application window wins at once, even over a fallback met earlier in the list; among
        // fallbacks the first is kept.
        if (w.bAppWindow) return w.hWnd;
        if (!fallback && IsKnownMainWindow(w.hWnd, w.szTitle)) fallback = w.hWnd;
    }
    return fallback;
}

HWND StartProcessAndFindWindow(LPCWSTR programPath, LPCWSTR parameters) {
    SHELLEXECUTEINFOW info = {sizeof(info)};
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = programPath;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNOACTIVATE;
    // The launch can succeed without giving a process handle, and with no process to follow there
    // is no window to look for.
    if (!ShellExecuteExW(&info) || !info.hProcess) return nullptr;
    // The result is ignored on purpose of the search: after a timeout or a failed wait the window
    // is still looked for.
    WaitForInputIdle(info.hProcess, kInputIdleWaitMs);

    auto getProcessId = reinterpret_cast<GetProcessIdFn>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetProcessId"));
    const DWORD processId = getProcessId ? getProcessId(info.hProcess) : 0;
    // Only the id is needed from here on, so the handle is closed before the early return and the
    // polling.
    CloseHandle(info.hProcess);
    if (!processId) return nullptr;
    for (int i = 0; i < kWindowTries; ++i) {
        Sleep(kWindowTryMs);
        if (HWND window = FindProcessMainWindow(processId)) return window;
    }
    return nullptr;
}
