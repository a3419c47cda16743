/*
 * Finds the processes that were started from a given program file. ProcessesRunning rejects a null
 * or empty path, then takes one of two routes: the image path of each process in a system
 * snapshot, or the module lists of CTaskManager where image paths cannot be queried. Both routes
 * append matching ids to the same vector, and IsProcessRunning just tests whether that vector is
 * empty.
 */
#include "files/RunningProgram.h"

#include <tlhelp32.h>

#include "taskmgr/ProcessImagePath.h"
#include "taskmgr/TaskManager.h"

namespace {

// GetLongPathNameW gives 0 on failure, for instance when the file does not exist, and the needed
// size when the buffer is too small; the path is then compared as it was given.
CString LongForm(const CString& path) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetLongPathNameW(path, buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? CString(buffer) : path;
}

// The plain comparison comes first, so equal spellings need no disk lookup; the long forms then
// match C:\PROGRA~1 with C:\Program Files.
bool SamePath(const CString& a, const CString& b) {
    return a.CompareNoCase(b) == 0 || LongForm(a).CompareNoCase(LongForm(b)) == 0;
}

// Closes a snapshot handle when it goes out of scope.
class ProcessSnapshot {
public:
    ProcessSnapshot() : m_handle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)) {}
    ~ProcessSnapshot() {
        if (IsValid()) CloseHandle(m_handle);
    }
    ProcessSnapshot(const ProcessSnapshot&) = delete;
    ProcessSnapshot& operator=(const ProcessSnapshot&) = delete;
    // CreateToolhelp32Snapshot reports failure as INVALID_HANDLE_VALUE, not as null, so a null
    // test would miss it.
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool ImageOfProcessIs(DWORD processId, const CString& fullPath) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    // A process that has ended since the snapshot, or that refuses access, counts as no match.
    if (!process) return false;
    CString image;
    const bool same = GetProcessHandleImagePath(process, image) && SamePath(image, fullPath);
    CloseHandle(process);
    return same;
}

void AddProcessesWithImage(const CString& fullPath, std::vector<DWORD>& found) {
    ProcessSnapshot snapshot;
    if (!snapshot.IsValid()) return;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless dwSize holds the size of the structure.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (ImageOfProcessIs(entry.th32ProcessID, fullPath)) found.push_back(entry.th32ProcessID);
        entry.dwSize = sizeof(entry);
    }
}

void AddProcessesWithModule(LPCWSTR fullPath, std::vector<DWORD>& found) {
    CTaskManager tasks;
    if (!tasks.Refresh()) return;
    for (int i = 0; i < tasks.GetProcessCount(); ++i) {
        const CExeModuleInstance& process = *tasks.GetProcessByIndex(i);
        if (ProcessRunsProgram(process, fullPath)) found.push_back(process.GetProcessId());
    }
}

}  // namespace

bool ProcessRunsProgram(const CExeModuleInstance& process, LPCWSTR fullPath) {
    if (!fullPath || !*fullPath) return false;
    // The module named like the process is its program file; a library that happens
    // to have the path asked for does not count.
    for (int i = 0; i < process.GetModuleCount(); ++i) {
        const CModuleInstance* module = process.GetModuleByIndex(i);
        if (module->GetBaseName().CompareNoCase(process.GetBaseName()) == 0 &&
            module->GetFullPath().CompareNoCase(fullPath) == 0)
            return true;
    }
    return false;
}

std::vector<DWORD> ProcessesRunning(LPCWSTR fullPath) {
    std::vector<DWORD> found;
    if (!fullPath || !*fullPath) return found;
    if (CanQueryProcessImagePath()) AddProcessesWithImage(fullPath, found);
    else AddProcessesWithModule(fullPath, found);
    return found;
}

BOOL IsProcessRunning(LPCWSTR fullPath) { return ProcessesRunning(fullPath).empty() ? FALSE : TRUE; }
