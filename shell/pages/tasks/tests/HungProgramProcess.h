// A program of its own whose window stops answering (tasks_hungprogram.exe, beside the
// test program), for the cases that close or move its task; ended with the object.
#pragma once

#include <windows.h>

#include <string>

// The constructor returns once the started program has reported its window or the wait has failed,
// so tests check window first; the process handle is kept for Ended and for the destructor.
class CHungProgram {
public:
    explicit CHungProgram(LPCWSTR title) {
        const std::wstring event = L"PagesHungProgram" + std::to_wstring(GetCurrentProcessId());
        // Made before the process starts, because the program only opens the event by name and
        // would otherwise find nothing to set.
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
        WCHAR exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring program(exe);
        program = program.substr(0, program.rfind(L'\\') + 1) + L"tasks_hungprogram.exe";
        std::wstring command = L"\"" + program + L"\" \"" + title + L"\" " + event + L" " +
                               std::to_wstring(GetCurrentProcessId());
        STARTUPINFOW startup = {sizeof(startup)};
        // CreateProcessW may write into the command line, hence the string's own buffer; window
        // stays null when the start fails or 20 seconds pass unsignalled.
        if (CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info) &&
            WaitForSingleObject(ready, 20000) == WAIT_OBJECT_0)
            window = FindWindowW(L"STATIC", title);
        CloseHandle(ready);
    }
    ~CHungProgram() {
        if (!m_info.hProcess) return;
        // Ended by force, since its window handles no WM_CLOSE.
        TerminateProcess(m_info.hProcess, 0);
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
    }
    CHungProgram(const CHungProgram&) = delete;
    CHungProgram& operator=(const CHungProgram&) = delete;

    bool Ended(DWORD waitMs) const { return WaitForSingleObject(m_info.hProcess, waitMs) == WAIT_OBJECT_0; }
    DWORD ProcessId() const { return m_info.dwProcessId; }
    HWND window = nullptr;

private:
    PROCESS_INFORMATION m_info = {};
};
