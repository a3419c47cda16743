#include "taskmgr/ProgramIdentity.h"

#include "taskmgr/ProcessImagePath.h"
#include "taskmgr/TaskManager.h"

namespace {

CString LongPath(CString path) {
    path.Trim();
    path.Trim(L'"');
    WCHAR buffer[MAX_PATH] = {};
    const DWORD length = GetLongPathNameW(path, buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? CString(buffer) : path;
}

// The program file of a process: its image path, or on systems that cannot give one
// the path of its first module.
CString ProgramOfProcess(DWORD processId) {
    CString path;
    if (GetProcessImagePath(processId, path)) return path;
    CTaskManager tasks;
    tasks.Refresh();
    for (int i = 0; i < tasks.GetProcessCount(); ++i) {
        CExeModuleInstance* process = tasks.GetProcessByIndex(i);
        if (!process || process->GetProcessId() != processId) continue;
        CModuleInstance* module = process->GetModuleCount() > 0 ? process->GetModuleByIndex(0) : nullptr;
        return module ? module->GetFullPath() : CString();
    }
    return CString();
}

}  // namespace

CProgramIdentity::CProgramIdentity(std::vector<CString> programs) : m_programs(std::move(programs)) {
    // In their long form once, rather than at every message.
    for (CString& program : m_programs) program = LongPath(program);
}

bool CProgramIdentity::Owns(HWND window) const {
    DWORD processId = 0;
    if (m_programs.empty() || !window || !IsWindow(window) || !GetWindowThreadProcessId(window, &processId)) return false;
    const CString program = LongPath(ProgramOfProcess(processId));
    if (program.IsEmpty()) return false;
    for (const CString& accepted : m_programs)
        if (program.CompareNoCase(accepted) == 0) return true;
    return false;
}
