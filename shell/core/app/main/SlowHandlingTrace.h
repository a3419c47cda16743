// The main program's trace of its user-interface thread's slow work: every message,
// touch callback, timer, page's touch or wait on that thread whose own time went past
// two polls of the touch controller (the touch library takes each sample when the
// thread comes to its notification, so a thread held that long loses where a finger
// went). One line each, on the program's trace:
//   slow handling: <what> took <ms> ms (counters <from> to <to>)
// with the performance counter at its start and end, the clock of the device link's
// own hold-up lines.
//
// Asked by its environment (TAPDECK_ANSWER_TRACE_MS=<ms>), the program also traces
// the answer of every outermost piece that took longer than that (0: every one): its
// whole time less the own time of the dispatching waits inside it, where the thread
// was free for whatever came; how long a touch it answers waits for it, whichever
// pieces that took. The touch interface's benchmark reads them:
//   answer: <what> took <ms> ms (whole <ms> ms less <ms> ms of dispatching waits, counters <from> to <to>)
#pragma once

#include <functional>
#include <string>

#include "classlib/HandlingWatch.h"

class CSlowHandlingTrace : public ISlowHandlingReport {
public:
    // Two polls of the touch controller (8 ms each).
    static constexpr double kSlowMs = 16;

    // writeLine: where the lines go (the program's trace unless given).
    explicit CSlowHandlingTrace(std::function<void(const std::string&)> writeLine = nullptr);
    ~CSlowHandlingTrace();
    CSlowHandlingTrace(const CSlowHandlingTrace&) = delete;
    CSlowHandlingTrace& operator=(const CSlowHandlingTrace&) = delete;

    // Watches the calling thread until this object goes (a test's clock may be given).
    void Start(CHandlingWatch::Clock clock = nullptr, LONGLONG countsPerSecond = 0);
    // Once started, also tells the answers the environment asks for, if it does.
    void TellAnswersAsked();

    void OnSlowHandling(const HandledWork& work, double ownMs, double nestedMs, LONGLONG from, LONGLONG to) override;
    void OnAnswered(const HandledWork& work, double answerMs, double waitingMs, LONGLONG from, LONGLONG to) override;

    // The line for one slow piece.
    static std::string LineOf(const HandledWork& work, double ownMs, double nestedMs, LONGLONG from, LONGLONG to);
    // The line for one answer.
    static std::string AnswerLineOf(const HandledWork& work, double answerMs, double waitingMs, LONGLONG from,
                                    LONGLONG to);
    // The limit of the answers told, in ms, read from the environment's value; -1 for
    // none (no value, or one that is no number of milliseconds).
    static double AnswerLimitOf(const wchar_t* value);
    static constexpr const wchar_t* kAnswerLimitVariable = L"TAPDECK_ANSWER_TRACE_MS";

private:
    std::function<void(const std::string&)> m_writeLine;
    bool m_started = false;
};
