#include "AccessRules.h"

#include <sddl.h>

#include <initializer_list>

namespace installtrust {

namespace {

// Windows' installer service (NT SERVICE\TrustedInstaller), owner of the system's folders.
constexpr wchar_t kTrustedInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
// The owner's own rights (Vista and later): no well-known type on Windows XP.
constexpr wchar_t kOwnerRights[] = L"S-1-3-4";

bool IsSid(PSID sid, const wchar_t* text) {
    PSID known = nullptr;
    if (!ConvertStringSidToSidW(text, &known)) return false;
    const bool same = EqualSid(sid, known) != FALSE;
    LocalFree(known);
    return same;
}

// Rights that let their holder move the folder away, move what it holds away, or
// give themselves those rights.
constexpr ACCESS_MASK kReplaceRights = DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;
// And the rights that change what a file holds or a folder lists.
constexpr ACCESS_MASK kChangeRights = kReplaceRights | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                      FILE_WRITE_ATTRIBUTES | GENERIC_WRITE;

// The account or group an allowing entry grants to; null for entry types that carry
// more before it (object entries, which files do not use): those count as anyone's.
PSID GrantedSid(const ACE_HEADER* header) {
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
        return const_cast<DWORD*>(&reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->SidStart);
    return nullptr;
}

bool IsAllowingEntry(BYTE type) {
    return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_ACE_TYPE ||
           type == ACCESS_ALLOWED_OBJECT_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE ||
           type == ACCESS_ALLOWED_COMPOUND_ACE_TYPE;
}

OwnedDescriptor FromText(const wchar_t* text) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    return OwnedDescriptor(descriptor);
}

// Whether the owner is no administrator, or an allowing entry of the object's own
// grants one of the rights to someone who is none.
template <typename IsAdministrative>
bool LetsOthers(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK rights, const IsAdministrative& isAdministrative) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !isAdministrative(owner)) return true;
    BOOL present = FALSE;
    PACL list = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present || !list) return true;
    ACL_SIZE_INFORMATION size = {};
    if (!GetAclInformation(list, &size, sizeof size, AclSizeInformation)) return true;
    for (DWORD i = 0; i < size.AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(list, i, reinterpret_cast<void**>(&header))) return true;
        if (!IsAllowingEntry(header->AceType) || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
        // Every allowing entry has its access mask right after the header.
        const ACCESS_MASK mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->Mask;
        if ((mask & rights) != 0 && !isAdministrative(GrantedSid(header))) return true;
    }
    return false;
}

}  // namespace

bool IsAdministrativeSid(PSID sid) {
    if (!sid || !IsValidSid(sid)) return false;
    for (WELL_KNOWN_SID_TYPE type : {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerSid,
                                     WinCreatorGroupSid}) {
        if (IsWellKnownSid(sid, type)) return true;
    }
    return IsSid(sid, kTrustedInstaller) || IsSid(sid, kOwnerRights);
}

bool LetsUsersReplace(PSECURITY_DESCRIPTOR descriptor) {
    return LetsOthers(descriptor, kReplaceRights, IsAdministrativeSid);
}

bool LetsUsersChange(PSECURITY_DESCRIPTOR descriptor, const std::vector<std::wstring>& alsoAdministrative) {
    return LetsOthers(descriptor, kChangeRights, [&](PSID sid) {
        if (IsAdministrativeSid(sid)) return true;
        for (const std::wstring& account : alsoAdministrative)
            if (sid && IsValidSid(sid) && IsSid(sid, account.c_str())) return true;
        return false;
    });
}

OwnedDescriptor ProgramFolderDescriptor() {
    return FromText(L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)");
}

OwnedDescriptor InheritedDescriptor(bool folder) {
    return FromText(folder ? L"O:BAD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)"
                           : L"O:BAD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)");
}

}  // namespace installtrust
