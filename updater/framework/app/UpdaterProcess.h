// Process-level helpers of the download and copy managers: names of session- or
// user-scoped objects, the search for a running instance, and the account check.
#pragma once

#include <windows.h>

#include "classlib/String.h"

namespace wizet {

// The name of a scoped object: kind 1 appends "-" and the thread's desktop name
// ("-Win9x" when it cannot be read), kind 2 "-%08x%08x" of the logon session, kind 3
// "-<domain>-<user>"; any other kind leaves the base unchanged.
CStringA CreateExclusionName(const char* base, int kind);

// The top-level window that answers the probe message with the message's own id
// (each window gets 200 ms), or null.
HWND FindPreviousInstance(UINT probeMessage);

// Whether the process token holds the built-in Administrators group.
BOOL IsUserAdmin();
// Whether the groups hold the built-in Administrators group with one of the
// attributes asked (with any attributes when 0).
bool GroupsHoldAdministrators(const TOKEN_GROUPS& groups, DWORD anyOfAttributes);
// The same for this process's token; false when its groups cannot be read.
bool ProcessHoldsAdministrators(DWORD anyOfAttributes);

struct UpdateAccountDecision {
    BOOL allowed;           // the run may go on
    BOOL elevatedCopier;    // the installation goes to the elevated copy manager
};
// On Windows NT-based systems an administrator is required, and from Windows Vista
// on (major version above 5) the copy manager installs; Windows 9x allows any user.
UpdateAccountDecision DecideUpdateAccount(bool ntPlatform, DWORD majorVersion, BOOL isAdmin);
// The decision for this system and user.
UpdateAccountDecision CheckUpdateAccount();

}  // namespace wizet
