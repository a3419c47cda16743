// CTaskManager: a snapshot of the running processes and the modules loaded in each.
//
//     CTaskManager tasks;
//     tasks.Refresh();
//     for (int i = 0; i < tasks.GetProcessCount(); ++i) {
//         CExeModuleInstance* process = tasks.GetProcessByIndex(i);
//         ... process->GetBaseName(), process->GetProcessId(), process->GetModuleByIndex(0) ...
//     }
//
// The lists are snapshots: they do not follow processes that start or end later.
#pragma once

#include "taskmgr/ModuleInstance.h"
#include "taskmgr/ToolhelpHandler.h"

class CTaskManager {
public:
    // Binds nothing yet; the enumerator exists only when the system has Toolhelp.
    CTaskManager();
    virtual ~CTaskManager();
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;

    // Empties the process list and takes a fresh snapshot. FALSE when there is no
    // enumerator (the list stays empty).
    BOOL Refresh();

    // The enumerator, null without Toolhelp; its PopulateProcesses appends to the
    // process list, so callers that use it directly empty the list first.
    CLibHandler* GetHandler() const { return m_pHandler.get(); }
    CRunningProcesses* GetProcesses() const { return m_pProcesses.get(); }

    int GetProcessCount() const { return m_pProcesses->GetCount(); }
    // Null outside the list.
    CExeModuleInstance* GetProcessByIndex(int index) const { return m_pProcesses->GetProcess(index); }

private:
    std::unique_ptr<CRunningProcesses> m_pProcesses;
    std::unique_ptr<CLibHandler> m_pHandler;
};
