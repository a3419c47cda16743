/*
 * Decides whether an earlier process already runs this program file and whether the account may
 * update, and builds names for scoped objects. For the first, this process's path, start and
 * session are read, the processes running the same file are walked, and their start times are
 * compared with its own. The account check reads the token's groups and combines them with the
 * Windows version. The window probe stands apart: it only locates a window and has no part in the
 * ordering. No state is kept between calls.
 */
#include "framework/app/UpdaterProcess.h"

#include <vector>

#include "files/RunningProgram.h"

namespace wizet {

namespace {

struct InstanceSearch {
    UINT probeMessage;
    HWND found;
};

// Returning FALSE ends the enumeration at the first match. A hung or slow window counts as no
// answer and the search goes on, so the total wait grows with the number of such windows.
BOOL CALLBACK FindPreviousInstanceProc(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<InstanceSearch*>(param);
    DWORD_PTR answer = 0;
    if (::SendMessageTimeoutA(window, search->probeMessage, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &answer) &&
        answer == search->probeMessage) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

CStringA DesktopSuffix() {
    DWORD needed = 0;
    HDESK desktop = ::GetThreadDesktop(::GetCurrentThreadId());
    // The size query is expected to fail with ERROR_INSUFFICIENT_BUFFER; every other outcome, even
    // success, leads to the fallback name.
    if (::GetUserObjectInformationA(desktop, UOI_NAME, nullptr, 0, &needed) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
        return "-Win9x";
    std::vector<char> name(needed + 1, 0);
    if (!::GetUserObjectInformationA(desktop, UOI_NAME, name.data(), needed, &needed)) return "-Win9x";
    return CStringA("-") + name.data();
}

// Both halves of the logon id are padded to eight digits, so the suffix has 17 characters with its
// dash. If the token cannot be read it is empty, and the name is then the bare base.
CStringA SessionSuffix() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return CStringA();
    TOKEN_STATISTICS statistics = {};
    DWORD size = 0;
    CStringA suffix;
    if (::GetTokenInformation(token, TokenStatistics, &statistics, sizeof(statistics), &size))
        suffix.Format("-%08x%08x", static_cast<unsigned>(statistics.AuthenticationId.HighPart),
                      static_cast<unsigned>(statistics.AuthenticationId.LowPart));
    ::CloseHandle(token);
    return suffix;
}

CStringA UserSuffix() {
    char domain[65] = {};
    ::ExpandEnvironmentStringsA("%USERDOMAIN%", domain, sizeof(domain) - 1);
    char user[65] = {};
    DWORD size = sizeof(user) - 1;
    if (!::GetUserNameA(user, &size)) return CStringA();
    CStringA suffix;
    suffix.Format("-%s-%s", domain, user);
    return suffix;
}

// Kept apart because IsProcessAhead treats them in opposite ways: gone means not ahead, unreadable
// means ahead.
enum class StartRead { read, gone, unreadable };

// A process that has ended keeps its times while anyone holds a handle to it.
bool HasEnded(HANDLE process, const FILETIME& exited) {
    DWORD code = 0;
    // The exit time is tested first because a process may itself end with the value of
    // STILL_ACTIVE, which the exit code alone would show as running.
    return exited.dwLowDateTime || exited.dwHighDateTime ||
           (::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE);
}

StartRead ReadProcessStart(DWORD processId, ProcessStart& start) {
    // The limited query suffices from Windows Vista on; Windows XP knows only the full one.
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) process = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    // The id names no process any more: it ended after it was listed.
    if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER ? StartRead::gone : StartRead::unreadable;
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    StartRead result = StartRead::unreadable;
    if (::GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        // Joins the two halves into one comparable number: high 1 and low 5 give 4294967301. It is
        // filled in even when the process turns out to have ended.
        start = {processId, (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime};
        result = HasEnded(process, exited) ? StartRead::gone : StartRead::read;
    }
    ::CloseHandle(process);
    return result;
}

}  // namespace

CStringA CreateExclusionName(const char* base, int kind) {
    CStringA name(base ? base : "");
    switch (kind) {
    case 1: return name + DesktopSuffix();
    case 2: return name + SessionSuffix();
    case 3: return name + UserSuffix();
    default: return name;
    }
}

HWND FindPreviousInstance(UINT probeMessage) {
    InstanceSearch search = {probeMessage, nullptr};
    // An id of 0 means the message could not be registered. It must not be sent, since a window
    // that answers 0 to a message it does not know would then count as a match.
    if (probeMessage) ::EnumWindows(&FindPreviousInstanceProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool StartedBefore(const ProcessStart& a, const ProcessStart& b) {
    // The id breaks ties so that two processes with one start time do not both yield or both go
    // on: at time 100, id 4 precedes id 8.
    return a.time != b.time ? a.time < b.time : a.processId < b.processId;
}

bool IsProcessAhead(DWORD processId, const ProcessStart& self) {
    ProcessStart other = {};
    switch (ReadProcessStart(processId, other)) {
    case StartRead::read: return StartedBefore(other, self);
    case StartRead::gone: return false;
    default: return true;  // it may have started first: the safe side is to yield to it
    }
}

DWORD FindInstanceAhead(LPCWSTR programPath, const ProcessStart& self, DWORD sessionId) {
    for (DWORD processId : ProcessesRunning(programPath)) {
        DWORD session = 0;
        if (processId == self.processId || !::ProcessIdToSessionId(processId, &session) || session != sessionId)
            continue;
        // The first process found ahead is enough; it need not be the earliest of them.
        if (IsProcessAhead(processId, self)) return processId;
    }
    return 0;
}

DWORD FindInstanceAheadOfThisProcess() {
    wchar_t program[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    ProcessStart self = {};
    DWORD session = 0;
    // A length of MAX_PATH means the path was cut off. Each failure here returns 0, so the caller
    // carries on as if no other instance ran.
    if (length == 0 || length >= MAX_PATH || ReadProcessStart(::GetCurrentProcessId(), self) != StartRead::read ||
        !::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
        return 0;
    return FindInstanceAhead(program, self, session);
}

// Passing 0 accepts the group in whatever state, so an administrator whose token is not elevated,
// where the group is marked deny-only, still counts.
BOOL IsUserAdmin() { return ProcessHoldsAdministrators(0) ? TRUE : FALSE; }

bool GroupsHoldAdministrators(const TOKEN_GROUPS& groups, DWORD anyOfAttributes) {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                    0, 0, 0, &administrators))
        return false;
    bool held = false;
    for (DWORD i = 0; i < groups.GroupCount && !held; ++i) {
        const SID_AND_ATTRIBUTES& group = groups.Groups[i];
        held = group.Sid && ::EqualSid(group.Sid, administrators) &&
               (anyOfAttributes == 0 || (group.Attributes & anyOfAttributes) != 0);
    }
    ::FreeSid(administrators);
    return held;
}

bool ProcessHoldsAdministrators(DWORD anyOfAttributes) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    // The call above only asks for the size. If that stays 0, the test stops here and the empty
    // buffer is never read as groups.
    const bool read = size && ::GetTokenInformation(token, TokenGroups, buffer.data(), size, &size);
    ::CloseHandle(token);
    return read && GroupsHoldAdministrators(*reinterpret_cast<const TOKEN_GROUPS*>(buffer.data()), anyOfAttributes);
}

UpdateAccountDecision DecideUpdateAccount(bool ntPlatform, DWORD majorVersion, BOOL isAdmin) {
    if (!ntPlatform) return {TRUE, FALSE};
    // The two answers are independent: version 6 without an administrator gives not allowed, yet
    // elevatedCopier is TRUE. Callers have to look at allowed first.
    return {isAdmin, majorVersion > 5 ? TRUE : FALSE};
}

UpdateAccountDecision CheckUpdateAccount() {
    OSVERSIONINFOEXA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Systems that do not know the extended structure refuse its size, so the call is repeated
    // with the size of the basic one, which has the same leading fields.
    if (!::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version))) {
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version));
    }
#pragma GCC diagnostic pop
    const bool nt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    return DecideUpdateAccount(nt, version.dwMajorVersion, nt ? IsUserAdmin() : FALSE);
}

}  // namespace wizet
