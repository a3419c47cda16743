// Starting a program and finding its main window.
#pragma once

#include <windows.h>

// Starts the program (not activated) and waits until it is ready for input, then
// looks for its main window for up to 16 x 100 ms. Null when it did not start or
// showed no window in time.
HWND StartProcessAndFindWindow(LPCWSTR programPath, LPCWSTR parameters);

// The process's main window: its first application window (CWinMan's rule), else
// its first window that asks for a taskbar button or that is one of the known
// player or file windows. Null when none.
HWND FindProcessMainWindow(DWORD processId);
