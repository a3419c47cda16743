// The enumerators behind the task manager. CToolhelpHandler lists processes and
// their modules with the Toolhelp snapshot functions, bound by name at every
// refresh so the program still starts on systems without them.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include "taskmgr/ModuleInstance.h"

class CLibHandler {
public:
    // processes: the task manager's list, not owned.
    explicit CLibHandler(CRunningProcesses* processes) : m_pProcesses(processes) {}
    virtual ~CLibHandler() = default;
    CLibHandler(const CLibHandler&) = delete;
    CLibHandler& operator=(const CLibHandler&) = delete;

    // Appends the process's modules to its module list.
    virtual void PopulateModules(CExeModuleInstance* process) = 0;
    // Appends one entry per running process (the list is not emptied first). FALSE
    // only when the enumerator is missing.
    virtual BOOL PopulateProcesses() = 0;

protected:
    CRunningProcesses* m_pProcesses;
};

class CToolhelpHandler : public CLibHandler {
public:
    using CLibHandler::CLibHandler;

    void PopulateModules(CExeModuleInstance* process) override;
    BOOL PopulateProcesses() override;

private:
    BOOL BindEntryPoints();

    using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
    using ProcessWalkFn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32W*);
    using ModuleWalkFn = BOOL(WINAPI*)(HANDLE, MODULEENTRY32W*);
    CreateSnapshotFn m_pfnCreateSnapshot = nullptr;
    ProcessWalkFn m_pfnProcessFirst = nullptr;
    ProcessWalkFn m_pfnProcessNext = nullptr;
    ModuleWalkFn m_pfnModuleFirst = nullptr;
    ModuleWalkFn m_pfnModuleNext = nullptr;
};
