// CTraceOutput: where this module's trace lines go out: one write each to the
// standard output, in order. Lines written directly go out at once after the queued
// ones; queued lines are written by a thread of their own, which runs while the
// module has users of it, and keeps the module loaded meanwhile.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "TraceLineQueue.h"

// The line "who: hh:mm:ss.mmm text\n" made in line (cut to fit, the line's end kept);
// its length, or 0 when nothing fits.
size_t FormatTraceLine(char (&line)[CTraceLineQueue::kLineBytes], const char* who, const char* format, va_list args);

class CTraceOutput {
public:
    // The module's one output, made when the module is loaded and never taken down
    // (a thread let go may still use it while the module ends).
    static CTraceOutput& Module();

    // Never waits; false when the line was left out.
    bool Queue(const char* who, const char* text, size_t length);
    // Waits for the output, and for a writer that is writing.
    void Write(const char* text, size_t length);
    // True once nothing queued waits, at most waitMs later.
    bool Flush(DWORD waitMs);

    void AddUser();
    void RemoveUser();

private:
    CTraceOutput();
    // Under the write lock.
    void WriteQueued();
    void TellLeftOut(uint32_t count);
    // A line is counted as queued just after it was: a writer may have taken it already.
    bool AllWritten() const { return m_written.load() >= m_queued.load(); }
    bool StartWriter();
    void RunWriter();
    static DWORD WINAPI WriterMain(LPVOID output);

    CTraceLineQueue m_queue;
    std::atomic<uint64_t> m_queued{0};
    std::atomic<uint64_t> m_written{0};
    std::atomic<const char*> m_queuedBy{"trace"};  // who queued last: the left-out lines' owner
    HANDLE m_wake;  // a line was queued, or a user left
    CRITICAL_SECTION m_writeLock;  // held while lines go out
    CTraceLineQueue::Line m_taken;  // under the write lock
    CRITICAL_SECTION m_usersLock;   // around the users and the writer's start and end
    int m_users = 0;
    bool m_writerRuns = false;
};
