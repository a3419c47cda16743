// The updaters' trace facility: a dispatcher that formats a printf-style message
// and hands it to its sinks in the order they were added.
//
// Trace sites use AU_TRACE, which formats nothing unless the program has set a
// dispatcher; the programs of this system never do, so their traces cost one test.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/Sync.h"
#include "framework/log/LogMessageCallback.h"

class CTraceDispatcher {
public:
    CTraceDispatcher() = default;
    CTraceDispatcher(const CTraceDispatcher&) = delete;
    CTraceDispatcher& operator=(const CTraceDispatcher&) = delete;

    // The sink stays owned by the caller and must outlive its registration.
    // Returns the sink's id, which RemoveSink takes.
    int AddSink(LogMessageCallback* sink);
    // Drops every sink with that id; the others keep their order.
    void RemoveSink(int sinkId);
    size_t GetSinkCount() const { return m_sinks.size(); }

    // Hands the text to every sink: the pre-write hook, then the wide write.
    void Dispatch(const wchar_t* text);

private:
    // Trace calls come from the dialog thread and the workers at once.
    CCriticalSection m_lock;
    std::vector<LogMessageCallback*> m_sinks;
    // Emptied after each dispatch; grown to the longest message seen.
    std::vector<wchar_t> m_buffer;
};

// Formats the message (ANSI code page), widens it and dispatches it. Always 0.
int LogMessage(CTraceDispatcher* dispatcher, const char* format, ...);

// The program's dispatcher, or null when it has none (the state at start-up).
CTraceDispatcher* GetTraceDispatcher();
void SetTraceDispatcher(CTraceDispatcher* dispatcher);
// The program's exit path: when a dispatcher is set and sinkId is not 0, removes
// that sink, frees the dispatcher and clears the pointer.
void ReleaseTraceDispatcher(int sinkId);

#define AU_TRACE(...)                                                 \
    do {                                                              \
        if (CTraceDispatcher* au_trace_ = GetTraceDispatcher())       \
            LogMessage(au_trace_, __VA_ARGS__);                       \
    } while (0)
