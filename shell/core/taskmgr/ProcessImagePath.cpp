#include "taskmgr/ProcessImagePath.h"

namespace {

QueryFullProcessImageNameFn LookUpEntryPoint() {
    HMODULE kernel = GetModuleHandleW(L"KERNEL32.DLL");
    return kernel ? reinterpret_cast<QueryFullProcessImageNameFn>(GetProcAddress(kernel, "QueryFullProcessImageNameW"))
                  : nullptr;
}

}  // namespace

BOOL GetProcessImagePath(LPWSTR outPath, QueryFullProcessImageNameFn* cache, DWORD processId) {
    if (!outPath || !cache) return FALSE;
    if (!*cache) *cache = LookUpEntryPoint();
    if (!*cache) return FALSE;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process) return FALSE;
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    const BOOL ok = (*cache)(process, 0, path, &length);
    CloseHandle(process);
    if (!ok) return FALSE;
    lstrcpynW(outPath, path, MAX_PATH);
    return TRUE;
}

BOOL GetProcessImagePath(DWORD processId, CString& outPath) {
    // Looked up once, on first use, safely from any thread.
    static const QueryFullProcessImageNameFn entryPoint = LookUpEntryPoint();
    QueryFullProcessImageNameFn cache = entryPoint;
    wchar_t path[MAX_PATH] = {};
    if (!GetProcessImagePath(path, &cache, processId)) return FALSE;
    outPath = path;
    return TRUE;
}
