// Keeps posted destroy notices away from the library's windows. The system sends
// WM_DESTROY and WM_NCDESTROY from DestroyWindow; one taken from a message queue was
// posted, by anyone in the session, and would make a window object believe its window
// gone (the object let go, a program's main window taken for ended). A hook of each
// thread that runs library windows sees every posted message any loop of the thread
// takes (the program's own, its waits, the system's modal loops) and turns those
// notices into WM_NULL before they are dispatched; the other windows of the thread,
// such as a dialog's controls, are spared with them. The hook stays as long as the
// thread runs windows of this module, and goes with the last one: a library that is
// unloaded leaves no hook behind.
#pragma once

#include <windows.h>

// Guards the thread that runs window, for as long as the lease returned is held; null
// when there is nothing to hold, as for a window of another process.
void* GuardAgainstPostedDestroy(HWND window);
void ReleaseDestroyGuard(void* lease);
