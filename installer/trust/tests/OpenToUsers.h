// Reads back who may change a folder or file: the accounts and groups other than the
// system, the administrators and the owner that its access list lets change it, and
// any entry for every user (everyone, the authenticated or the interactive users).
// Wine keeps no access lists of its own: it maps them onto the host's file modes,
// where only the owner (always the running user there) and everyone are told apart.
// Read back there, a protected folder holds the owner and the system and nothing for
// everyone; an unprotected one lets everyone read it at least.
#pragma once

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace installtrust {

inline std::wstring SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text)) return L"?";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

// Empty when the path is protected; else who may change it, or a word on why it
// cannot be read.
inline std::vector<std::wstring> OpenToUsers(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    PACL list = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return {L"(unreadable)"};
    std::vector<std::wstring> open;
    if (!list) open.push_back(L"(no access list)");
    const std::wstring ownerText = SidText(owner);
    const ACCESS_MASK change = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                               FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    for (DWORD i = 0; list && i < list->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(list, i, reinterpret_cast<void**>(&header)) || header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        const std::wstring sid = SidText(const_cast<DWORD*>(&ace->SidStart));
        const bool everyUser = sid == L"S-1-1-0" || sid == L"S-1-5-11" || sid == L"S-1-5-4";
        const bool administrative = sid == L"S-1-5-18" || sid == L"S-1-5-32-544" || sid == ownerText;
        if (everyUser || (!administrative && (ace->Mask & change) != 0)) open.push_back(sid);
    }
    LocalFree(descriptor);
    return open;
}

// The owner and the access list as text: equal before and after when neither changed.
inline std::wstring SecurityText(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, parts, nullptr, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return L"(unreadable)";
    LPWSTR text = nullptr;
    std::wstring result = L"(unreadable)";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, parts, &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return result;
}

}  // namespace installtrust
