// Bringing another program's window to the user.
#pragma once

#include <windows.h>

// Restores the window when minimised, puts it on top, and makes its last active
// pop-up (or the window itself) the foreground and active window. A window of
// another thread is only asked to move and restore (the system's asynchronous
// forms), so the caller never waits for a thread that stopped answering.
void BringWindowToFront(HWND window);
