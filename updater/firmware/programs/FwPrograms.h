// The programs that hold the maker's devices while the firmware is flashed: the main
// program (through the manager), the companion frame program and the remote-control
// program. They are asked to quit before flashing, ended when they do not, and the
// manager and the remote-control program are started again afterwards.
#pragma once

#include <windows.h>

#include <functional>

#include "classlib/String.h"

// The full path of a program registered under App Paths (its "Path" folder and its
// file name); empty when it is not registered.
CString RegisteredProgramPath(LPCWSTR fileName);

// The process running the program at this full path, or 0 (letter case ignored).
DWORD FindProcessByPath(const CString& path);
// 1 when no such process runs, 0 when it was ended (exit code -1), 2 when it could
// not be ended.
int KillProcessByPath(const CString& path);

// Waits until the program at path has ended: it is checked every checkMs; every
// tenth check ends it again. Gives up after maxChecks. True when it has ended.
bool WaitForProgramEnd(const CString& path, DWORD checkMs, int maxChecks,
                       const std::function<void(DWORD)>& wait);

struct FwClosedPrograms {
    bool manager = false;  // the main program ran: the manager is started again
    bool kelvo = false;    // the remote-control program ran and is started again
};

// The requests of the three programs; the dialog's messages are registered ones.
struct FwQuitRequests {
    UINT autoUpdateMessage;  // "Tapdeck AUTOUPDATE Apps IPC Msg": (1003, 0)
    UINT shellMessage;       // "Ostrel, Inc. PalmoUI IPC": (10002, 0)
};

// Asks each running program to quit, in order "Tapdeck.exe", "Lumbra.exe",
// "Kelvo.exe", and waits for it to end (wait lets the caller's messages through).
FwClosedPrograms CloseOtherPrograms(const FwQuitRequests& requests, const std::function<void(DWORD)>& wait);

// Starts "Tapdeck Manager.exe" from the main program's folder and "Kelvo.exe" from
// its own, as asked, without activating them.
void RestartClosedPrograms(const FwClosedPrograms& closed);
