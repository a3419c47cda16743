// The accounts and groups the computer's own Administrators group holds. Whoever is one
// may take over and re-permission anything on the computer, but what such an account
// owns is the administrators' only where an administrator's own account is what owns
// what the administrators write: on Windows XP and Server 2003, where objects a member
// of the group creates belong by default to the member's own account, not to the group.
// From Vista on they belong to the group, and an administrator's own programs run
// without elevation: as the owner of what the account owns, any of them may change its
// access list, so what the account owns is as much a user's as any.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace installtrust {

// The direct members' SIDs, as text; empty when they cannot be read. A member through
// a group the computer's group holds (a domain's administrators, say) is not listed:
// what it owns counts as a user's, the cautious side.
std::vector<std::wstring> LocalAdministrators();

// What decides whose files count as the administrators' on a system: its version and
// the direct members of its Administrators group (tests give their own).
struct AdministratorsOwnership {
    // The system's major version: 5 for Windows 2000, XP and Server 2003.
    DWORD systemMajorVersion = 0;
    // Asked only where the members' own accounts own what they write.
    std::function<std::vector<std::wstring>()> members;
};

// This system's: its true version (whatever a program's manifest lets Windows tell)
// and LocalAdministrators.
AdministratorsOwnership ThisSystemsAdministrators();

// The accounts (SID text) whose files and folders count as the administrators', besides
// the system, the Administrators group and Windows' installer service: the group's direct
// members on systems before Vista, none from Vista on.
std::vector<std::wstring> AdministrativeOwners(const AdministratorsOwnership& system);

}  // namespace installtrust
