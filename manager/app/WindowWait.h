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

// One such wait at a time. The wait serves this thread's messages, and one of them
// may ask for another wait: that window is noted and waited for after the current
// one, in the same loop, instead of in a wait inside the wait (a stream of such
// requests would otherwise nest waits without end). Only the newest request noted
// meanwhile is kept.
class CSingleWindowWait {
public:
    // Waits for window to go (limitMs each), then for the window asked for meanwhile,
    // if any. A call made during the wait notes its window and returns Queued at once.
    // The end of the last wait otherwise.
    enum class Result { Done, Queued, Stopped, Quit };
    Result Wait(HWND window, DWORD limitMs, const std::function<bool()>& stop);
    bool IsWaiting() const { return m_waiting; }

private:
    bool m_waiting = false;
    HWND m_next = nullptr;
};
