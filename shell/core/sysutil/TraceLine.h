// A line of a program's trace, "who: hh:mm:ss.mmm text", written to the standard
// output the program's starter gave it (nothing is written when it gave none). The
// main program traces start-up, its touch road and its quit this way, and the device
// link what held its reading up. Lines of several threads never mix, and each
// module's lines keep the order they were given in.
#pragma once

#include <windows.h>

#include <cstdarg>

// Written before this returns, after the lines this module queued before it: the
// caller waits as long as the output does (a pipe nobody reads, a console paused by
// a selection).
void WriteTraceLine(const char* who, const char* format, va_list args);

// The same with the text's arguments given directly.
void TraceLine(const char* who, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// For threads that must never wait for the output: the line is queued and written by
// a thread of its own while a CQueuedTraceLines object lives. A line that finds the
// queue full (the output took none for a while) is left out; how many were is told
// in a line once the output takes lines again.
void QueueTraceLine(const char* who, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Waits at most waitMs for this module's queued lines to be written; true when they
// were. The module's end (and the program's) does so too.
bool FlushTraceLines(DWORD waitMs);

// Keeps the writer of queued lines running while it lives. Made by the owner of the
// threads that queue (it may start the writer's thread, so never on one of those),
// ended on any thread (it never waits).
class CQueuedTraceLines {
public:
    CQueuedTraceLines();
    ~CQueuedTraceLines();
    CQueuedTraceLines(const CQueuedTraceLines&) = delete;
    CQueuedTraceLines& operator=(const CQueuedTraceLines&) = delete;
};
