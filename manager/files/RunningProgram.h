// Whether a program file is running.
#pragma once

#include <windows.h>

#include "taskmgr/ModuleInstance.h"

// TRUE when a running process was started from the program file at fullPath: one of
// its modules is named like the process and has that full path (both compared
// without regard to case). Takes a fresh process snapshot.
BOOL IsProcessRunning(LPCWSTR fullPath);

// The same test for one process of a snapshot.
bool ProcessRunsProgram(const CExeModuleInstance& process, LPCWSTR fullPath);
