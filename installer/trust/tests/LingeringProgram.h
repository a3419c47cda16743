// Starts the lingering test program (LingeringProgram.cpp, beside the test programs)
// from a copy at a path where a program a test looks for would lie.
#pragma once

#include <windows.h>

#include <string>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace installtrust {

// False when the copy could not be made or the program did not report that it runs.
inline bool StartLingeringProgramAt(const std::wstring& path, CChildProcess* process) {
    const std::wstring program = std::wstring(TestProgramFolder().GetString()) + L"\\install_trust_lingerer.exe";
    if (!CopyFileW(program.c_str(), path.c_str(), FALSE)) return false;
    static LONG started = 0;
    const std::wstring running = L"Local\\InstallTrustLingerer" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                 std::to_wstring(InterlockedIncrement(&started));
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, running.c_str());
    constexpr DWORD kStartLimitMs = 60000;
    const std::wstring arguments = running + L" " + std::to_wstring(GetCurrentProcessId());
    const bool runs = ready && process->StartProgram(path.c_str(), arguments.c_str()) &&
                      WaitForSingleObject(ready, kStartLimitMs) == WAIT_OBJECT_0;
    if (ready) CloseHandle(ready);
    return runs;
}

}  // namespace installtrust
