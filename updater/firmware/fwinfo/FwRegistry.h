// The firmware updater's registry values: where its version information is, and the
// mark that tells the software updaters to skip their next automatic check.
#pragma once

#include <windows.h>

#include "classlib/String.h"

// The update server of the default version-information URL.
inline constexpr wchar_t kFwUpdateServer[] = L"http://update.ostrel.com";

struct FwVersionInfoLocation {
    CString url;       // "FU_UrlVerInfo", or the server's "/Tapdeck/verinfo_hw.xml"
    CString fileName;  // "FU_Tempfile", or "verinfo_hw_tf.xml"
};
// The product's settings key under HKEY_LOCAL_MACHINE.
inline constexpr wchar_t kFwSettingsKey[] = L"Software\\OSTREL\\Tapdeck";

// Reads HKEY_LOCAL_MACHINE\subKey; a missing or empty value gives its default.
FwVersionInfoLocation ReadFwVersionInfoLocation(LPCWSTR subKey = kFwSettingsKey);

// The main program's install folder (App Paths "Path" of "Tapdeck.exe"), or empty.
CString ReadTapdeckInstallFolder();

// Writes the DWORD "SKIPAU" = 1 under HKEY_CURRENT_USER "Software\OSTREL\Tapdeck",
// "...\Lumbra" and "...\Kelvo". False when one of them could not be written.
bool WriteSkipAutoUpdate();
