#include "TraceOutput.h"

#include <cstdio>
#include <new>

namespace {

// How long the module's end waits for queued lines to go out: a writer stuck on an
// output nobody takes (or killed inside its write by the process's end) is given up.
const DWORD kEndFlushMs = 500;

void WriteOut(const char* text, size_t length) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE || length == 0) return;
    DWORD written = 0;
    // One write per line: lines of several threads (and modules) never mix.
    ::WriteFile(out, text, static_cast<DWORD>(length), &written, nullptr);
}

size_t FormatLine(char (&line)[CTraceLineQueue::kLineBytes], const char* who, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t length = FormatTraceLine(line, who, format, args);
    va_end(args);
    return length;
}

alignas(CTraceOutput) unsigned char g_outputStorage[sizeof(CTraceOutput)];

// Made with the module, before any thread of its own can trace; writes at the
// module's end what is still queued, if the output takes it soon.
struct CFlushAtEnd {
    CFlushAtEnd() { CTraceOutput::Module(); }
    ~CFlushAtEnd() { CTraceOutput::Module().Flush(kEndFlushMs); }
} g_flushAtEnd;

}  // namespace

size_t FormatTraceLine(char (&line)[CTraceLineQueue::kLineBytes], const char* who, const char* format, va_list args) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const int size = static_cast<int>(sizeof(line));
    int length = std::snprintf(line, sizeof(line), "%s: %02u:%02u:%02u.%03u ", who, now.wHour, now.wMinute,
                               now.wSecond, now.wMilliseconds);
    if (length < 0 || length >= size - 1) return 0;
    const int room = size - length - 1;  // one byte kept for the line's end
    const int more = std::vsnprintf(line + length, static_cast<size_t>(room) + 1, format, args);
    if (more > 0) length += more < room ? more : room;
    line[length++] = '\n';
    return static_cast<size_t>(length);
}

CTraceOutput& CTraceOutput::Module() {
    static CTraceOutput* const output = new (g_outputStorage) CTraceOutput;
    return *output;
}

CTraceOutput::CTraceOutput() : m_wake(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    ::InitializeCriticalSection(&m_writeLock);
    ::InitializeCriticalSection(&m_usersLock);
}

bool CTraceOutput::Queue(const char* who, const char* text, size_t length) {
    m_queuedBy = who;
    const bool queued = m_queue.Push(text, length);
    if (queued) ++m_queued;
    // Also for a line left out: the writer tells the count once the output takes lines.
    if (m_wake) ::SetEvent(m_wake);
    return queued;
}

void CTraceOutput::Write(const char* text, size_t length) {
    ::EnterCriticalSection(&m_writeLock);
    WriteQueued();
    WriteOut(text, length);
    ::LeaveCriticalSection(&m_writeLock);
}

// The lock is only tried: a writer killed inside its write by the process's end never
// lets it go.
bool CTraceOutput::Flush(DWORD waitMs) {
    for (const DWORD start = ::GetTickCount();; ::Sleep(1)) {
        if (AllWritten() && m_queue.LeftOut() == 0) return true;
        if (::TryEnterCriticalSection(&m_writeLock)) {
            WriteQueued();
            ::LeaveCriticalSection(&m_writeLock);
            return true;
        }
        if (::GetTickCount() - start >= waitMs) return false;
    }
}

void CTraceOutput::WriteQueued() {
    while (m_queue.Pop(m_taken)) {
        TellLeftOut(m_taken.leftOutBefore);
        WriteOut(m_taken.text, m_taken.length);
        ++m_written;
    }
    TellLeftOut(m_queue.TakeLeftOut());
}

void CTraceOutput::TellLeftOut(uint32_t count) {
    if (count == 0) return;
    char line[CTraceLineQueue::kLineBytes];
    WriteOut(line, FormatLine(line, m_queuedBy, "left out %u trace lines: the output took none for a while",
                              static_cast<unsigned>(count)));
}

void CTraceOutput::AddUser() {
    ::EnterCriticalSection(&m_usersLock);
    ++m_users;
    if (!m_writerRuns) m_writerRuns = StartWriter();
    ::LeaveCriticalSection(&m_usersLock);
}

void CTraceOutput::RemoveUser() {
    ::EnterCriticalSection(&m_usersLock);
    --m_users;
    ::LeaveCriticalSection(&m_usersLock);
    if (m_wake) ::SetEvent(m_wake);
}

// The thread keeps this module loaded until it ends: the module may be freed while
// it still writes.
bool CTraceOutput::StartWriter() {
    HMODULE module = nullptr;
    if (!m_wake || !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                         reinterpret_cast<LPCWSTR>(&CTraceOutput::WriterMain), &module))
        return false;
    const HANDLE thread = ::CreateThread(nullptr, 0, &CTraceOutput::WriterMain, this, 0, nullptr);
    if (!thread) {
        ::FreeLibrary(module);
        return false;
    }
    ::CloseHandle(thread);
    return true;
}

DWORD WINAPI CTraceOutput::WriterMain(LPVOID output) {
    static_cast<CTraceOutput*>(output)->RunWriter();
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&CTraceOutput::WriterMain), &module);
    ::FreeLibraryAndExitThread(module, 0);
    return 0;
}

// Runs until no user is left and every queued line is out.
void CTraceOutput::RunWriter() {
    for (;;) {
        ::WaitForSingleObject(m_wake, INFINITE);
        ::EnterCriticalSection(&m_writeLock);
        WriteQueued();
        ::LeaveCriticalSection(&m_writeLock);
        ::EnterCriticalSection(&m_usersLock);
        const bool end = m_users == 0 && AllWritten();
        if (end) m_writerRuns = false;
        ::LeaveCriticalSection(&m_usersLock);
        if (end) return;
    }
}
