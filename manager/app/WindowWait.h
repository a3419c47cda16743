// Waiting on the dialog's thread for another program's window to go, while this
// thread's messages (timers, reports, the tray menu's Exit) are served one at a time.
#pragma once

#include <windows.h>

#include <functional>

enum class WindowWaitEnd {
    Gone,     // the window no longer exists (or none was given)
    TimedOut, // the window was still there after the limit
    Stopped,  // stop() turned true, e.g. the manager is quitting
    Quit,     // the quit message came; it is posted again for the thread's own loop
};

WindowWaitEnd WaitForWindowToGo(HWND window, DWORD limitMs, const std::function<bool()>& stop);
