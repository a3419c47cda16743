// Whether a program file is running.
#pragma once

#include <windows.h>

#include <vector>

#include "taskmgr/ModuleInstance.h"

// TRUE when a running process was started from the program file at fullPath (compared
// without regard to case, in its long form). Where the system tells a process's image
// path (Windows Vista and later), that path is compared: it is read with the least
// access there is (PROCESS_QUERY_LIMITED_INFORMATION), which a process of the same
// user grants even when it runs elevated, and which no other process can make up, as
// it could a name of the session (a mutex). Elsewhere (Windows XP) one of its modules
// must be named like the process and have that full path. Takes a fresh process
// snapshot.
BOOL IsProcessRunning(LPCWSTR fullPath);
// The ids of the processes that run the program file at fullPath, told the same way.
std::vector<DWORD> ProcessesRunning(LPCWSTR fullPath);

// The module-list test for one process of a snapshot.
bool ProcessRunsProgram(const CExeModuleInstance& process, LPCWSTR fullPath);
