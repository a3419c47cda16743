// A Tapdeck.exe started from a test or the main job, with its trace lines read
// from a pipe, and the manager's window it reports to.
#pragma once

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessWindows.h"
#include "TouchEvidenceSources.h"

// How long a test waits for a step of the program (a trace line, a library call, an
// answer, its end once asked) before it gives up: far beyond the step's own time. Steps
// that take milliseconds on a quiet machine took seconds on a loaded one; a passing test
// never waits this long.
inline constexpr DWORD kProgramStepMs = 30000;

class CTapdeckProcess : public ITracedProgram {
public:
    CTapdeckProcess() = default;
    ~CTapdeckProcess() {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 3);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        // Wine's desktop process, started along with the first window, may inherit the
        // program's output and hold the pipe open for the rest of the session: once the
        // program has ended and had time to be read out, the reader is told to stop.
        if (m_reader.joinable()) {
            WaitForSingleObject(m_pipeEnded, kPipeDrainMs);
            SetEvent(m_stopReading);
            m_reader.join();
        }
        CloseHandle(m_pipeEnded);
        CloseHandle(m_stopReading);
    }
    CTapdeckProcess(const CTapdeckProcess&) = delete;
    CTapdeckProcess& operator=(const CTapdeckProcess&) = delete;

    // Starts the program beside this one with the arguments; echo: each trace line
    // is also printed to this process's output as it arrives (always when the
    // environment has PALMORA_ECHO_PROGRAM_TRACE: the touch interface's benchmark
    // reads the programs' traces from the tests' output).
    bool Start(const std::wstring& arguments, bool echo = false) { return Start(L"Tapdeck.exe", arguments, echo); }
    // The same for a program at a path relative to this one's folder.
    bool Start(const std::wstring& program, const std::wstring& arguments, bool echo) {
        m_echo = echo || GetEnvironmentVariableW(L"PALMORA_ECHO_PROGRAM_TRACE", nullptr, 0) > 0;
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (!CreateTracePipe(readEnd, writeEnd)) return false;
        const std::wstring path = BesideThisProgram(program.c_str());
        std::wstring command = L"\"" + path + L"\" " + arguments;
        // As the manager starts it: in its own folder, where its pictures lie.
        const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
        STARTUPINFOW startup = {sizeof(startup)};
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        const bool started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                            &startup, &m_process) != 0;
        CloseHandle(writeEnd);
        if (!started) {
            CloseHandle(readEnd);
            return false;
        }
        m_reader = std::thread([this, readEnd] { ReadLines(readEnd); });
        return true;
    }

    // Exit code, or -1 when it did not end in time. Its last lines are read by then:
    // the process ends before the reader has taken what it wrote last, and the pipe
    // ends once no process holds it (a program it started and that inherited the
    // pipe may hold it longer, hence the bound).
    int WaitForExit(DWORD timeoutMs) const {
        DWORD code = 0;
        if (WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
        WaitForSingleObject(m_pipeEnded, kPipeDrainMs);
        GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<int>(code);
    }
    bool HasEnded() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }
    DWORD ProcessId() const { return m_process.dwProcessId; }
    // An exit code as a test's message gives it: an exception's also in hex.
    static std::string ExitCodeText(DWORD code) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "0x%08lX", static_cast<unsigned long>(code));
        return std::to_string(code) + (code >= 0x80000000u ? std::string(" (") + hex + ", an exception)" : "");
    }
    // Why nothing more can be asked of the program now: it ended (its exit code), or
    // its main window did not answer a message within kAnswersNowMs; empty while it
    // runs and answers.
    std::string WhyNotAnswering() override {
        if (HasEnded()) return EndedText();
        const HWND window = MainWindow();
        DWORD_PTR result = 0;
        if (window && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, kAnswersNowMs, &result)) return "";
        if (HasEnded()) return EndedText();
        return window ? "its main thread did not answer a message within " + std::to_string(kAnswersNowMs / 1000) +
                            " s: it hangs"
                      : "it runs without its main window";
    }

    // The program's main window, titled "Tapdeck"; null when it has none (yet).
    HWND MainWindow() const {
        for (HWND window : FindAllWindows(nullptr, nullptr, L"Tapdeck")) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == m_process.dwProcessId) return window;
        }
        return nullptr;
    }

    // Waits until a trace line contains text; false when the time ran out.
    bool WaitForLine(const std::string& text, DWORD timeoutMs) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(20)) {
            if (HasLine(text)) return true;
        }
        return HasLine(text);
    }
    bool HasLine(const std::string& text) {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const std::string& line : m_lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Waits until a trace line from index mark on contains text; false when the time ran out.
    bool WaitForLineAfter(size_t mark, const std::string& text, DWORD timeoutMs) override {
        return WaitForLineAfter(mark, text, timeoutMs, 20);
    }
    // The same, looking every pollMs.
    bool WaitForLineAfter(size_t mark, const std::string& text, DWORD timeoutMs, DWORD pollMs) {
        for (const DWORD start = GetTickCount();; Sleep(pollMs)) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                for (size_t i = mark; i < m_lines.size(); ++i) {
                    if (m_lines[i].find(text) != std::string::npos) return true;
                }
            }
            if (GetTickCount() - start >= timeoutMs) return false;
        }
    }
    std::vector<std::string> Lines() override {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    // The trace lines from index mark on.
    std::vector<std::string> LinesFrom(size_t mark) {
        std::lock_guard<std::mutex> lock(m_lock);
        return mark < m_lines.size() ? std::vector<std::string>(m_lines.begin() + static_cast<long>(mark), m_lines.end())
                                     : std::vector<std::string>();
    }
    size_t LineCount() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines.size();
    }

    static std::wstring BesideThisProgram(const wchar_t* fileName) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder(path);
        return folder.substr(0, folder.find_last_of(L'\\') + 1) + fileName;
    }

private:
    // A running program answers a message at once; one held up by a loaded machine
    // answers within a fraction of this.
    static constexpr UINT kAnswersNowMs = 5000;

    std::string EndedText() const {
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return "it ended, exit code " + ExitCodeText(code);
    }

    // A pipe whose read end is read overlapped, so that the reader can stop while some
    // other process still holds the write end; the write end is inherited by the program.
    static bool CreateTracePipe(HANDLE& readEnd, HANDLE& writeEnd) {
        static LONG counter = 0;
        const std::wstring name = L"\\\\.\\pipe\\tapdeck-trace-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(InterlockedIncrement(&counter));
        readEnd = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 64 * 1024, 0, nullptr);
        if (readEnd == INVALID_HANDLE_VALUE) return false;
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        writeEnd = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
        if (writeEnd == INVALID_HANDLE_VALUE) {
            CloseHandle(readEnd);
            return false;
        }
        return true;
    }

    // One piece of the pipe into buffer; false once the pipe ended or the reader was told to stop.
    bool ReadPiece(HANDLE pipe, char* buffer, DWORD size, DWORD& read) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        bool got = ReadFile(pipe, buffer, size, &read, &overlapped) != 0;
        if (!got && GetLastError() == ERROR_IO_PENDING) {
            const HANDLE events[] = {overlapped.hEvent, m_stopReading};
            if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) CancelIoEx(pipe, &overlapped);
            got = GetOverlappedResult(pipe, &overlapped, &read, TRUE) != 0;
        }
        CloseHandle(overlapped.hEvent);
        return got && read > 0;
    }

    void ReadLines(HANDLE pipe) {
        std::string pending;
        char buffer[512];
        DWORD read = 0;
        while (ReadPiece(pipe, buffer, sizeof(buffer), read)) {
            pending.append(buffer, read);
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                const std::string line = pending.substr(0, end);
                if (m_echo) {
                    std::printf("%s\n", line.c_str());
                    std::fflush(stdout);
                }
                std::lock_guard<std::mutex> lock(m_lock);
                m_lines.push_back(line);
            }
        }
        CloseHandle(pipe);
        SetEvent(m_pipeEnded);
    }

    static constexpr DWORD kPipeDrainMs = 5000;
    PROCESS_INFORMATION m_process = {};
    std::thread m_reader;
    std::mutex m_lock;
    std::vector<std::string> m_lines;
    bool m_echo = false;
    HANDLE m_pipeEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_stopReading = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};
