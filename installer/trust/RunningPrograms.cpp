#include "RunningPrograms.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "PathNames.h"
#include "ScopedHandle.h"
#include "TokenPrivileges.h"

namespace installtrust {

namespace {

// Windows Vista and later: the program file of a process any administrator may ask.
using QueryImageNameFn = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
constexpr DWORD kQueryLimitedInformation = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION

// The path in its long form, in upper case: a program started by a short name is the
// same program.
std::wstring Comparable(const std::wstring& path) { return Upper(LongForm(path)); }

// The program file of a process, as the system gives it; empty when it cannot be had.
std::wstring ProgramFileOf(DWORD processId, QueryImageNameFn queryImageName) {
    if (queryImageName) {
        const ScopedHandle process(OpenProcess(kQueryLimitedInformation, FALSE, processId));
        if (!process) return std::wstring();
        std::vector<wchar_t> path(32768);
        DWORD length = static_cast<DWORD>(path.size());
        if (!queryImageName(process.Get(), 0, path.data(), &length)) return std::wstring();
        return std::wstring(path.data(), length);
    }
    // Windows XP: the first module of the process is its program.
    const ScopedHandle modules(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    MODULEENTRY32W module = {sizeof module};
    if (!modules || !Module32FirstW(modules.Get(), &module)) return std::wstring();
    return module.szExePath;
}

}  // namespace

bool AnyProgramRuns(const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> programs;
    for (const std::wstring& path : paths) programs.push_back(Comparable(path));
    if (programs.empty()) return false;
    // The debug privilege opens every process, whatever its access list says.
    const ScopedPrivileges privileges{SE_DEBUG_NAME};
    const auto queryImageName = reinterpret_cast<QueryImageNameFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW")));
    const ScopedHandle processes(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {sizeof entry};
    if (!processes || !Process32FirstW(processes.Get(), &entry)) return false;
    do {
        const std::wstring programFile = ProgramFileOf(entry.th32ProcessID, queryImageName);
        if (programFile.empty()) continue;
        const std::wstring running = Comparable(programFile);
        for (const std::wstring& program : programs)
            if (running == program) return true;
    } while (Process32NextW(processes.Get(), &entry));
    return false;
}

}  // namespace installtrust
