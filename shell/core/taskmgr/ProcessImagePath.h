// The full image path of a process, on systems that offer QueryFullProcessImageNameW
// (Windows Vista and later).
#pragma once

#include <windows.h>

#include "classlib/String.h"

using QueryFullProcessImageNameFn = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);

// Writes the path into outPath (at least MAX_PATH characters). cache is the
// caller's variable for the entry point, looked up once when it is null. FALSE when
// the system lacks the entry point, the process cannot be opened for a limited query,
// or its path does not fit.
BOOL GetProcessImagePath(LPWSTR outPath, QueryFullProcessImageNameFn* cache, DWORD processId);
// The same with a cache of its own.
BOOL GetProcessImagePath(DWORD processId, CString& outPath);

// The image path of an open process handle (opened with at least
// PROCESS_QUERY_LIMITED_INFORMATION). FALSE on systems without
// QueryFullProcessImageNameW or when the query fails.
BOOL GetProcessHandleImagePath(HANDLE process, CString& outPath);
// Whether the system can give image paths (Windows Vista and later).
BOOL CanQueryProcessImagePath();
