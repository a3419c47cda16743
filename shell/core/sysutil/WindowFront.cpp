#include "sysutil/WindowFront.h"

namespace {

bool IsThisThreadsWindow(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

// Another thread's window is asked, not waited for: the synchronous calls would wait
// until that thread answers, and it may stop answering at any moment.
void PutOnTop(HWND window) {
    if (IsThisThreadsWindow(window)) BringWindowToTop(window);
    else SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
}

void Restore(HWND window) {
    if (IsThisThreadsWindow(window)) ShowWindow(window, SW_RESTORE);
    else ShowWindowAsync(window, SW_RESTORE);
}

}  // namespace

void BringWindowToFront(HWND window) {
    const HWND popup = GetLastActivePopup(window);
    PutOnTop(window);
    if (IsIconic(window)) Restore(window);
    if (popup != window) PutOnTop(popup);
    SetForegroundWindow(popup);
    SetActiveWindow(popup);
}
