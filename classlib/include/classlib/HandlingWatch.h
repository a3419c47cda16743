// How long the user-interface thread spent on each piece of its work: a message in a
// window procedure or from a message loop, a call worth naming (a touch handed to a
// page), a wait. A program that watches its thread is told of every piece that took
// longer than it allows; one that does not pays one test of a pointer per piece.
//
// Pieces nest: a handler sends a message, dispatches messages while it waits, runs a
// modal loop. Each piece is told with its own time: from its start to its end less
// the whole time of the watched pieces that ran inside it. A slow handler is thus
// told once, as itself, and the pieces around it only when they were slow on their
// own as well; the idle time of a wait or a modal loop is the own time of the
// innermost piece that holds it (a named wait, else its caller). A wait's name says
// whether the thread answered every message meanwhile (a dispatching wait: its own
// time held only its caller) or held the posted ones. An outermost piece that took
// longer than allowed as a whole, none of the pieces inside it told, is told too (with
// its own and nested time): quick pieces that add up hold the thread up as well.
//
// A program may also ask for answers: every outermost piece, told with its whole time
// less the own time of the dispatching waits inside it (the thread was free for
// whatever came then). That is how long a user who touched waited for the answer,
// whichever pieces it took.
#pragma once

#include <windows.h>

#include <typeinfo>

class CWnd;

// One watched piece of work, as it was when it began.
struct HandledWork {
    enum class Kind {
        windowProcedure,  // a message reaching a class-library window's procedure
        loopMessage,      // a message a message loop dispatched (label: which loop)
        call,             // a named call, or a wait that holds the thread (label)
        dispatchingWait,  // a named wait that dispatches every message meanwhile (label)
    };
    Kind kind = Kind::call;
    const char* label = nullptr;
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The C++ class of the object that handled it, when known.
    const std::type_info* handler = nullptr;
};

// Where a watched thread's slow pieces are told, on that thread, as they end.
class ISlowHandlingReport {
public:
    // ownMs: the piece's own time; nestedMs: what watched pieces inside it took; from
    // and to: the clock's counts at its start and end.
    virtual void OnSlowHandling(const HandledWork& work, double ownMs, double nestedMs, LONGLONG from,
                                LONGLONG to) = 0;
    // An outermost piece's answer, once answers were asked for (CHandlingWatch::TellAnswers):
    // answerMs, its whole time less waitingMs, the own time of the dispatching waits
    // inside it; from and to as above.
    virtual void OnAnswered(const HandledWork& /*work*/, double /*answerMs*/, double /*waitingMs*/, LONGLONG /*from*/,
                            LONGLONG /*to*/) {}

protected:
    ~ISlowHandlingReport() = default;
};

class CHandlingWatch {
public:
    using Clock = LONGLONG (*)();

    // Watches the calling thread from now on: every piece whose own time exceeds
    // slowMs goes to report, and every outermost one whose whole time does while none
    // inside it went. The clock is the performance counter unless given (with its
    // counts a second).
    static void Start(ISlowHandlingReport* report, double slowMs, Clock clock = nullptr,
                      LONGLONG countsPerSecond = 0);
    // From now on, every outermost piece whose answer took longer than overMs goes to
    // the report's OnAnswered too (0: every one); negative: none, as after Start.
    static void TellAnswers(double overMs);
    // No thread is watched any more (pieces still open are told nothing).
    static void Stop();
};

// Marks a named wait during which the thread dispatches every message that comes.
struct DispatchingWait {};
inline constexpr DispatchingWait kDispatchingWait{};

// One piece of work on the stack: it is timed from construction to destruction when
// the thread it runs on is the watched one.
class CHandlingScope {
public:
    // A message in a class-library window's procedure; handler: the window's object.
    CHandlingScope(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const CWnd* handler);
    // A message a loop took from the queue and dispatches; loop: which loop.
    CHandlingScope(const MSG& msg, const char* loop);
    // A named call or wait; handler: the class whose work it is, when there is one.
    explicit CHandlingScope(const char* what, const std::type_info* handler = nullptr);
    // A named wait during which the thread dispatches every message: its own time is
    // idle, not part of an answer.
    CHandlingScope(DispatchingWait, const char* what);
    ~CHandlingScope();
    CHandlingScope(const CHandlingScope&) = delete;
    CHandlingScope& operator=(const CHandlingScope&) = delete;

private:
    static bool Watched();
    void Begin();

    bool m_watched = false;
    HandledWork m_work;
    CHandlingScope* m_outer = nullptr;
    LONGLONG m_start = 0;
    LONGLONG m_nested = 0;     // counts spent in the watched pieces inside this one
    LONGLONG m_waiting = 0;    // counts the dispatching waits inside this one spent on their own
    bool m_nestedTold = false;  // a piece inside this one, at any depth, was told
};
