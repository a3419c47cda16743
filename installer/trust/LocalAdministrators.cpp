#include "LocalAdministrators.h"

#include <windows.h>
#include <lm.h>
#include <sddl.h>

// Not declared by the SDK's user-mode headers; ntdll exports it on every Windows NT. It
// tells the true version, where GetVersionEx tells what the program's manifest names.
extern "C" NTSTATUS NTAPI RtlGetVersion(OSVERSIONINFOW* version);

namespace installtrust {

namespace {

// The group's name in the computer's language ("Administrators", "Administratoren"...).
std::wstring AdministratorsGroupName() {
    BYTE sid[SECURITY_MAX_SID_SIZE] = {};
    DWORD sidSize = sizeof sid;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &sidSize)) return std::wstring();
    wchar_t name[256] = {};
    wchar_t domain[256] = {};
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use = SidTypeUnknown;
    if (!LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) return std::wstring();
    return name;
}

}  // namespace

std::vector<std::wstring> LocalAdministrators() {
    std::vector<std::wstring> members;
    const std::wstring group = AdministratorsGroupName();
    if (group.empty()) return members;
    DWORD_PTR resume = 0;
    NET_API_STATUS status = ERROR_MORE_DATA;
    while (status == ERROR_MORE_DATA) {
        BYTE* buffer = nullptr;
        DWORD read = 0, total = 0;
        status = NetLocalGroupGetMembers(nullptr, group.c_str(), 0, &buffer, MAX_PREFERRED_LENGTH, &read, &total,
                                         &resume);
        if (status != NERR_Success && status != ERROR_MORE_DATA) break;
        const auto* listed = reinterpret_cast<const LOCALGROUP_MEMBERS_INFO_0*>(buffer);
        for (DWORD i = 0; listed && i < read; ++i) {
            LPWSTR text = nullptr;
            if (listed[i].lgrmi0_sid && ConvertSidToStringSidW(listed[i].lgrmi0_sid, &text)) {
                members.push_back(text);
                LocalFree(text);
            }
        }
        if (buffer) NetApiBufferFree(buffer);
    }
    return members;
}

AdministratorsOwnership ThisSystemsAdministrators() {
    AdministratorsOwnership system;
    OSVERSIONINFOW version = {sizeof version};
    if (RtlGetVersion(&version) == 0) system.systemMajorVersion = version.dwMajorVersion;
    system.members = LocalAdministrators;
    return system;
}

std::vector<std::wstring> AdministrativeOwners(const AdministratorsOwnership& system) {
    // Windows XP and Server 2003 (NT 5.x) give what an administrator makes to the
    // administrator's own account. An unknown version counts as a later one: the
    // cautious side.
    constexpr DWORD kVista = 6;
    if (system.systemMajorVersion == 0 || system.systemMajorVersion >= kVista || !system.members) return {};
    return system.members();
}

}  // namespace installtrust
