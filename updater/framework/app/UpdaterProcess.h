// Process-level helpers of the updaters: names of session- or user-scoped objects, the
// search for a running instance, and the account check.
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

// When a process started, in the order the single-instance rule gives processes.
struct ProcessStart {
    DWORD processId;
    ULONGLONG time;  // its creation time (FILETIME: 100 ns units since 1601, UTC)
};
// Whether a started before b: the earlier time, and at the same time the lower id.
bool StartedBefore(const ProcessStart& a, const ProcessStart& b);

// Whether the process is ahead of self: it started before self, or it runs and its
// start cannot be read. A process that has ended, or whose id names no process any
// more, is not ahead: it can no longer run the update.
bool IsProcessAhead(DWORD processId, const ProcessStart& self);

// The instance of an updater is the earliest of the processes of its session that run
// its program file. Names, windows and answers to the probe decide nothing: any process
// of the session can take or give them, but none can run from another's program file.
// An instance ahead of self: a process of session sessionId, other than self, that runs
// the program file at programPath and is ahead of self (IsProcessAhead). Its id, or 0
// when there is none.
DWORD FindInstanceAhead(LPCWSTR programPath, const ProcessStart& self, DWORD sessionId);
// The same for this process and its own program file.
DWORD FindInstanceAheadOfThisProcess();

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
