/*
 * Turns a printf-style message into wide text and passes it to the registered sinks. LogMessage
 * formats before the lock is taken; Dispatch then copies the text into a buffer that the sinks
 * share and calls them under the lock that also guards adding and removing. One atomic pointer
 * holds the program's dispatcher until ReleaseTraceDispatcher deletes it.
 */
#include "framework/log/TraceDispatcher.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "classlib/String.h"

namespace {

std::atomic<CTraceDispatcher*> g_dispatcher{nullptr};

// Formats into a buffer of 80 characters, doubling it until the message fits.
std::string FormatMessageText(const char* format, va_list args) {
    std::string buffer(80 + 1, '\0');
    for (;;) {
        va_list attempt;
        // A formatting pass uses up its va_list, so each try works on a fresh copy of args.
        va_copy(attempt, args);
        const int written = _vsnprintf(&buffer[0], buffer.size() - 1, format, attempt);
        va_end(attempt);
        // The count must stay below the limit: 79 characters fit the first buffer, while 80 lead
        // to another pass with a limit of 160.
        if (written >= 0 && static_cast<size_t>(written) < buffer.size() - 1) {
            buffer.resize(static_cast<size_t>(written));
            return buffer;
        }
        buffer.assign((buffer.size() - 1) * 2 + 1, '\0');
    }
}

}  // namespace

int CTraceDispatcher::AddSink(LogMessageCallback* sink) {
    if (!sink) return 0;
    CSingleLock lock(&m_lock, TRUE);
    m_sinks.push_back(sink);
    return sink->GetId();
}

void CTraceDispatcher::RemoveSink(int sinkId) {
    CSingleLock lock(&m_lock, TRUE);
    // A sink that was added twice loses both entries.
    m_sinks.erase(std::remove_if(m_sinks.begin(), m_sinks.end(),
                                 [sinkId](LogMessageCallback* sink) { return sink->GetId() == sinkId; }),
                  m_sinks.end());
}

void CTraceDispatcher::Dispatch(const wchar_t* text) {
    if (!text || !*text) return;
    CSingleLock lock(&m_lock, TRUE);
    const size_t length = wcslen(text);
    if (m_buffer.size() < length + 1) m_buffer.assign(length + 1, L'\0');
    // The terminator is copied too, so the text ends correctly in a buffer grown by a longer
    // message.
    std::copy(text, text + length + 1, m_buffer.begin());
    for (LogMessageCallback* sink : m_sinks) {
        sink->OnBeforeWrite(m_buffer.data());
        sink->WriteW(m_buffer.data());
    }
    m_buffer[0] = L'\0';
}

int LogMessage(CTraceDispatcher* dispatcher, const char* format, ...) {
    if (!dispatcher || !format) return 0;
    va_list args;
    va_start(args, format);
    const std::string message = FormatMessageText(format, args);
    va_end(args);
    const CString wide(message.c_str());
    dispatcher->Dispatch(wide);
    return 0;
}

CTraceDispatcher* GetTraceDispatcher() { return g_dispatcher.load(); }

void SetTraceDispatcher(CTraceDispatcher* dispatcher) { g_dispatcher.store(dispatcher); }

void ReleaseTraceDispatcher(int sinkId) {
    CTraceDispatcher* dispatcher = g_dispatcher.load();
    if (!dispatcher || sinkId == 0) return;
    dispatcher->RemoveSink(sinkId);
    g_dispatcher.store(nullptr);
    // The dispatcher must therefore have come from new; its sinks are not deleted.
    delete dispatcher;
}
