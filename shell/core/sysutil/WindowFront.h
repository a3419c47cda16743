// Bringing another program's window to the user.
#pragma once

#include <windows.h>

// Restores the window when minimised, puts it on top, and makes its last active
// pop-up (or the window itself) the foreground and active window.
void BringWindowToFront(HWND window);
