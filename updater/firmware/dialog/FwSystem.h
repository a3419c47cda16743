// What the firmware updater asks of Windows itself: its version, whether the user
// is an administrator.
#pragma once

#include <windows.h>

struct FwWindowsVersion {
    bool ntFamily = true;
    DWORD major = 0, minor = 0;
    bool IsWindows7() const { return ntFamily && major == 6 && minor == 1; }
};
FwWindowsVersion GetFwWindowsVersion();

// On the NT family: the process token holds the built-in Administrators group.
// Older Windows always passes.
bool IsAdministratorAccount();
