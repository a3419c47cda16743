#include "classlib/HandlingWatch.h"

#include "classlib/Window.h"

namespace {

// The one watched thread of the module and where its pieces go; set and cleared on
// that thread, read by every thread that handles a message.
struct WatchState {
    DWORD thread = 0;
    ISlowHandlingReport* report = nullptr;
    CHandlingWatch::Clock clock = nullptr;
    double countsPerMs = 1;
    LONGLONG slowCounts = 0;
    // Outermost pieces whose answer passes this go to OnAnswered; negative: none.
    LONGLONG answerCounts = -1;
    // The innermost piece open on the watched thread.
    CHandlingScope* innermost = nullptr;
};
WatchState g_watch;

LONGLONG PerformanceCounter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

void CHandlingWatch::Start(ISlowHandlingReport* report, double slowMs, Clock clock, LONGLONG countsPerSecond) {
    if (!clock) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        clock = &PerformanceCounter;
        countsPerSecond = frequency.QuadPart;
    }
    g_watch = WatchState{};
    g_watch.report = report;
    g_watch.clock = clock;
    g_watch.countsPerMs = countsPerSecond > 0 ? countsPerSecond / 1000.0 : 1;
    g_watch.slowCounts = static_cast<LONGLONG>(slowMs * g_watch.countsPerMs);
    g_watch.thread = report ? GetCurrentThreadId() : 0;
}

void CHandlingWatch::TellAnswers(double overMs) {
    g_watch.answerCounts = overMs < 0 ? -1 : static_cast<LONGLONG>(overMs * g_watch.countsPerMs);
}

void CHandlingWatch::Stop() { g_watch = WatchState{}; }

bool CHandlingScope::Watched() { return g_watch.thread != 0 && g_watch.thread == GetCurrentThreadId(); }

CHandlingScope::CHandlingScope(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const CWnd* handler) {
    if (!Watched()) return;
    m_work.kind = HandledWork::Kind::windowProcedure;
    m_work.window = window;
    m_work.message = message;
    m_work.wParam = wParam;
    m_work.lParam = lParam;
    // Taken now: the object may delete itself in its handler.
    if (handler) m_work.handler = &typeid(*handler);
    Begin();
}

CHandlingScope::CHandlingScope(const MSG& msg, const char* loop) {
    if (!Watched()) return;
    m_work.kind = HandledWork::Kind::loopMessage;
    m_work.label = loop;
    m_work.window = msg.hwnd;
    m_work.message = msg.message;
    m_work.wParam = msg.wParam;
    m_work.lParam = msg.lParam;
    Begin();
}

CHandlingScope::CHandlingScope(const char* what, const std::type_info* handler) {
    if (!Watched()) return;
    m_work.kind = HandledWork::Kind::call;
    m_work.label = what;
    m_work.handler = handler;
    Begin();
}

CHandlingScope::CHandlingScope(DispatchingWait, const char* what) {
    if (!Watched()) return;
    m_work.kind = HandledWork::Kind::dispatchingWait;
    m_work.label = what;
    Begin();
}

void CHandlingScope::Begin() {
    m_watched = true;
    m_outer = g_watch.innermost;
    g_watch.innermost = this;
    m_start = g_watch.clock();
}

CHandlingScope::~CHandlingScope() {
    // The watch may have stopped, or started anew, while this piece ran.
    if (!m_watched || g_watch.innermost != this) return;
    const LONGLONG end = g_watch.clock();
    const LONGLONG whole = end - m_start;
    g_watch.innermost = m_outer;
    const LONGLONG own = whole - m_nested;
    if (m_work.kind == HandledWork::Kind::dispatchingWait) m_waiting += own;
    if (m_outer) {
        m_outer->m_nested += whole;
        m_outer->m_waiting += m_waiting;
    }
    // A thread held up by many nested pieces, each quick, was held up all the same: the
    // outermost piece is told then, as none inside it was.
    const bool heldWhole = !m_outer && !m_nestedTold && whole > g_watch.slowCounts;
    if (own > g_watch.slowCounts || heldWhole) {
        g_watch.report->OnSlowHandling(m_work, own / g_watch.countsPerMs, m_nested / g_watch.countsPerMs, m_start,
                                       end);
        if (m_outer) {
            m_outer->m_nestedTold = true;
            // Telling is the watch's work, not the outer piece's.
            m_outer->m_nested += g_watch.clock() - end;
        }
    } else if (m_outer && m_nestedTold) {
        m_outer->m_nestedTold = true;
    }
    const LONGLONG answer = whole - m_waiting;
    if (!m_outer && g_watch.answerCounts >= 0 && answer > g_watch.answerCounts)
        g_watch.report->OnAnswered(m_work, answer / g_watch.countsPerMs, m_waiting / g_watch.countsPerMs, m_start,
                                   end);
}
