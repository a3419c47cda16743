// A program the corpus starts: its standard output read line by line on a thread of
// its own (so a line can be waited for with a time-out), its end and exit code, and
// its windows. Ended at destruction when it still runs.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CChildProcess {
public:
    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts program with the command line's arguments (the program's quoted path is
    // put first). environment: extra NAME=value pairs for the child.
    bool Start(const std::wstring& program, const std::wstring& arguments,
               const std::vector<std::wstring>& environment = {});

    // The next line of output; false when none came within timeoutMs or the output ended
    // (Ended() then tells which).
    bool NextLine(std::string* line, DWORD timeoutMs);
    bool OutputEnded();
    // Every line so far (kept after NextLine took them too), for failure messages.
    std::string Transcript(size_t lastLines = 20);

    bool HasEnded(DWORD waitMs = 0) const;
    DWORD ExitCode() const;
    void Terminate();
    DWORD ProcessId() const { return m_info.dwProcessId; }
    HANDLE Handle() const { return m_info.hProcess; }
    bool IsStarted() const { return m_info.hProcess != nullptr; }

private:
    void ReadLines(HANDLE readEnd);

    PROCESS_INFORMATION m_info = {};
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<std::string> m_lines;
    std::vector<std::string> m_all;
    bool m_ended = false;
};

// True for exit codes that are exceptions, not results: access violations, stack
// overflows, aborts and the like (the NTSTATUS error and warning ranges).
bool IsCrashExitCode(DWORD code);
// Every window of the process: top-level ones, their children, and message-only ones.
std::vector<HWND> WindowsOfProcess(DWORD processId);
// Whether every thread that owns one of the windows answers a WM_NULL within
// timeoutMs, or a second one within four times that (windows that went meanwhile do
// not count); *silent names one that answered neither.
bool ProcessAnswers(const std::vector<HWND>& windows, DWORD timeoutMs, HWND* silent = nullptr);
// The folder of the corpus program, with a trailing backslash.
std::wstring CorpusFolder();
