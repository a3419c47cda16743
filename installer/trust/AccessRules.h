// Who may change a folder the installation rests on, and the access lists the
// installer gives the program folder and what it holds.
//
// The program folder is trusted only while no process of a normal user can replace
// what lies in it: administrators and the system may change it, users may read and
// run it. That holds for the folders above it too: whoever may rename one of them, or
// change its access list, may move the program folder away and put a folder of their
// own in its place.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace installtrust {

// Whether the account or group is one only administrators act as: the system,
// the administrators, Windows' own installer service. An entry for the creator
// owner or creator group (a pattern for what is made inside) and for the owner's own
// rights counts as theirs as well: it grants nothing of its own to anyone else.
bool IsAdministrativeSid(PSID sid);

// Whether a user who is no administrator may rename or delete the folder described,
// rename or delete what it holds, or change its owner or access list: its owner is no
// administrator (an owner may always rewrite the access list), it has no access list
// (everyone may do anything), or an entry that applies to the folder itself grants
// such a right to anyone else. Entries that only pass on to what is made inside are
// not the folder's own. Entries that deny are not weighed: a grant alone refuses.
bool LetsUsersReplace(PSECURITY_DESCRIPTOR descriptor);

// Whether a user who is no administrator may change the folder or file described in
// a way that lasts: all LetsUsersReplace weighs, and also write into it (for a folder:
// add files or folders to it) or write its attributes. A handle opened with such a
// right keeps it whatever list the object is given later. alsoAdministrative names
// accounts (as SID text) that count with the administrators.
bool LetsUsersChange(PSECURITY_DESCRIPTOR descriptor, const std::vector<std::wstring>& alsoAdministrative);

// A security descriptor made by LocalAlloc (ConvertStringSecurityDescriptor...).
struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using OwnedDescriptor = std::unique_ptr<std::remove_pointer_t<PSECURITY_DESCRIPTOR>, LocalFreeDeleter>;

// The program folder's own list: administrators own it, the system and the
// administrators may do anything, users read and run; nothing inherited from the folder
// above. Folders the installer makes on the way to it get the same.
OwnedDescriptor ProgramFolderDescriptor();
// What the program folder's list passes on to a folder or file inside it.
OwnedDescriptor InheritedDescriptor(bool folder);

// The security information ProgramFolderDescriptor is set with (owner, a protected
// access list) and InheritedDescriptor with (owner, an access list open to what the
// folder above passes on).
constexpr SECURITY_INFORMATION kProgramFolderParts =
    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
constexpr SECURITY_INFORMATION kInheritedParts =
    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION;

}  // namespace installtrust
