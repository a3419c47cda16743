// The accounts and groups the computer's own Administrators group holds. Whoever is one
// may take over and re-permission anything on the computer, so what such an account
// owns is as much the administrators' as what the group owns. On Windows XP that is
// what an administrator writes (by default there, objects a member of the group creates
// belong to the member's own account, not to the group).
#pragma once

#include <string>
#include <vector>

namespace installtrust {

// The direct members' SIDs, as text; empty when they cannot be read. A member through
// a group the computer's group holds (a domain's administrators, say) is not listed:
// what it owns counts as a user's, the cautious side.
std::vector<std::wstring> LocalAdministrators();

}  // namespace installtrust
