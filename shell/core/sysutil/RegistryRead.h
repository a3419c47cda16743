// Readers of registry values, machine-wide (HKEY_LOCAL_MACHINE) unless a root is given.
#pragma once

#include <windows.h>

#include "classlib/String.h"

// A text value (REG_SZ, or REG_EXPAND_SZ as stored) up to its first terminator.
// Empty when the key or value is missing, is not a text, or holds more than 259
// characters.
CString ReadRegistryString(LPCWSTR subKey, LPCWSTR valueName);
// The same under another root key (HKEY_CURRENT_USER for the user's settings).
CString ReadRegistryString(HKEY root, LPCWSTR subKey, LPCWSTR valueName);
// A REG_DWORD value; defaultValue when the key or value is missing or is no DWORD.
DWORD ReadRegistryDword(LPCWSTR subKey, LPCWSTR valueName, DWORD defaultValue);
