// The top-level windows a process owns, for tests and tools that drive a program
// they started.
#pragma once

#include <windows.h>

#include <algorithm>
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

// A step of a walk through windows, as FindWindowExW takes one.
using FindNextWindow = HWND(WINAPI*)(HWND parent, HWND after, LPCWSTR className, LPCWSTR title);

// Every window FindWindowExW finds under parent with the class and title given (null:
// any). Its walk goes on from the window found last: when another program destroys
// that window between two steps, the next step finds nothing and the walk would end
// early, leaving out windows that are there (a test's Tapdeck.exe, say, taken for one
// without its main window while other tests' programs came and went). Such a walk
// starts again, keeping what it found; what is gone by its end is left out.
inline std::vector<HWND> FindAllWindows(HWND parent, LPCWSTR className, LPCWSTR title,
                                        FindNextWindow findNext = &FindWindowExW) {
    // Each walk that breaks off lost a window to another program: on a busy session a
    // few; a bound keeps a session that never settles from holding the caller.
    constexpr int kMostWalks = 50;
    std::vector<HWND> found;
    for (int walk = 0; walk < kMostWalks; ++walk) {
        HWND last = nullptr;
        for (HWND next; (next = findNext(parent, last, className, title)); last = next) {
            if (std::find(found.begin(), found.end(), next) == found.end()) found.push_back(next);
        }
        if (!last || IsWindow(last)) break;
    }
    found.erase(std::remove_if(found.begin(), found.end(), [](HWND window) { return !IsWindow(window); }),
                found.end());
    return found;
}

inline std::vector<HWND> TopLevelWindowsOfProcess(DWORD processId) {
    processwindows_detail::Search search{processId, {}};
    EnumWindows(&processwindows_detail::CollectWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

// The message-only windows a process owns: any program of the session finds them so.
inline std::vector<HWND> MessageOnlyWindowsOfProcess(DWORD processId) {
    std::vector<HWND> windows;
    for (HWND window : FindAllWindows(HWND_MESSAGE, nullptr, nullptr)) {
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
