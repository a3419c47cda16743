// The stand-ins of the programs the firmware updater closes and starts again
// (fw_stub_program, see FwStubProgram.cpp), for tests: copies under the product's
// names, started with a log of their own, and what they wrote.
#pragma once

#include <windows.h>

#include <string>

#include "MessagePump.h"
#include "TempFolder.h"
#include "classlib/String.h"

class CFwStubPrograms {
public:
    // The copies' log; the programs the updater starts inherit it from this process.
    explicit CFwStubPrograms(const CString& logPath) : m_log(logPath) {
        SetEnvironmentVariableW(L"FW_STUB_LOG", m_log);
    }
    ~CFwStubPrograms() {
        for (HANDLE process : m_started) {
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
        SetEnvironmentVariableW(L"FW_STUB_LOG", nullptr);
    }
    CFwStubPrograms(const CFwStubPrograms&) = delete;
    CFwStubPrograms& operator=(const CFwStubPrograms&) = delete;

    // Copies the stand-in into folder under name.
    static bool Install(const CString& folder, LPCWSTR name) {
        CreateDirectoryW(folder, nullptr);
        return CopyFileW(TestProgramFolder() + L"\\fw_stub_program.exe", folder + L"\\" + name, FALSE) != FALSE;
    }

    // Starts the copy and waits until its window stands. Null when it did not start.
    HANDLE Start(const CString& folder, LPCWSTR name) {
        const CString path = folder + L"\\" + name;
        CString command = L"\"" + path + L"\"";
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION started = {};
        if (!CreateProcessW(path, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &started))
            return nullptr;
        CloseHandle(started.hThread);
        m_started.push_back(started.hProcess);
        const std::string ready = std::string(CStringA(name).GetString()) + ": ready";
        if (!WaitForLine(ready, 30000)) return nullptr;
        return started.hProcess;
    }

    std::string Log() const {
        const std::vector<BYTE> bytes = CTempFolder::ReadBytes(m_log);
        return std::string(bytes.begin(), bytes.end());
    }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    // How often the line (whole) is in the log.
    size_t Count(const std::string& line) const {
        const std::string log = "\n" + Log();
        size_t n = 0;
        for (size_t at = log.find("\n" + line + "\n"); at != std::string::npos; at = log.find("\n" + line + "\n", at + 1))
            ++n;
        return n;
    }
    // Lets this thread's messages through until the line is in the log.
    bool WaitForLine(const std::string& line, DWORD timeoutMs) const {
        return PumpUntil([&] { return Has(line); }, timeoutMs);
    }

private:
    CString m_log;
    std::vector<HANDLE> m_started;
};
