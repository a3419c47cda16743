/*
 * Turns the pieces of work that the handling watch reports on the user-interface thread into
 * single trace lines. Start registers the object with CHandlingWatch, which then calls back
 * OnSlowHandling and OnAnswered; each builds its text in a static function and passes it to
 * m_writeLine. TellAnswersAsked belongs after Start and switches the answer lines on only when the
 * environment variable holds a usable limit. Both kinds of line take their description from
 * DescribeHandledWork, helped by the names this program gives its own messages.
 */
#include "SlowHandlingTrace.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "TapdeckDlg.h"
#include "Trace.h"
#include "classlib/HandledWorkText.h"

namespace {

// The touch library's notifications to the main dialog by name: the touch callbacks
// above all. Worded apart from the touch road's own lines ("touch start at ..."),
// which readers of the trace count.
std::string TouchNotificationName(WPARAM code) {
    const char* name = nullptr;
    switch (code) {
    case PMRNOTI_TOUCH_START: name = "callback for a touch's start"; break;
    case PMRNOTI_TOUCH_MOVE: name = "callback for a touch's move"; break;
    case PMRNOTI_TOUCH_END: name = "callback for a touch's end"; break;
    case PMRNOTI_DEVICELIST_CHANGED: name = "notification of a changed device list"; break;
    default: break;
    }
    char text[96];
    if (name)
        std::snprintf(text, sizeof(text), "the touch library's %s", name);
    else
        std::snprintf(text, sizeof(text), "the touch library's notification %llu",
                      static_cast<unsigned long long>(code));
    return text;
}

// Gives a name only to the touch notification, and only when CTapdeckDlg handles it, since another
// window class may use the same message number differently. An empty string means there is no
// special name.
std::string ProgramMessageName(const HandledWork& work) {
    const bool toTheDialog = work.handler && *work.handler == typeid(CTapdeckDlg);
    if (toTheDialog && work.message == WM_INT_TOUCH_API_NOTIFY) return TouchNotificationName(work.wParam);
    return std::string();
}

}  // namespace

CSlowHandlingTrace::CSlowHandlingTrace(std::function<void(const std::string&)> writeLine)
    : m_writeLine(std::move(writeLine)) {
    // An empty std::function would throw when called, so the trace stands in. The line goes
    // through "%s" because a percent sign in it must not be read as a format.
    if (!m_writeLine) m_writeLine = [](const std::string& line) { TdTrace("%s", line.c_str()); };
}

CSlowHandlingTrace::~CSlowHandlingTrace() {
    // An object that was never started must not stop a watch it did not set.
    if (m_started) CHandlingWatch::Stop();
}

void CSlowHandlingTrace::Start(CHandlingWatch::Clock clock, LONGLONG countsPerSecond) {
    CHandlingWatch::Start(this, kSlowMs, clock, countsPerSecond);
    m_started = true;
}

void CSlowHandlingTrace::TellAnswersAsked() {
    wchar_t value[32] = {};
    const DWORD length = GetEnvironmentVariableW(kAnswerLimitVariable, value, 32);
    if (length == 0) return;
    // On success the length excludes the terminator; for a value that does not fit it is the size
    // needed, so 32 or more means the buffer holds no usable text.
    const double limitMs = length < 32 ? AnswerLimitOf(value) : -1;
    // Zero is a valid limit, so only a negative result marks a refusal.
    if (limitMs < 0) {
        m_writeLine("answers not traced: TAPDECK_ANSWER_TRACE_MS is no number of milliseconds");
        return;
    }
    CHandlingWatch::TellAnswers(limitMs);
}

double CSlowHandlingTrace::AnswerLimitOf(const wchar_t* value) {
    // A limit a user would give: up to a minute, in plain digits.
    constexpr double kLongestMs = 60000;
    // The digit test refuses what wcstod would accept at the front: blanks, signs, "inf" and
    // "nan".
    if (!value || !*value || !std::iswdigit(*value)) return -1;
    wchar_t* end = nullptr;
    const double ms = std::wcstod(value, &end);
    // Trailing text fails here: "16" gives 16, but "16ms" gives -1.
    if (*end != L'\0' || !std::isfinite(ms) || ms > kLongestMs) return -1;
    return ms;
}

void CSlowHandlingTrace::OnSlowHandling(const HandledWork& work, double ownMs, double nestedMs, LONGLONG from,
                                        LONGLONG to) {
    m_writeLine(LineOf(work, ownMs, nestedMs, from, to));
}

void CSlowHandlingTrace::OnAnswered(const HandledWork& work, double answerMs, double waitingMs, LONGLONG from,
                                    LONGLONG to) {
    m_writeLine(AnswerLineOf(work, answerMs, waitingMs, from, to));
}

std::string CSlowHandlingTrace::AnswerLineOf(const HandledWork& work, double answerMs, double waitingMs,
                                             LONGLONG from, LONGLONG to) {
    char tail[160];
    std::snprintf(tail, sizeof(tail),
                  " took %.1f ms (whole %.1f ms less %.1f ms of dispatching waits, counters %lld to %lld)", answerMs,
                  answerMs + waitingMs, waitingMs, static_cast<long long>(from), static_cast<long long>(to));
    return "answer: " + DescribeHandledWork(work, ProgramMessageName(work)) + tail;
}

std::string CSlowHandlingTrace::LineOf(const HandledWork& work, double ownMs, double nestedMs, LONGLONG from,
                                       LONGLONG to) {
    std::string what = DescribeHandledWork(work, ProgramMessageName(work));
    // The time told is the piece's own; what ran inside it is told apart.
    if (nestedMs >= 0.05) {
        char nested[64];
        std::snprintf(nested, sizeof(nested), ", less %.1f ms of nested handling,", nestedMs);
        what += nested;
    }
    char tail[96];
    std::snprintf(tail, sizeof(tail), " took %.1f ms (counters %lld to %lld)", ownMs, static_cast<long long>(from),
                  static_cast<long long>(to));
    return "slow handling: " + what + tail;
}
