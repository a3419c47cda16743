// A program a test or tool started: ended (and waited for) at destruction when it
// still runs.
#pragma once

#include <windows.h>

#include <string>

#include "classlib/String.h"

class CChildProcess {
public:
    CChildProcess() = default;
    ~CChildProcess() {
        if (!m_info.hProcess) return;
        if (IsRunning()) TerminateProcess(m_info.hProcess, 1);
        WaitForSingleObject(m_info.hProcess, 5000);
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
    }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // The command line as a start-up entry holds it (program, when given, names the
    // file to run); the child shares this console. creationFlags as CreateProcess
    // takes them (CREATE_SUSPENDED: a process that runs the program and does nothing).
    bool Start(std::wstring commandLine, LPCWSTR program = nullptr, DWORD creationFlags = 0) {
        STARTUPINFOW startup = {sizeof(startup)};
        return CreateProcessW(program, &commandLine[0], nullptr, nullptr, FALSE, creationFlags, nullptr, nullptr,
                              &startup, &m_info) != FALSE;
    }
    // The program with its path quoted, then the arguments.
    bool StartProgram(const CString& path, LPCWSTR arguments = L"", DWORD creationFlags = 0) {
        return Start(L"\"" + std::wstring(path.GetString()) + L"\" " + arguments, path, creationFlags);
    }

    bool IsRunning() const { return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT; }
    // True at once for a program never started.
    bool WaitForEnd(DWORD timeoutMs) const {
        return !m_info.hProcess || WaitForSingleObject(m_info.hProcess, timeoutMs) == WAIT_OBJECT_0;
    }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(m_info.hProcess, &code);
        return code;
    }
    DWORD Id() const { return m_info.dwProcessId; }

private:
    PROCESS_INFORMATION m_info = {};
};
