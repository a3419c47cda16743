// The notification area's icons as the shell shows them, for tests that click an
// icon the way a user does: the shell (Wine's, here) then tells the icon's owner
// through its own path, by the callback message the icon was added with.
//
// Wine shows each icon in a window of class "__winex11_tray_icon", inside its
// stand-alone tray window when no desktop tray takes them. A click posted to that
// window is handled by the shell like a mouse click on the icon.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

#include "MessagePump.h"
#include "ProcessWindows.h"

inline std::vector<HWND> ShellTrayIconWindows() {
    std::vector<HWND> icons;
    const auto collect = [&icons](HWND parent) {
        for (HWND icon : FindAllWindows(parent, L"__winex11_tray_icon", nullptr)) icons.push_back(icon);
    };
    collect(nullptr);  // icons docked in a desktop tray stand alone
    for (HWND tray : FindAllWindows(nullptr, L"__winex11_standalone_tray", nullptr)) collect(tray);
    return icons;
}

// The first icon that is not among `before`, once it shows (null at the deadline).
inline HWND WaitForNewShellTrayIcon(const std::vector<HWND>& before, DWORD timeoutMs) {
    HWND found = nullptr;
    PumpUntil(
        [&] {
            for (HWND icon : ShellTrayIconWindows())
                if (std::find(before.begin(), before.end(), icon) == before.end()) found = icon;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// A left click on the icon, as the user gives it.
inline void ClickShellTrayIcon(HWND icon) {
    PostMessageW(icon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(icon, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}
