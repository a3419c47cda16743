/*
 * Reads the Windows version and, on the NT family, checks the process token for the Administrators
 * group.
 */
#include "dialog/FwSystem.h"

#include "framework/app/UpdaterProcess.h"

FwWindowsVersion GetFwWindowsVersion() {
    FwWindowsVersion version;
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // If the call fails the defaults stand: NT family, version 0.0, so the group check still runs.
    if (GetVersionExW(&info)) {
#pragma GCC diagnostic pop
        version.ntFamily = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
        version.major = info.dwMajorVersion;
        version.minor = info.dwMinorVersion;
    }
    return version;
}

bool IsAdministratorAccount() {
    return !GetFwWindowsVersion().ntFamily || wizet::ProcessHoldsAdministrators(kFwAdministratorGroupAttributes);
}
