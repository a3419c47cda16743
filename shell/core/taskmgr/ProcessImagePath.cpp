/*
 * Gets the image path of a process through QueryFullProcessImageNameW, looked up at run time so
 * that the program still loads where KERNEL32 lacks it. Whether a process is given by id or by
 * handle, the request ends in QueryImagePath, and the caller's path is written only on success.
 */
#include "taskmgr/ProcessImagePath.h"

namespace {

QueryFullProcessImageNameFn LookUpEntryPoint() {
    HMODULE kernel = GetModuleHandleW(L"KERNEL32.DLL");
    return kernel ? reinterpret_cast<QueryFullProcessImageNameFn>(GetProcAddress(kernel, "QueryFullProcessImageNameW"))
                  : nullptr;
}

// Looked up once, on first use, safely from any thread.
QueryFullProcessImageNameFn SharedEntryPoint() {
    static const QueryFullProcessImageNameFn entryPoint = LookUpEntryPoint();
    return entryPoint;
}

BOOL QueryImagePath(QueryFullProcessImageNameFn query, HANDLE process, LPWSTR outPath) {
    wchar_t path[MAX_PATH] = {};
    // Counted in characters, terminator included; a longer path makes the query fail rather than
    // come back cut.
    DWORD length = MAX_PATH;
    if (!query(process, 0, path, &length)) return FALSE;
    lstrcpynW(outPath, path, MAX_PATH);
    return TRUE;
}

}  // namespace

BOOL GetProcessImagePath(LPWSTR outPath, QueryFullProcessImageNameFn* cache, DWORD processId) {
    if (!outPath || !cache) return FALSE;
    // A failed lookup leaves the cache null, so the next call tries again.
    if (!*cache) *cache = LookUpEntryPoint();
    if (!*cache) return FALSE;
    // The least right that gives the image path: an elevated or protected process grants
    // it where it refuses reading its memory.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return FALSE;
    const BOOL ok = QueryImagePath(*cache, process, outPath);
    CloseHandle(process);
    return ok;
}

BOOL GetProcessImagePath(DWORD processId, CString& outPath) {
    // A local copy, because the other overload may write to its cache and the shared pointer is
    // const.
    QueryFullProcessImageNameFn cache = SharedEntryPoint();
    wchar_t path[MAX_PATH] = {};
    if (!GetProcessImagePath(path, &cache, processId)) return FALSE;
    outPath = path;
    return TRUE;
}

BOOL GetProcessHandleImagePath(HANDLE process, CString& outPath) {
    const QueryFullProcessImageNameFn query = SharedEntryPoint();
    wchar_t path[MAX_PATH] = {};
    // The handle stays the caller's and is not closed here.
    if (!query || !process || !QueryImagePath(query, process, path)) return FALSE;
    outPath = path;
    return TRUE;
}

BOOL CanQueryProcessImagePath() { return SharedEntryPoint() != nullptr; }
