// The top-level windows a process owns, for tests and tools that drive a program
// they started.
#pragma once

#include <windows.h>

#include <vector>

namespace processwindows_detail {

struct Search {
    DWORD processId;
    std::vector<HWND> windows;
};

// A named callback: the 32-bit build cannot pass a lambda as a stdcall one.
inline BOOL CALLBACK CollectWindowOfProcess(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId) search->windows.push_back(window);
    return TRUE;
}

}  // namespace processwindows_detail

inline std::vector<HWND> TopLevelWindowsOfProcess(DWORD processId) {
    processwindows_detail::Search search{processId, {}};
    EnumWindows(&processwindows_detail::CollectWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

// The message-only windows a process owns: any program of the session finds them so.
inline std::vector<HWND> MessageOnlyWindowsOfProcess(DWORD processId) {
    std::vector<HWND> windows;
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) windows.push_back(window);
    }
    return windows;
}

// The manager's dialog: once hidden, the child of an invisible top-level window of
// its own. Null when the process shows none.
inline HWND ManagerDialogOfProcess(DWORD processId) {
    for (HWND window : TopLevelWindowsOfProcess(processId))
        if (HWND dialog = FindWindowExW(window, nullptr, L"#32770", nullptr)) return dialog;
    return nullptr;
}
