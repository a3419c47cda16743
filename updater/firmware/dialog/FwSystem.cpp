#include "dialog/FwSystem.h"

#include <vector>

FwWindowsVersion GetFwWindowsVersion() {
    FwWindowsVersion version;
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExW(&info)) {
#pragma GCC diagnostic pop
        version.ntFamily = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
        version.major = info.dwMajorVersion;
        version.minor = info.dwMinorVersion;
    }
    return version;
}

namespace {

// The built-in Administrators group's identifier; null when it cannot be made.
PSID MakeAdministratorsSid() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators))
        return nullptr;
    return administrators;
}

}  // namespace

bool GroupsHoldAdministrators(const TOKEN_GROUPS& groups) {
    PSID administrators = MakeAdministratorsSid();
    if (!administrators) return false;
    bool held = false;
    for (DWORD i = 0; i < groups.GroupCount && !held; ++i) {
        const SID_AND_ATTRIBUTES& group = groups.Groups[i];
        held = group.Sid && EqualSid(group.Sid, administrators) &&
               (group.Attributes & (SE_GROUP_ENABLED | SE_GROUP_USE_FOR_DENY_ONLY)) != 0;
    }
    FreeSid(administrators);
    return held;
}

bool IsAdministratorAccount() {
    if (!GetFwWindowsVersion().ntFamily) return true;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD bytes = 0;
    GetTokenInformation(token, TokenGroups, nullptr, 0, &bytes);
    std::vector<BYTE> buffer(bytes);
    const bool read = bytes && GetTokenInformation(token, TokenGroups, buffer.data(), bytes, &bytes);
    CloseHandle(token);
    return read && GroupsHoldAdministrators(*reinterpret_cast<const TOKEN_GROUPS*>(buffer.data()));
}
