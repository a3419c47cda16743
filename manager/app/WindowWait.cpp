/*
 * Waits for a window to go while still dispatching the thread's messages. A handler run that way
 * may call Wait again; the inner call only leaves its window for the outer loop and returns.
 */
#include "app/WindowWait.h"

namespace {
// Big enough to notice; small enough for a window that is about to close.
constexpr DWORD kPollMs = 10;
}  // namespace

WindowWaitEnd WaitForWindowToGo(HWND window, DWORD limitMs, const std::function<bool()>& stop) {
    const DWORD start = GetTickCount();
    while (window && IsWindow(window)) {
        if (stop()) return WindowWaitEnd::Stopped;
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (GetTickCount() - start >= limitMs) return WindowWaitEnd::TimedOut;
        Sleep(kPollMs);
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Puts the quit back for the outer message loop, since this loop has removed it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return WindowWaitEnd::Quit;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        SwitchToThread();
    }
    return stop() ? WindowWaitEnd::Stopped : WindowWaitEnd::Gone;
}

CSingleWindowWait::Result CSingleWindowWait::Wait(HWND window, DWORD limitMs, const std::function<bool()>& stop) {
    if (m_waiting) {
        // Only the latest window is kept; it replaces one still queued.
        m_next = window;
        return Result::Queued;
    }
    m_waiting = true;
    Result result = Result::Done;
    for (;;) {
        // Each queued window gets the full time limit anew.
        const WindowWaitEnd end = WaitForWindowToGo(window, limitMs, stop);
        if (end == WindowWaitEnd::Stopped || end == WindowWaitEnd::Quit) {
            result = end == WindowWaitEnd::Stopped ? Result::Stopped : Result::Quit;
            break;
        }
        if (!m_next) break;
        window = m_next;
        m_next = nullptr;
    }
    m_next = nullptr;
    m_waiting = false;
    return result;
}
