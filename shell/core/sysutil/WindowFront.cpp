#include "sysutil/WindowFront.h"

void BringWindowToFront(HWND window) {
    const HWND popup = GetLastActivePopup(window);
    BringWindowToTop(window);
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    if (popup != window) BringWindowToTop(popup);
    SetForegroundWindow(popup);
    SetActiveWindow(popup);
}
