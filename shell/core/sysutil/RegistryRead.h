// Readers of machine-wide registry values (HKEY_LOCAL_MACHINE).
#pragma once

#include <windows.h>

#include "classlib/String.h"

// A text value (REG_SZ, or REG_EXPAND_SZ as stored) up to its first terminator.
// Empty when the key or value is missing, is not a text, or holds more than 259
// characters.
CString ReadRegistryString(LPCWSTR subKey, LPCWSTR valueName);
// A REG_DWORD value; defaultValue when the key or value is missing or is no DWORD.
DWORD ReadRegistryDword(LPCWSTR subKey, LPCWSTR valueName, DWORD defaultValue);
