#include "files/RunningProgram.h"

#include "taskmgr/TaskManager.h"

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

BOOL IsProcessRunning(LPCWSTR fullPath) {
    if (!fullPath || !*fullPath) return FALSE;
    CTaskManager tasks;
    if (!tasks.Refresh()) return FALSE;
    for (int i = 0; i < tasks.GetProcessCount(); ++i)
        if (ProcessRunsProgram(*tasks.GetProcessByIndex(i), fullPath)) return TRUE;
    return FALSE;
}
