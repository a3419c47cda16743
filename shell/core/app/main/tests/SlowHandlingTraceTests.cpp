// The main program's trace of slow work on its user-interface thread: one line for a
// handler that held the thread, in the form the touch tests read, and none for a
// handler that did not.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "SlowHandlingTrace.h"
#include "TapdeckDlg.h"
#include "classlib/Window.h"

namespace {

LONGLONG g_now = 5000;
LONGLONG FakeClock() { return g_now; }

// A window whose handler takes as long as it is told, on the clock given.
class SlowWindow : public CWnd {
public:
    static constexpr UINT kWork = WM_APP + 3;
    std::function<void()> work;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kWork && work) work();
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct Line {
    double ms = 0;
    long long from = 0, to = 0;
};

// The numbers of a line of the trace's form; false when it is not one.
bool ReadLine(const std::string& line, Line* read) {
    const size_t took = line.rfind(" took ");
    return line.rfind("slow handling: ", 0) == 0 && took != std::string::npos &&
           std::sscanf(line.c_str() + took, " took %lf ms (counters %lld to %lld)", &read->ms, &read->from,
                       &read->to) == 3 &&
           line.back() == ')';
}

LONGLONG Counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

TEST(SlowHandlingTrace, OneLineForAHandlerThatHeldTheThreadAndNoneForAFastOne) {
    std::vector<std::string> lines;
    SlowWindow window;
    ASSERT_TRUE(window.CreateMessageOnly(L"slow"));
    {
        CSlowHandlingTrace trace([&](const std::string& line) { lines.push_back(line); });
        trace.Start(&FakeClock, 1000);
        window.work = [] { g_now += 5; };
        window.SendMessage(SlowWindow::kWork);
        EXPECT_TRUE(lines.empty());
        window.work = [] { g_now += 42; };
        const LONGLONG from = g_now;
        window.SendMessage(SlowWindow::kWork);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0],
                  "slow handling: WM_APP+3 (0x8003) (wParam 0x0, lParam 0x0) in (anonymous namespace)::SlowWindow of "
                  "window class \"ClasslibWindow\" \"slow\" took 42.0 ms (counters " +
                      std::to_string(from) + " to " + std::to_string(from + 42) + ")");
    }
    // Gone with the trace object: nothing more is watched.
    window.work = [] { g_now += 100; };
    window.SendMessage(SlowWindow::kWork);
    EXPECT_EQ(lines.size(), 1u);

    // On the performance counter, as the program runs it: a handler that sleeps is told
    // with at least its sleep, within the counts around it.
    lines.clear();
    CSlowHandlingTrace trace([&](const std::string& line) { lines.push_back(line); });
    trace.Start();
    window.work = [] { Sleep(50); };
    const LONGLONG before = Counter();
    window.SendMessage(SlowWindow::kWork);
    const LONGLONG after = Counter();
    ASSERT_EQ(lines.size(), 1u);
    Line line;
    ASSERT_TRUE(ReadLine(lines[0], &line)) << lines[0];
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    EXPECT_GE(line.ms, 49.5) << lines[0];
    EXPECT_NEAR(line.ms, (line.to - line.from) * 1000.0 / frequency.QuadPart, 0.06) << lines[0];
    EXPECT_GE(line.from, before);
    EXPECT_LE(line.to, after);
}

// Asked by the environment, the program traces each outermost piece's answer in the
// form the touch interface's benchmark reads; a value that is no number of
// milliseconds asks for nothing, and the trace says so.
TEST(SlowHandlingTrace, TracesAnswersWhenTheEnvironmentAsks) {
    struct Case {
        const wchar_t* value;  // null: the variable is not set
        bool answered, refused;
    };
    const Case cases[] = {
        {nullptr, false, false}, {L"0", true, false},       {L"41.5", true, false},   {L"42", false, false},
        {L"60000", false, false}, {L"", false, false},      {L"-1", false, true},     {L"1 ms", false, true},
        {L" 5", false, true},     {L"nan", false, true},    {L"60001", false, true},  {L"1e400", false, true},
        {L"000000000000000000000000000000000000001", false, true},
    };
    SlowWindow window;
    ASSERT_TRUE(window.CreateMessageOnly(L"slow"));
    window.work = [] { g_now += 42; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? std::string(c.value, c.value + wcslen(c.value)) : "not set");
        SetEnvironmentVariableW(CSlowHandlingTrace::kAnswerLimitVariable, c.value);
        std::vector<std::string> lines;
        CSlowHandlingTrace trace([&](const std::string& line) { lines.push_back(line); });
        trace.Start(&FakeClock, 1000);
        trace.TellAnswersAsked();
        const LONGLONG from = g_now;
        window.SendMessage(SlowWindow::kWork);
        std::vector<std::string> answers, refusals;
        for (const std::string& line : lines) {
            if (line.rfind("answer: ", 0) == 0) answers.push_back(line);
            if (line.rfind("answers not traced: ", 0) == 0) refusals.push_back(line);
        }
        EXPECT_EQ(refusals.size(), c.refused ? 1u : 0u);
        ASSERT_EQ(answers.size(), c.answered ? 1u : 0u);
        if (c.answered)
            EXPECT_EQ(answers[0],
                      "answer: WM_APP+3 (0x8003) (wParam 0x0, lParam 0x0) in (anonymous namespace)::SlowWindow of "
                      "window class \"ClasslibWindow\" \"slow\" took 42.0 ms (whole 42.0 ms less 0.0 ms of "
                      "dispatching waits, counters " +
                          std::to_string(from) + " to " + std::to_string(from + 42) + ")");
    }
    SetEnvironmentVariableW(CSlowHandlingTrace::kAnswerLimitVariable, nullptr);
}

// The touch library's callbacks into the main dialog are told as such.
TEST(SlowHandlingTrace, NamesTheTouchLibrarysCallbacks) {
    HandledWork work;
    work.kind = HandledWork::Kind::windowProcedure;
    work.message = WM_INT_TOUCH_API_NOTIFY;
    work.wParam = PMRNOTI_TOUCH_MOVE;
    work.handler = &typeid(CTapdeckDlg);
    const std::string line = CSlowHandlingTrace::LineOf(work, 20.24, 30, 7, 57);
    EXPECT_EQ(line.find("slow handling: the touch library's callback for a touch's move (wParam 0x4, "), 0u) << line;
    EXPECT_NE(line.find(", less 30.0 ms of nested handling, took 20.2 ms (counters 7 to 57)"), std::string::npos)
        << line;
}

}  // namespace
