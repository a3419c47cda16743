#include "ProcessTermination.h"

#include "AppPaths.h"
#include "taskmgr/ProcessImagePath.h"
#include "taskmgr/TaskManager.h"

namespace {

bool SameTextIgnoringCase(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

// Guards the gap between the process list and the open: an id that was freed and
// given to another program in between must not be ended.
bool StillRunsImage(HANDLE process, const CString& path) {
    if (!CanQueryProcessImagePath()) return true;  // before Windows Vista there is no way to tell
    CString image;
    return GetProcessHandleImagePath(process, image) && SameTextIgnoringCase(image, path);
}

}  // namespace

DWORD FindProcessByModulePath(const CString& path) {
    CTaskManager tasks;
    tasks.Refresh();
    for (int p = 0; p < tasks.GetProcessCount(); ++p) {
        const CExeModuleInstance* process = tasks.GetProcessByIndex(p);
        for (int m = 0; m < process->GetModuleCount(); ++m) {
            const CModuleInstance* module = process->GetModuleByIndex(m);
            if (SameTextIgnoringCase(module->GetBaseName(), process->GetBaseName()) &&
                SameTextIgnoringCase(module->GetFullPath(), path))
                return process->GetProcessId();
        }
    }
    return 0;
}

TerminateResult TerminateProcessByPath(const CString& path) {
    const DWORD processId = FindProcessByModulePath(path);
    if (processId == 0) return kProcessNotFound;
    const DWORD access = PROCESS_TERMINATE | (CanQueryProcessImagePath() ? PROCESS_QUERY_LIMITED_INFORMATION : 0);
    HANDLE process = OpenProcess(access, FALSE, processId);
    if (!process) return kProcessNotEnded;
    if (!StillRunsImage(process, path)) {
        CloseHandle(process);
        return kProcessNotEnded;
    }
    const BOOL ended = TerminateProcess(process, 0xFFFFFFFF);
    const DWORD error = GetLastError();
    CloseHandle(process);
    SetLastError(error);
    return ended ? kProcessEnded : kProcessNotEnded;
}

void EndRegisteredPrograms(const RegisteredPrograms* registrations, size_t count) {
    for (size_t r = 0; r < count; ++r) {
        // A folder registered with a trailing backslash names the same files.
        CString folder = RegisteredFolder(registrations[r].appPathsName);
        folder.TrimRight(L'\\');
        if (folder.IsEmpty()) continue;
        for (LPCWSTR file : registrations[r].files)
            if (file) TerminateProcessByPath(folder + L"\\" + file);
    }
}
