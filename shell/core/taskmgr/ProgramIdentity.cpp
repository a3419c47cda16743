#include "taskmgr/ProgramIdentity.h"

#include <tlhelp32.h>

#include "taskmgr/ProcessImagePath.h"

namespace {

CString LongPath(CString path) {
    path.Trim();
    path.Trim(L'"');
    WCHAR buffer[MAX_PATH] = {};
    const DWORD length = GetLongPathNameW(path, buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? CString(buffer) : path;
}

// Systems without the image-path query (Windows XP): the first module of that one
// process, as the system lists it.
CString FirstModuleOfProcess(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return CString();
    MODULEENTRY32W module = {};
    module.dwSize = sizeof(module);
    const CString path = Module32FirstW(snapshot, &module) ? CString(module.szExePath) : CString();
    CloseHandle(snapshot);
    return path;
}

// The program file of a process, empty when the system cannot tell. Never a walk of
// every process's modules: the check runs on the interface thread at every message
// that names a window, and such a walk would stall it for each.
CString ProgramOfProcess(DWORD processId) {
    CString path;
    if (GetProcessImagePath(processId, path)) return path;
    // A process that refuses even the limited query is not known.
    return CanQueryProcessImagePath() ? CString() : FirstModuleOfProcess(processId);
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
