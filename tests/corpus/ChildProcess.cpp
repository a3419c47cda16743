#include "ChildProcess.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "ProcessWindows.h"

namespace {

constexpr int kStartAttempts = 3;
constexpr DWORD kStartRetryPauseMs = 1000;

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

// Says a start that is tried again on this process's error output (the test's log for
// the corpus itself; a worker's reaches the corpus with its transcript), and counts it
// where the test command keeps the run's retries (PALMORA_RETRY_LOG, a path of this
// machine, which Wine's drive Z: reaches), as tools/wine-test.sh does its own.
void SayStartRetry(const std::wstring& program, int attempt, DWORD error) {
    const std::string line = "corpus: retry " + std::to_string(attempt) + " of starting " + Utf8(program) +
                             ": Wine could not start it (error " + std::to_string(error) + ")\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    wchar_t log[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"PALMORA_RETRY_LOG", log, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const std::wstring path = log[0] == L'/' ? L"Z:" + std::wstring(log) : std::wstring(log);
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

CChildProcess::~CChildProcess() {
    if (m_info.hProcess) {
        if (!HasEnded()) Terminate();
        WaitForSingleObject(m_info.hProcess, 10000);
    }
    if (m_reader.joinable()) m_reader.join();
    if (m_info.hProcess) CloseHandle(m_info.hProcess);
    if (m_info.hThread) CloseHandle(m_info.hThread);
}

bool CChildProcess::Start(const std::wstring& program, const std::wstring& arguments,
                          const std::vector<std::wstring>& environment) {
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // The child's environment: ours with the extra pairs.
    std::wstring block;
    if (!environment.empty()) {
        LPWCH own = GetEnvironmentStringsW();
        for (LPWCH p = own; *p; p += wcslen(p) + 1) block.append(p, wcslen(p) + 1);
        FreeEnvironmentStringsW(own);
        for (const std::wstring& pair : environment) block.append(pair.c_str(), pair.size() + 1);
        block.push_back(L'\0');
    }
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // Wine now and then fails to start a process on a loaded machine (as the test
    // command's own start-up, tools/wine-test.sh, sees): a start is tried again before
    // it counts as failed, each retry said and counted.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
        if (attempt > 0) {
            SayStartRetry(program, attempt, GetLastError());
            Sleep(kStartRetryPauseMs);
        }
        started = CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, TRUE,
                                 environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                                 environment.empty() ? nullptr : &block[0], nullptr, &startup, &m_info);
    }
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        m_info = {};
        return false;
    }
    m_reader = std::thread([this, readEnd] { ReadLines(readEnd); });
    return true;
}

void CChildProcess::ReadLines(HANDLE readEnd) {
    std::string partial;
    char buffer[4096];
    DWORD read = 0;
    for (;;) {
        // The child's end is the output's end: a process it started may hold the pipe's
        // write end for ever (Wine hands the standard handles down to the desktop
        // process a first window starts), so waiting for the pipe to break could hang.
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;
        if (available == 0) {
            if (WaitForSingleObject(m_info.hProcess, 20) == WAIT_OBJECT_0) {
                if (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) continue;
                break;
            }
            continue;
        }
        if (!ReadFile(readEnd, buffer, available < sizeof(buffer) ? available : sizeof(buffer), &read, nullptr) ||
            read == 0)
            break;
        partial.append(buffer, read);
        for (size_t end; (end = partial.find('\n')) != std::string::npos;) {
            std::string line = partial.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            partial.erase(0, end + 1);
            std::lock_guard<std::mutex> lock(m_lock);
            m_lines.push_back(line);
            m_all.push_back(line);
            m_arrived.notify_all();
        }
    }
    CloseHandle(readEnd);
    std::lock_guard<std::mutex> lock(m_lock);
    if (!partial.empty()) {
        m_lines.push_back(partial);
        m_all.push_back(partial);
    }
    m_ended = true;
    m_arrived.notify_all();
}

bool CChildProcess::NextLine(std::string* line, DWORD timeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_lines.empty() || m_ended; });
    if (m_lines.empty()) return false;
    *line = m_lines.front();
    m_lines.pop_front();
    return true;
}

bool CChildProcess::OutputEnded() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ended && m_lines.empty();
}

std::string CChildProcess::Transcript(size_t lastLines) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::string text;
    for (size_t i = m_all.size() > lastLines ? m_all.size() - lastLines : 0; i < m_all.size(); ++i)
        text += "    " + m_all[i] + "\n";
    return text;
}

bool CChildProcess::HasEnded(DWORD waitMs) const {
    return m_info.hProcess && WaitForSingleObject(m_info.hProcess, waitMs) == WAIT_OBJECT_0;
}

DWORD CChildProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (m_info.hProcess) GetExitCodeProcess(m_info.hProcess, &code);
    return code;
}

void CChildProcess::Terminate() {
    if (m_info.hProcess) TerminateProcess(m_info.hProcess, 0xDEAD);
}

bool IsCrashExitCode(DWORD code) {
    // 0xC... errors (access violation, stack overflow, heap corruption, stack buffer
    // overrun) and 0x8... warnings that end a process (breakpoint, misalignment).
    return (code & 0xF0000000u) == 0xC0000000u || code == 0x80000003u || code == 0x80000002u;
}

namespace {

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> WindowsOfProcess(DWORD processId) {
    std::vector<HWND> windows;
    for (HWND topLevel : TopLevelWindowsOfProcess(processId)) {
        windows.push_back(topLevel);
        EnumChildWindows(topLevel, CollectChild, reinterpret_cast<LPARAM>(&windows));
    }
    for (HWND window : MessageOnlyWindowsOfProcess(processId)) windows.push_back(window);
    return windows;
}

bool ProcessAnswers(const std::vector<HWND>& windows, DWORD timeoutMs, HWND* silent) {
    // One window per thread: every thread that has windows must answer.
    std::vector<DWORD> asked;
    for (HWND window : windows) {
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        if (!thread || !IsWindow(window)) continue;
        bool seen = false;
        for (DWORD t : asked) seen = seen || t == thread;
        if (seen) continue;
        asked.push_back(thread);
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, timeoutMs, &result)) continue;
        if (!IsWindow(window)) continue;  // it went while we asked
        // A thread that is only slow (a machine busy with other work) answers the
        // second, longer question; a hung one answers neither.
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 4 * timeoutMs, &result)) continue;
        if (!IsWindow(window)) continue;
        if (silent) *silent = window;
        return false;
    }
    return true;
}

std::wstring CorpusFolder() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.rfind(L'\\') + 1);
}
