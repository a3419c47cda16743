// Registry helpers of the manager, plain functions without state. The touch library
// links the reader too (it looks up a USB device's "ParentIdPrefix").
#pragma once

#include <windows.h>

#include "classlib/String.h"

// The text of a string value under HKEY_LOCAL_MACHINE\subKey, up to its first
// terminator and at most 260 characters. Empty when the key cannot be opened, the
// value is missing, is not a string, or does not fit.
CString ReadRegString(LPCWSTR valueName, LPCWSTR subKey);
