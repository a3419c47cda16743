// What Windows shows a running program, read from outside it by tests and tools: the
// Windows version it is told and the modules it has loaded.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

// The full paths of the modules the process has loaded, the program first; empty when
// it cannot be read (the process ended, or is not yet started).
inline std::vector<std::wstring> LoadedModulesOfProcess(DWORD processId) {
    std::vector<std::wstring> modules;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return modules;
    MODULEENTRY32W module = {};
    module.dwSize = sizeof(module);
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module))
        modules.push_back(module.szExePath);
    CloseHandle(snapshot);
    return modules;
}

// The path of the process's module of that file name ("Palmora_Varu.dll"), empty when
// it has none loaded.
inline std::wstring LoadedModulePath(DWORD processId, const wchar_t* fileName) {
    for (const std::wstring& path : LoadedModulesOfProcess(processId)) {
        const size_t slash = path.find_last_of(L"\\/");
        if (_wcsicmp(path.c_str() + (slash == std::wstring::npos ? 0 : slash + 1), fileName) == 0) return path;
    }
    return std::wstring();
}

// The Windows version the process is told (GetVersion as the program itself calls it:
// Windows answers by the program's manifest), as major * 100 + minor (1000 for 10.0,
// 601 for 6.1); 0 when it cannot be asked. The process must have started (a window of
// its own shows that).
inline unsigned WindowsVersionSeenBy(DWORD processId) {
    // The same function at the same offset in the same module of the other process.
    const auto local = reinterpret_cast<const BYTE*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetVersion"));
    HMODULE localModule = nullptr;
    wchar_t modulePath[MAX_PATH] = {};
    if (!local ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(local), &localModule) ||
        !GetModuleFileNameW(localModule, modulePath, MAX_PATH))
        return 0;
    const wchar_t* slash = wcsrchr(modulePath, L'\\');
    const BYTE* remoteBase = nullptr;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    MODULEENTRY32W module = {};
    module.dwSize = sizeof(module);
    for (BOOL more = Module32FirstW(snapshot, &module); more && !remoteBase; more = Module32NextW(snapshot, &module))
        if (_wcsicmp(module.szModule, slash ? slash + 1 : modulePath) == 0) remoteBase = module.modBaseAddr;
    CloseHandle(snapshot);
    if (!remoteBase) return 0;

    const HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                           PROCESS_VM_READ | PROCESS_VM_WRITE,
                                       FALSE, processId);
    if (!process) return 0;
    const auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        const_cast<BYTE*>(remoteBase + (local - reinterpret_cast<const BYTE*>(localModule))));
    const HANDLE thread = CreateRemoteThread(process, nullptr, 0, start, nullptr, 0, nullptr);
    DWORD version = 0;
    if (thread) {
        if (WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0 || !GetExitCodeThread(thread, &version)) version = 0;
        CloseHandle(thread);
    }
    CloseHandle(process);
    return version ? (version & 0xFF) * 100 + ((version >> 8) & 0xFF) : 0;
}
