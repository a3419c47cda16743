// Starting the Quorra media program at log-on: the Run value "Quorra HD".
#pragma once

#include <windows.h>

#include "classlib/String.h"

struct WindowsVersion;

// The Run command for the program in folder: "<folder>\Quorra HD.exe" in double
// quotes, then " /shell". Empty when the folder holds a double quote, which no
// folder name can and which would change what the command runs.
CString QuorraAutoRunCommand(const CString& folder);
// Where the Run value goes: HKEY_LOCAL_MACHINE on Windows XP Embedded (5.1 with the
// embedded suite), else, also when the version is unknown (null), HKEY_CURRENT_USER.
HKEY AutoRunRoot(const WindowsVersion* version);
// Creates or opens root\subKey and sets the REG_SZ value; false on failure.
bool WriteRegistryString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, const CString& text);
// Registers the program found through its App Paths entry (its folder may be missing:
// the command then starts with a quote followed by "\Quorra HD.exe"). Failures are
// not reported.
void SetQuorraAutoRun();
