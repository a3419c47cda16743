/*
 * Carries out power requests through the Windows API, choosing flags by system family. Callers go
 * through a replaceable ISystemPower pointer, whose default object forwards to ShutdownSystem. The
 * pointer is a plain global without counting, so a replacement must stay alive until it is reset.
 */
#include "items/SystemPower.h"

#include <powrprof.h>

namespace {

bool IsNtFamily() {
    OSVERSIONINFOEXW extended = {sizeof(extended)};
    // Tries the extended structure first and falls back to the plain one where the system refuses
    // that size.
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) return extended.dwPlatformId == VER_PLATFORM_WIN32_NT;
    OSVERSIONINFOW plain = {sizeof(plain)};
    return GetVersionExW(&plain) && plain.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

void EnableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        MessageBoxW(nullptr, L"OpenProcessToken failed.", nullptr, MB_OK);
        return;
    }
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    // AdjustTokenPrivileges can return success without granting the privilege; only the last error
    // tells.
    if (GetLastError() != ERROR_SUCCESS) MessageBoxW(nullptr, L"AdjustTokenPrivileges enable failed.", nullptr, MB_OK);
    CloseHandle(token);
}

class RealSystemPower : public ISystemPower {
public:
    void Shutdown(ShutdownKind kind) override { ShutdownSystem(kind); }
};

RealSystemPower g_realPower;
ISystemPower* g_power = &g_realPower;

}  // namespace

void ShutdownSystem(ShutdownKind kind) {
    const bool nt = IsNtFamily();
    if (nt) EnableShutdownPrivilege();
    Sleep(0);
    switch (kind) {
    case kShutdownPowerOff:
        // Outside the NT family a plain shutdown is requested instead of a power-off.
        ExitWindowsEx(nt ? EWX_POWEROFF : EWX_SHUTDOWN, 0);
        break;
    case kShutdownRestart:
        ExitWindowsEx(EWX_REBOOT, 0);
        break;
    case kShutdownSleep:
        SetSystemPowerState(TRUE, FALSE);
        break;
    case kShutdownHibernate:
        // Hibernation is requested on the NT family only; elsewhere this does nothing.
        if (nt) SetSystemPowerState(FALSE, FALSE);
        break;
    }
}

ISystemPower* GetSystemPower() { return g_power; }
void SetSystemPower(ISystemPower* power) { g_power = power ? power : &g_realPower; }
