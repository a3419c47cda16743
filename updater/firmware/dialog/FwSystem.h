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

// Whether the user's account is an administrator's, elevated or not: on the NT family
// the process token holds the built-in Administrators group, enabled, or for deny only
// as User Account Control gives an administrator who has not elevated. Nothing the
// updater does needs the elevated token, so it runs as its starter (the manager)
// started it: its manifest asks for no elevation. Older Windows always passes.
bool IsAdministratorAccount();
// The attributes of the Administrators group that count (any one of them).
inline constexpr DWORD kFwAdministratorGroupAttributes = SE_GROUP_ENABLED | SE_GROUP_USE_FOR_DENY_ONLY;
