#include "app/WindowWait.h"

namespace {
// Big enough to notice; small enough for a window that is about to close.
constexpr DWORD kPollMs = 10;
}  // namespace

WindowWaitEnd WaitForWindowToGo(HWND window, DWORD limitMs, const std::function<bool()>& stop) {
    const DWORD start = GetTickCount();
    while (window && IsWindow(window)) {
        if (stop()) return WindowWaitEnd::Stopped;
        if (GetTickCount() - start >= limitMs) return WindowWaitEnd::TimedOut;
        Sleep(kPollMs);
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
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
