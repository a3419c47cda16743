/*
 * Checks the process list, the lookup of a process's program path and the matching of windows to
 * programs against live processes. The test program itself is the main subject, since its path, id
 * and modules can be asked of Windows independently; a suspended child and an id that no process
 * has cover the other cases. The last test narrows the access list of its own process for a while,
 * and a scope object puts the old one back before the test goes on.
 */
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include "classlib/Window.h"
#include "taskmgr/ProcessImagePath.h"
#include "taskmgr/ProgramIdentity.h"
#include "taskmgr/TaskManager.h"

namespace {

// A null module stands for the program file of this process. Callers compare the result without
// regard to case, as Windows treats paths.
CString OwnProgramPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Counts rather than stops at the first match, so that a process listed twice shows up as 2.
int CountProcess(const CTaskManager& tasks, DWORD processId) {
    int count = 0;
    for (int i = 0; i < tasks.GetProcessCount(); ++i)
        if (tasks.GetProcessByIndex(i)->GetProcessId() == processId) ++count;
    return count;
}

// Gives the first match or null. The pointer is the list's own entry, so use it before the list is
// refreshed or emptied.
CExeModuleInstance* FindProcess(const CTaskManager& tasks, DWORD processId) {
    for (int i = 0; i < tasks.GetProcessCount(); ++i)
        if (tasks.GetProcessByIndex(i)->GetProcessId() == processId) return tasks.GetProcessByIndex(i);
    return nullptr;
}

TEST(TaskManager, BaseNames) {
    struct Case {
        const wchar_t* path;
        const wchar_t* base;
    } cases[] = {
        {L"C:\\Program Files\\Tapdeck\\Tapdeck.exe", L"Tapdeck.exe"},
        {L"Tapdeck.exe", L"Tapdeck.exe"},
        {L"C:\\folder\\", L""},
        {L"", L""},
    };
    // The base name is what follows the last backslash: a path without one comes back whole, and
    // one that ends in a backslash gives an empty name.
    for (const Case& c : cases) EXPECT_STREQ(c.base, CModuleInstance::BaseNameOf(c.path));
    EXPECT_STREQ(L"x.dll", CModuleInstance(L"C:\\a\\x.dll", nullptr).GetBaseName());
}

TEST(TaskManager, ListsThisProcessWithItsModules) {
    CTaskManager tasks;
    ASSERT_NE(nullptr, tasks.GetHandler());
    ASSERT_TRUE(tasks.Refresh());
    CExeModuleInstance* self = FindProcess(tasks, GetCurrentProcessId());
    ASSERT_NE(nullptr, self);
    const CString ownPath = OwnProgramPath();
    const CString ownName = CModuleInstance::BaseNameOf(ownPath);
    // The process carries the executable name without folder.
    EXPECT_EQ(0, self->GetBaseName().CompareNoCase(ownName));
    // A process entry brings only the file name, so full path and base name are the same here; the
    // folder has to come from the first module.
    EXPECT_EQ(0, self->GetFullPath().CompareNoCase(ownName));

    // Modules in load order, the program file first, with full paths.
    ASSERT_GT(self->GetModuleCount(), 1);
    const CModuleInstance* first = self->GetModuleByIndex(0);
    EXPECT_EQ(0, first->GetFullPath().CompareNoCase(ownPath));
    // The handle of a module is its load address, so the value from the snapshot can be compared
    // with what GetModuleHandleW gives inside this process.
    EXPECT_EQ(GetModuleHandleW(nullptr), first->GetModule());
    bool kernel32 = false;
    for (int i = 0; i < self->GetModuleCount(); ++i) {
        const CModuleInstance* module = self->GetModuleByIndex(i);
        // A module is a leaf: only process entries carry a module list.
        EXPECT_EQ(nullptr, module->GetModuleList());
        if (module->GetBaseName().CompareNoCase(L"kernel32.dll") == 0) {
            kernel32 = true;
            EXPECT_EQ(GetModuleHandleW(L"kernel32.dll"), module->GetModule());
            EXPECT_NE(-1, module->GetFullPath().Find(L'\\'));
        }
    }
    EXPECT_TRUE(kernel32);
    // Valid indexes run from 0 to count - 1, so the count itself and -1 are the nearest values
    // outside on either side.
    EXPECT_EQ(nullptr, self->GetModuleByIndex(self->GetModuleCount()));
    EXPECT_EQ(nullptr, self->GetModuleByIndex(-1));
    EXPECT_EQ(nullptr, tasks.GetProcessByIndex(tasks.GetProcessCount()));
}

TEST(TaskManager, ListsAnotherProcess) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    CString command;
    command.Format(L"\"%ls\\cmd.exe\" /c exit", system);
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION child = {};
    // Suspended, the child cannot run its exit command, so it is still there when the snapshot is
    // taken. CreateProcessW may write into the command line, which is why it gets a buffer and not
    // a constant.
    ASSERT_TRUE(CreateProcessW(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &child));
    CTaskManager tasks;
    const BOOL refreshed = tasks.Refresh();
    CExeModuleInstance* found = FindProcess(tasks, child.dwProcessId);
    // The name is copied and the child ended before anything is checked, so a failed check leaves
    // no suspended process behind.
    const CString name = found ? found->GetBaseName() : CString(L"(missing)");
    TerminateProcess(child.hProcess, 0);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_TRUE(refreshed);
    EXPECT_STREQ(L"cmd.exe", name.GetString());
}

// PopulateProcesses appends, so two calls list this process twice; Refresh empties the list first
// and brings the count back to 1.
TEST(TaskManager, PopulatingTwiceWithoutEmptyingListsEveryProcessTwice) {
    CTaskManager tasks;
    ASSERT_TRUE(tasks.GetHandler()->PopulateProcesses());
    ASSERT_TRUE(tasks.GetHandler()->PopulateProcesses());
    EXPECT_EQ(2, CountProcess(tasks, GetCurrentProcessId()));
    ASSERT_TRUE(tasks.Refresh());
    EXPECT_EQ(1, CountProcess(tasks, GetCurrentProcessId()));
    tasks.GetProcesses()->DeleteAll();
    EXPECT_EQ(0, tasks.GetProcessCount());
}

TEST(TaskManager, UnreadableProcessKeepsNoModules) {
    CTaskManager tasks;
    ASSERT_TRUE(tasks.Refresh());  // binds the entry points
    // No process has this id: its module snapshot cannot be taken.
    CExeModuleInstance ghost(L"ghost.exe", nullptr, 0xFFFFFFF0u);
    // Without the Refresh above, this call would return at the unbound function pointer and the
    // failing snapshot would not be tried.
    tasks.GetHandler()->PopulateModules(&ghost);
    EXPECT_EQ(0, ghost.GetModuleCount());
    // The module list stays null, not merely empty, and both the count and the lookup must cope
    // with that.
    EXPECT_EQ(nullptr, ghost.GetModuleList());
    EXPECT_EQ(nullptr, ghost.GetModuleByIndex(0));
}

TEST(ProcessImagePath, OwnProcessAndFailures) {
    QueryFullProcessImageNameFn cache = nullptr;
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(GetProcessImagePath(path, &cache, GetCurrentProcessId()));
    EXPECT_NE(nullptr, cache) << "the entry point is kept for the next call";
    EXPECT_EQ(0, OwnProgramPath().CompareNoCase(path));

    const QueryFullProcessImageNameFn kept = cache;
    // A failed lookup must not drop the function pointer found earlier.
    EXPECT_FALSE(GetProcessImagePath(path, &cache, 0xFFFFFFF0u));
    EXPECT_EQ(kept, cache);

    CString own;
    ASSERT_TRUE(GetProcessImagePath(GetCurrentProcessId(), own));
    EXPECT_EQ(0, OwnProgramPath().CompareNoCase(own));
    // The text set beforehand shows that a failure leaves the caller's string as it was; an empty
    // string could not tell that from a cleared one.
    CString none(L"kept");
    EXPECT_FALSE(GetProcessImagePath(0xFFFFFFF0u, none));
    EXPECT_STREQ(L"kept", none);

    // From a handle the caller opened.
    ASSERT_TRUE(CanQueryProcessImagePath());
    HANDLE self = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId());
    ASSERT_NE(nullptr, self);
    CString fromHandle;
    EXPECT_TRUE(GetProcessHandleImagePath(self, fromHandle));
    EXPECT_EQ(0, OwnProgramPath().CompareNoCase(fromHandle));
    CloseHandle(self);
    EXPECT_FALSE(GetProcessHandleImagePath(nullptr, none));
    EXPECT_STREQ(L"kept", none);
}

// For as long as it lives, this process grants others only the limited query (and
// waiting for it), as an elevated or protected process does to a program of the user.
class CLimitedQueryOnly {
public:
    CLimitedQueryOnly() {
        // m_oldAcl points into the descriptor m_old, so m_old has to live until the destructor has
        // put the list back.
        if (GetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            &m_oldAcl, nullptr, &m_old) != ERROR_SUCCESS)
            return;
        BOOL present = FALSE, defaulted = FALSE;
        PACL acl = nullptr;
        // The mask 0x101000 joins SYNCHRONIZE (0x100000) and PROCESS_QUERY_LIMITED_INFORMATION
        // (0x1000), granted to everyone. The chain stops at the first failure, so m_applied is
        // true only when the new list is in force.
        m_applied = ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x101000;;;WD)", SDDL_REVISION_1,
                                                                         &m_limited, nullptr) &&
                    GetSecurityDescriptorDacl(m_limited, &present, &acl, &defaulted) &&
                    SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    acl, nullptr) == ERROR_SUCCESS;
    }
    ~CLimitedQueryOnly() {
        // The pseudo handle from GetCurrentProcess carries full access whatever the list says, so
        // the process can still restore its own list. The descriptors are freed only afterwards.
        if (m_applied)
            SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, m_oldAcl,
                            nullptr);
        LocalFree(m_limited);
        LocalFree(m_old);
    }
    bool Applied() const { return m_applied; }

private:
    PACL m_oldAcl = nullptr;
    PSECURITY_DESCRIPTOR m_old = nullptr;
    PSECURITY_DESCRIPTOR m_limited = nullptr;
    bool m_applied = false;
};

// A process that lets others read neither its memory nor its full information still
// tells which program it runs, and a window of it is known as that program's.
TEST(ProgramIdentity, AProcessThatGrantsOnlyTheLimitedQueryIsStillKnown) {
    CWnd window;
    ASSERT_TRUE(window.CreateMessageOnly(L"identity"));
    const CProgramIdentity identity({OwnProgramPath()});
    // The same question before the restriction, so that a failure inside the block points to the
    // access list.
    EXPECT_TRUE(identity.Owns(window.m_hWnd));
    {
        CLimitedQueryOnly limited;
        ASSERT_TRUE(limited.Applied());
        // Proves the restriction works: if the fuller access were still granted, the checks below
        // would pass without testing the limited query.
        HANDLE full = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
        EXPECT_EQ(nullptr, full) << "the access list is not in force";
        if (full) CloseHandle(full);
        CString path;
        EXPECT_TRUE(GetProcessImagePath(GetCurrentProcessId(), path));
        EXPECT_EQ(0, OwnProgramPath().CompareNoCase(path));
        EXPECT_TRUE(identity.Owns(window.m_hWnd));
    }
    // With the old list back, an identity for another program must refuse the same window, which
    // shows that Owns really compares paths.
    EXPECT_FALSE(CProgramIdentity({L"C:\\elsewhere\\other.exe"}).Owns(window.m_hWnd));
    window.DestroyWindow();
}

}  // namespace
