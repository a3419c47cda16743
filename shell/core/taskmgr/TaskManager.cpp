#include "taskmgr/TaskManager.h"

CTaskManager::CTaskManager() : m_pProcesses(new CRunningProcesses) {
    HMODULE kernel = GetModuleHandleW(L"KERNEL32.DLL");
    if (kernel && GetProcAddress(kernel, "CreateToolhelp32Snapshot"))
        m_pHandler.reset(new CToolhelpHandler(m_pProcesses.get()));
}

// The handler goes first: it points at the process list.
CTaskManager::~CTaskManager() { m_pHandler.reset(); }

BOOL CTaskManager::Refresh() {
    m_pProcesses->DeleteAll();
    return m_pHandler ? m_pHandler->PopulateProcesses() : FALSE;
}
