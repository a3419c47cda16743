#include "classlib/HandlingWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "classlib/HandledWorkText.h"
#include "classlib/Window.h"

namespace {

// The tests' clock, in counts of a millisecond each: a handler is as slow as it
// moves the clock on.
LONGLONG g_now = 1000;
LONGLONG FakeClock() { return g_now; }
constexpr LONGLONG kCountsPerSecond = 1000;

struct Told {
    std::string what;
    double ownMs, nestedMs;
    LONGLONG from, to;
};

struct Answer {
    std::string what;
    double answerMs, waitingMs;
    LONGLONG from, to;
};

class Recorder : public ISlowHandlingReport {
public:
    Recorder() { CHandlingWatch::Start(this, 16, &FakeClock, kCountsPerSecond); }
    ~Recorder() { CHandlingWatch::Stop(); }
    void OnSlowHandling(const HandledWork& work, double ownMs, double nestedMs, LONGLONG from, LONGLONG to) override {
        told.push_back({DescribeHandledWork(work), ownMs, nestedMs, from, to});
    }
    void OnAnswered(const HandledWork& work, double answerMs, double waitingMs, LONGLONG from, LONGLONG to) override {
        answers.push_back({DescribeHandledWork(work), answerMs, waitingMs, from, to});
    }
    std::vector<Told> told;
    std::vector<Answer> answers;
};

// A window whose handler of a message takes as long as it is told, and may send
// another message meanwhile.
class SlowProbe : public CWnd {
public:
    static constexpr UINT kWork = WM_APP + 7;
    // Milliseconds before and after the nested message, and that message's target.
    struct Work {
        LONGLONG beforeMs = 0, afterMs = 0;
        HWND nestedTo = nullptr;
        std::function<void()> inside;
    };
    Work work;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kWork) return CWnd::WindowProc(message, wParam, lParam);
        g_now += work.beforeMs;
        if (work.inside) work.inside();
        if (work.nestedTo) ::SendMessageW(work.nestedTo, kWork, 0, 0);
        g_now += work.afterMs;
        return 0;
    }
};

struct Probes {
    SlowProbe outer, inner;
    Probes() {
        EXPECT_TRUE(outer.CreateMessageOnly(L"outer"));
        EXPECT_TRUE(inner.CreateMessageOnly(L"inner"));
    }
};

// Each piece is told with its own time only, once, and only when that was slow.
TEST(HandlingWatch, TellsEachSlowPieceOnceWithItsOwnTime) {
    struct Case {
        const char* name;
        LONGLONG outerBefore, outerAfter, innerMs;
        bool nested;
        std::vector<double> ownMs;  // told, innermost first
        std::vector<double> nestedMs;
    };
    const Case cases[] = {
        {"a fast handler", 3, 0, 0, false, {}, {}},
        {"a handler just at the limit", 16, 0, 0, false, {}, {}},
        {"a slow handler", 40, 0, 0, false, {40}, {0}},
        {"a fast handler around a slow one", 2, 3, 50, true, {50}, {0}},
        {"a slow handler around a slow one", 20, 10, 50, true, {50, 30}, {0, 50}},
        {"a slow handler around a fast one", 30, 0, 5, true, {30}, {5}},
        // The outermost piece by its whole time when nothing inside it was told.
        {"a fast handler around a fast one, slow together", 6, 5, 10, true, {11}, {10}},
        {"a fast handler around a fast one, together at the limit", 3, 3, 10, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probes probes;
        Recorder recorder;
        probes.outer.work = {c.outerBefore, c.outerAfter, c.nested ? probes.inner.m_hWnd : nullptr, nullptr};
        probes.inner.work = {c.innerMs, 0, nullptr, nullptr};
        const LONGLONG start = g_now;
        probes.outer.SendMessage(SlowProbe::kWork);
        ASSERT_EQ(recorder.told.size(), c.ownMs.size());
        for (size_t i = 0; i < c.ownMs.size(); ++i) {
            EXPECT_DOUBLE_EQ(recorder.told[i].ownMs, c.ownMs[i]);
            EXPECT_DOUBLE_EQ(recorder.told[i].nestedMs, c.nestedMs[i]);
            EXPECT_GE(recorder.told[i].from, start);
            EXPECT_LE(recorder.told[i].to, g_now);
            const double wholeMs = static_cast<double>(recorder.told[i].to - recorder.told[i].from);
            EXPECT_DOUBLE_EQ(wholeMs, c.ownMs[i] + c.nestedMs[i]);
        }
    }
}

// An outermost piece's answer, once asked for: its whole time less the own time of the
// dispatching waits inside it, at any depth (the thread was free then); a wait that
// holds the thread, and the messages a dispatching wait dispatched, count in full.
// Only outermost pieces answer, and only over the limit asked for.
TEST(HandlingWatch, AnswersEachOutermostPieceLessItsDispatchingWaits) {
    struct Case {
        const char* name;
        double overMs;  // negative: answers not asked for
        bool answered;
    };
    const Case cases[] = {
        {"not asked for", -1, false},
        {"every answer", 0, true},
        {"an answer over the limit", 13.5, true},
        {"an answer at the limit", 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probes probes;
        Recorder recorder;
        if (c.overMs >= 0) CHandlingWatch::TellAnswers(c.overMs);
        // 2 ms of its own, a dispatching wait idle 30 ms in which a message takes 5 ms
        // and waits, dispatching, 7 ms more; then 3 ms, and 4 ms held in a wait.
        probes.inner.work.beforeMs = 5;
        probes.inner.work.inside = [] {
            CHandlingScope waiting(kDispatchingWait, "a dispatching wait inside a dispatched message");
            g_now += 7;
        };
        probes.outer.work.beforeMs = 2;
        probes.outer.work.inside = [&] {
            {
                CHandlingScope waiting(kDispatchingWait, "a dispatching wait for the test's worker");
                g_now += 30;
                probes.inner.SendMessage(SlowProbe::kWork);
            }
            g_now += 3;
            CHandlingScope held("a wait answering only sent messages");
            g_now += 4;
        };
        const LONGLONG start = g_now;
        probes.outer.SendMessage(SlowProbe::kWork);
        ASSERT_EQ(recorder.answers.size(), c.answered ? 1u : 0u);
        // The slow pieces are told as ever: the wait's 30 ms of its own.
        ASSERT_EQ(recorder.told.size(), 1u);
        EXPECT_EQ(recorder.told[0].what, "a dispatching wait for the test's worker");
        if (!c.answered) continue;
        const Answer& answer = recorder.answers[0];
        EXPECT_DOUBLE_EQ(answer.answerMs, 2 + 5 + 3 + 4);
        EXPECT_DOUBLE_EQ(answer.waitingMs, 30 + 7);
        EXPECT_EQ(answer.from, start);
        EXPECT_EQ(answer.to, g_now);
        EXPECT_NE(answer.what.find("WM_APP+7 (0x8007)"), std::string::npos) << answer.what;
        EXPECT_NE(answer.what.find("\"outer\""), std::string::npos) << answer.what;
    }
}

// A message is told by name with its window and the handler's C++ class; a named wait
// as what it waited for, its time its own.
TEST(HandlingWatch, TellsWhatThePieceWas) {
    Probes probes;
    Recorder recorder;
    probes.outer.work.inside = [] {
        CHandlingScope waiting("waiting for the test's worker");
        g_now += 100;
    };
    probes.outer.SendMessage(SlowProbe::kWork);
    ASSERT_EQ(recorder.told.size(), 1u);
    EXPECT_EQ(recorder.told[0].what, "waiting for the test's worker");
    EXPECT_DOUBLE_EQ(recorder.told[0].ownMs, 100);

    probes.outer.work = {};
    probes.outer.work.beforeMs = 30;
    SendMessageW(probes.outer.m_hWnd, WM_TIMER, 9, 0);  // not the slow one
    probes.outer.SendMessage(SlowProbe::kWork, 5, 6);
    ASSERT_EQ(recorder.told.size(), 2u);
    const std::string& what = recorder.told[1].what;
    EXPECT_NE(what.find("WM_APP+7 (0x8007) (wParam 0x5, lParam 0x6)"), std::string::npos) << what;
    EXPECT_NE(what.find("SlowProbe"), std::string::npos) << what;
    EXPECT_NE(what.find("window class \"ClasslibWindow\" \"outer\""), std::string::npos) << what;

    // A title's line breaks and other control characters stay out of the line.
    SetWindowTextW(probes.outer.m_hWnd, L"two\nlines\r\tand\x2028more");
    probes.outer.SendMessage(SlowProbe::kWork);
    ASSERT_EQ(recorder.told.size(), 3u);
    EXPECT_NE(recorder.told[2].what.find("\"two lines  and more\""), std::string::npos) << recorder.told[2].what;
}

// A loop's own part of a message (a window procedure outside the library) is told as
// the loop's; no other thread is watched.
TEST(HandlingWatch, TellsLoopsAndOnlyTheWatchedThread) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) WINAPI -> LRESULT {
        if (m == SlowProbe::kWork) g_now += 25;
        return DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HandlingWatchPlain";
    RegisterClassW(&wc);
    const HWND plain = CreateWindowExW(0, wc.lpszClassName, L"plain", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       wc.hInstance, nullptr);
    ASSERT_TRUE(plain);
    Recorder recorder;
    PostMessageW(plain, SlowProbe::kWork, 0, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        CHandlingScope handling(msg, "the test's loop");
        DispatchMessageW(&msg);
    }
    ASSERT_EQ(recorder.told.size(), 1u);
    EXPECT_EQ(recorder.told[0].what.find("WM_APP+7 (0x8007) (wParam 0x0, lParam 0x0) from the test's loop to "
                                         "window class \"HandlingWatchPlain\" \"plain\""),
              0u)
        << recorder.told[0].what;
    EXPECT_DOUBLE_EQ(recorder.told[0].ownMs, 25);

    std::thread([] {
        SlowProbe other;
        other.work.beforeMs = 60;
        ASSERT_TRUE(other.CreateMessageOnly());
        other.SendMessage(SlowProbe::kWork);
    }).join();
    EXPECT_EQ(recorder.told.size(), 1u);
    DestroyWindow(plain);
}

}  // namespace
