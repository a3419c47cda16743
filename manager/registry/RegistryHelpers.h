// Registry helpers of the manager, plain functions without state. Each reports a
// failure only through its result. The touch library links the reader too (it looks
// up a USB device's "ParentIdPrefix").
#pragma once

#include <windows.h>

#include "classlib/String.h"

// The product's key, under HKEY_LOCAL_MACHINE for the installation's values and
// under HKEY_CURRENT_USER for the user's flags.
constexpr LPCWSTR kTapdeckRegKey = L"SOFTWARE\\OSTREL\\Tapdeck";
// The main program's App Paths entry; its value "Path" is the installation folder.
constexpr LPCWSTR kTapdeckAppPathsKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe";

// The text of a string value under HKEY_LOCAL_MACHINE\subKey, up to its first
// terminator and at most 260 characters. Empty when the key cannot be opened, the
// value is missing, is not a string, or does not fit.
CString ReadRegString(LPCWSTR valueName, LPCWSTR subKey);

// The value's bytes (at most four) read as a number, whatever type it is stored
// with; defaultValue when the key does not open for reading or the value is
// missing or longer than four bytes.
DWORD ReadRegDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD defaultValue);

// Writes a REG_DWORD under HKEY_CURRENT_USER\subKey, creating the key when missing.
// FALSE when the key could not be created or the value not written.
BOOL WriteRegDword(LPCWSTR subKey, LPCWSTR valueName, DWORD value);

// TRUE when HKEY_CURRENT_USER\subKey exists and may be written to.
BOOL HasUserRegKey(LPCWSTR subKey);

// Deletes HKEY_CURRENT_USER\subKey\childName, which must have no keys of its own.
// A null or empty child name is refused: it would name the parent key itself.
BOOL DeleteRegKey(LPCWSTR subKey, LPCWSTR childName);

// The main program's folder (HKLM App Paths "Tapdeck.exe", value "Path"); empty when
// the entry is missing.
inline CString ReadMainProgramFolder() { return ReadRegString(L"Path", kTapdeckAppPathsKey); }

// The installation's partner code, HKLM "SOFTWARE\OSTREL\Tapdeck" "CMPNID" (0 when missing):
// the partner edition (14) has its own about texts, and one partner (15) no software update.
constexpr DWORD kCompanyPartnerEdition = 14;
constexpr DWORD kCompanyNoUpdate = 15;
DWORD ReadCompanyId();
