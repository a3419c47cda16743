/*
 * Formats each line in a stack buffer on the calling thread, then hands it to the module's one
 * CTraceOutput, which writes it at once or queues it for its writer thread.
 */
#include "TraceLine.h"

#include "TraceOutput.h"

namespace {

bool HasOutput() {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return out && out != INVALID_HANDLE_VALUE;
}

}  // namespace

void WriteTraceLine(const char* who, const char* format, va_list args) {
    if (!HasOutput()) return;
    char line[CTraceLineQueue::kLineBytes];
    const size_t length = FormatTraceLine(line, who, format, args);
    if (length > 0) CTraceOutput::Module().Write(line, length);
}

void TraceLine(const char* who, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteTraceLine(who, format, args);
    va_end(args);
}

void QueueTraceLine(const char* who, const char* format, ...) {
    if (!HasOutput()) return;
    char line[CTraceLineQueue::kLineBytes];
    va_list args;
    va_start(args, format);
    const size_t length = FormatTraceLine(line, who, format, args);
    va_end(args);
    // The who pointer itself is kept for a later notice of left-out lines, so it must outlive this
    // call, as a literal does.
    if (length > 0) CTraceOutput::Module().Queue(who, line, length);
}

bool FlushTraceLines(DWORD waitMs) { return CTraceOutput::Module().Flush(waitMs); }

CQueuedTraceLines::CQueuedTraceLines() { CTraceOutput::Module().AddUser(); }

// Counts down and wakes the writer, which ends itself once no user is left and the queued lines
// are out.
CQueuedTraceLines::~CQueuedTraceLines() { CTraceOutput::Module().RemoveUser(); }
