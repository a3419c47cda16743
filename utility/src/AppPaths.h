// Program registrations under "App Paths" (HKEY_LOCAL_MACHINE), where the product
// line's set-up records each program's folder.
#pragma once

#include <windows.h>

#include "classlib/String.h"

// The App Paths key of an executable name.
CString AppPathsKey(LPCWSTR executableName);
// The folder registered for the executable (the key's "Path" value), empty when there
// is none.
CString RegisteredFolder(LPCWSTR executableName);
