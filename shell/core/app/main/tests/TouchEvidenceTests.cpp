// The rules by which the touch tests excuse a touch the program did not answer as it
// should (CTouchEvidence), on recorded roads: how late the controller handed each
// sample over, when each reached the test's own reader, the hold-ups of the program's
// main thread and of the test's own thread of its priority, what the program traced,
// and whether it still answers. Each rule at its threshold and just below it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MainThreadWatch.h"
#include "ProgramStandin.h"
#include "SchedulingProbe.h"
#include "SlowHandlingTrace.h"
#include "TapdeckProcess.h"
#include "TouchEvidence.h"
#include "Trace.h"

namespace {

using Cut = CTouchEvidence::Cut;
using Excuse = CTouchEvidence::Excuse;

// A controller that played one touch: how late it handed each sample over, the first
// ones of them no longer kept in its record, the last ones not handed over at all.
class CRecordedController : public ITouchControllerRecord {
public:
    std::vector<uint32_t> lateness;
    uint32_t forgotten = 0, notHandedOver = 0;
    LONGLONG queued = 0;  // when the touch was queued

    uint32_t InputQueued() override { return static_cast<uint32_t>(lateness.size()); }
    // Each sample a period after the one before (the first after the touch was queued),
    // later by its lateness.
    std::vector<HandedOver> InputHandedOver(uint32_t first, uint32_t end, uint32_t* forgottenOnes) override {
        std::vector<HandedOver> handedOver;
        *forgottenOnes = 0;
        double atMs = 0;
        for (uint32_t i = 0; i < end && i + notHandedOver < lateness.size(); ++i) {
            atMs += 8.0 + lateness[i];
            if (i < first) continue;
            if (i < forgotten) {
                ++*forgottenOnes;
                continue;
            }
            handedOver.push_back({Report(i), lateness[i], queued + counters::FromMs(atMs)});
        }
        return handedOver;
    }
    int model = 102;
    bool EndsTouchesLate(bool handlingStartedAgain) override { return ::EndsTouchesLate(model, handlingStartedAgain); }
    uint16_t ProductId() override { return kProductId; }
    static constexpr uint16_t kProductId = 0x30C0;
    // A sample's bytes: each its own.
    static std::vector<uint8_t> Report(uint32_t i) { return {1, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)}; }
};

// A program that traced lines and ended, hangs or answers.
class CRecordedProgram : public ITracedProgram {
public:
    std::vector<std::string> lines;
    std::string gone;  // why it no longer answers

    std::vector<std::string> Lines() override { return lines; }
    bool WaitForLineAfter(size_t mark, const std::string& text, DWORD) override {
        for (size_t i = mark; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return true;
        return false;
    }
    std::string WhyNotAnswering() override { return gone; }
};

// One touch of samples played 8 ms apart from t0 on, with all the evidence recorded
// about it; times in ms after t0, when the touch was queued.
class CRecordedRoad {
public:
    explicit CRecordedRoad(size_t samples) {
        controller.lateness.assign(samples, 0);
        controller.queued = m_t0;
        for (size_t i = 0; i < samples; ++i) m_arrivalMs.push_back(8.0 * (i + 1));
        evidence.ReadTraceOf(program);
    }

    LONGLONG At(double ms) const { return m_t0 + counters::FromMs(ms); }
    // The test's own reader got sample `before` ms after the one before it.
    void ReaderPause(size_t before, double ms) {
        const double later = m_arrivalMs[before - 1] + ms - m_arrivalMs[before];
        for (size_t i = before; i < m_arrivalMs.size(); ++i) m_arrivalMs[i] += later;
    }
    void MainThreadHeldUp(double fromMs, double toMs) { mainThread.Add(At(fromMs), At(toMs)); }
    void ProbeHeldUp(double fromMs, double toMs) { probe.Add(At(fromMs), At(toMs)); }
    void Traced(const std::string& line) { program.lines.push_back(line); }
    // The device link's line for its reader of a device (the controller unless given),
    // which got a report gapMs after the one before (at atMs), having handled that one
    // within ownMs.
    void ReaderTraced(double gapMs, double ownMs, double atMs, unsigned device = CRecordedController::kProductId) {
        char line[320];
        std::snprintf(line, sizeof(line),
                      "qv_rc: 12:00:00.000 HID reader held up: a report of device %04X read %.1f ms after the one "
                      "before (handled within %.1f ms), the next 0.1 ms after it (counters %lld to %lld)",
                      device, gapMs, ownMs, static_cast<long long>(At(atMs)), static_cast<long long>(At(atMs + gapMs)));
        Traced(line);
    }
    // The device link's line for its poll, whose tick due at atMs came lateMs late.
    void PollTraced(double lateMs, double atMs) {
        char line[256];
        std::snprintf(line, sizeof(line),
                      "qv_rc: 12:00:00.000 poll held up: a tick came %.1f ms after it was due (counters %lld to %lld)",
                      lateMs, static_cast<long long>(At(atMs)), static_cast<long long>(At(atMs + lateMs)));
        Traced(line);
    }
    // The program's line for a handler on its main thread that ran fromMs to toMs, as
    // the program writes it.
    void SlowHandling(const char* what, double fromMs, double toMs) {
        HandledWork work;
        work.label = what;
        Traced("tapdeck: 12:00:00.000 " + CSlowHandlingTrace::LineOf(work, toMs - fromMs, 0, At(fromMs), At(toMs)));
    }
    // Touches the program began, the last at lastAtMs (by default after the touch).
    void TouchesTraced(int starts, double lastAtMs = -1) {
        if (lastAtMs < 0) lastAtMs = 8.0 * (m_arrivalMs.size() + 2);
        for (int i = 0; i < starts; ++i)
            Traced("tapdeck: 12:00:00.000 " +
                   TouchTraceLine(0, {2000, 2000}, {400, 240}, At(lastAtMs - 40.0 * (starts - 1 - i))));
    }

    Excuse Judge(const Cut& cut, uint32_t pauseMs) {
        RecordRoad();
        return evidence.ExcuseOf({Touch()}, cut, pauseMs);
    }
    Excuse JudgeLift(const Cut& cut) { return Judge(cut, evidence.LiftMs()); }
    // Every loss of a stroke at once.
    Excuse JudgeLift(const std::vector<Cut>& losses) {
        RecordRoad();
        return evidence.ExcuseOf({Touch()}, losses, evidence.LiftMs());
    }
    // A touch cut in two, its second piece begun at lastAtMs (by default after the touch).
    Excuse JudgeSplit(double lastAtMs = -1) {
        TouchesTraced(2, lastAtMs);
        return JudgeLift(CTouchEvidence::TouchRoadCutOf(program, 0));
    }
    Excuse JudgeNoTouch() { return JudgeLift(CTouchEvidence::TouchRoadCutOf(program, 0)); }

    CRecordedController controller;
    CReportArrivals road;
    CHoldUpLog mainThread{CMainThreadWatch::kKeptMs};
    CHoldUpLog probe{CSchedulingProbe::kKeptMs};
    CRecordedProgram program;
    CTouchEvidence evidence{controller, road, mainThread, probe};

private:
    void RecordRoad() {
        for (size_t i = 0; i < m_arrivalMs.size(); ++i)
            road.Record(At(m_arrivalMs[i]), CRecordedController::Report(static_cast<uint32_t>(i)));
    }
    CTouchEvidence::Samples Touch() { return {0, controller.InputQueued(), m_t0}; }

    const LONGLONG m_t0 = counters::Now();
    std::vector<double> m_arrivalMs;
};

// A drag of 40 samples 20 raw units apart along x.
std::vector<POINT> Drag() {
    std::vector<POINT> stroke;
    for (LONG i = 0; i < 40; ++i) stroke.push_back({1000 + 20 * i, 1000});
    return stroke;
}
// Its one touch as the program traced it, in the program's own lines: at the stroke's
// samples `at`, in their order.
void DragTraced(CRecordedRoad& r, const std::vector<LONG>& at) {
    for (size_t i = 0; i < at.size(); ++i)
        r.Traced("tapdeck: 12:00:00.000 " + TouchTraceLine(i == 0 ? 0 : 1, {1000 + 20 * at[i], 1000}, {150, 300}, 0));
}
// Samples from..to-1.
std::vector<LONG> Steps(LONG from, LONG to) {
    std::vector<LONG> at;
    for (LONG i = from; i < to; ++i) at.push_back(i);
    return at;
}
std::vector<LONG> operator+(std::vector<LONG> a, const std::vector<LONG>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The drag, whose one touch the program began `steps` steps along: it lost that many
// steps' time of the stroke's start.
Excuse JudgeStartLost(CRecordedRoad& r, LONG steps = 10) {
    DragTraced(r, {steps});
    return r.JudgeLift(CTouchEvidence::StrokeLossesOf(r.program, 0, Drag()));
}
// The same drag, whose one touch the program traced from where it landed, one step at
// a time to the stroke's sample 5, then `steps` steps further at once: past eight, it
// lost that many steps' time of the stroke from sample 6 on (due 56 ms after t0).
Excuse JudgePathLost(CRecordedRoad& r, LONG steps) {
    DragTraced(r, Steps(0, 6) + Steps(5 + steps, 40));
    return r.JudgeLift(CTouchEvidence::StrokeLossesOf(r.program, 0, Drag()));
}
// The same drag traced at `at`: every loss judged.
Excuse JudgeDrag(CRecordedRoad& r, const std::vector<LONG>& at) {
    DragTraced(r, at);
    return r.JudgeLift(CTouchEvidence::StrokeLossesOf(r.program, 0, Drag()));
}
// The main thread held up for ms from the touch's start, and the test's own thread of
// its priority with it: what no witness makes a loss of the main thread.
void MachineStarvedAll(CRecordedRoad& r, double ms) {
    r.MainThreadHeldUp(0, ms);
    r.ProbeHeldUp(0, ms);
}
// The device link's poll held up lateMs from atMs on, and the test's own thread of the
// main thread's priority with it: a witness outside the program saw it too.
void PollSeenOutside(CRecordedRoad& r, double lateMs, double atMs) {
    r.PollTraced(lateMs, atMs);
    r.ProbeHeldUp(atMs, atMs + lateMs);
}
// Samples `late` of the touch handed over ms late each.
void Late(CRecordedRoad& r, const std::vector<size_t>& late, uint32_t ms) {
    for (const size_t i : late) r.controller.lateness[i] = ms;
}
// A stroke of 16 samples 158 raw units apart along x, taken for a tap: a tap's reach
// takes none of its steps, so the program lost its first 120 ms.
Excuse JudgeTakenForTap(CRecordedRoad& r) {
    std::vector<POINT> stroke;
    for (LONG i = 0; i < 16; ++i) stroke.push_back({3000 - 158 * i, 2000});
    return r.JudgeLift(CTouchEvidence::TakenForTap(stroke));
}
// A calibration round begun again by the page's own pause of 300 ms.
Excuse JudgeRestarted(CRecordedRoad& r) {
    return r.Judge(CTouchEvidence::Restarted("the page started again at target 1"), 300);
}

struct Row {
    const char* name;
    size_t samples;
    std::function<Excuse(CRecordedRoad&)> judge;
    const char* cause;  // "harness", "load", or null: no excuse
    const char* says;   // a part of the reason
};

const Row kRows[] = {
    // The harness: a sample handed over as late as the lift's pause less two periods.
    {"a sample 48 ms late", 12, [](CRecordedRoad& r) { Late(r, {5}, 48); return r.JudgeSplit(); }, "harness",
     "a sample came 48 ms late"},
    {"a sample 47 ms late", 12, [](CRecordedRoad& r) { Late(r, {5}, 47); return r.JudgeSplit(); }, nullptr,
     "the program cut it into 2 touches although the controller kept its pace"},
    // ... only where such a pause makes the loss: between the fourth sample and the
    // program's last piece of a touch cut in two; for a touch lost whole, where every
    // piece the pauses leave is no longer than a landing (three samples); for a start
    // lost, where the pieces before the first that makes a touch are, and that one
    // begins within eight steps of where the program began; never for a way lost, a
    // stroke taken for a tap or a touch traced whole.
    {"a single sample 48 ms late before the fourth: the rest makes a touch, none lost whole", 12,
     [](CRecordedRoad& r) { Late(r, {3}, 48); return r.JudgeNoTouch(); }, nullptr,
     "the program traced no touch for it although"},
    {"samples 48 ms late before the fourth, seventh and tenth: no piece makes a touch", 12,
     [](CRecordedRoad& r) { Late(r, {3, 6, 9}, 48); return r.JudgeNoTouch(); }, "harness", "a sample came 48 ms late"},
    {"samples 48 ms late before the fourth and the eighth: a piece of four makes a touch", 12,
     [](CRecordedRoad& r) { Late(r, {3, 7}, 48); return r.JudgeNoTouch(); }, nullptr,
     "the program traced no touch for it although"},
    {"a sample 48 ms late after the fourth, the touch lost whole", 12,
     [](CRecordedRoad& r) { Late(r, {4}, 48); return r.JudgeNoTouch(); }, nullptr,
     "the program traced no touch for it although"},
    {"a sample 48 ms late before the fourth, the touch cut in two", 12,
     [](CRecordedRoad& r) { Late(r, {2}, 48); return r.JudgeSplit(); }, nullptr,
     "the program cut it into 2 touches although"},
    {"a sample 48 ms late after the program began its last piece, the touch cut in two", 12,
     [](CRecordedRoad& r) { Late(r, {10}, 48); return r.JudgeSplit(60); }, nullptr,
     "the program cut it into 2 touches although"},
    {"a single sample 48 ms late before the fourth, a start lost within the landing and mean after it", 40,
     [](CRecordedRoad& r) { Late(r, {3}, 48); return JudgeStartLost(r, 11); }, "harness", "a sample came 48 ms late"},
    {"a single sample 48 ms late before the fourth, a start lost further", 40,
     [](CRecordedRoad& r) { Late(r, {3}, 48); return JudgeStartLost(r, 12); }, nullptr,
     "12 steps along the stroke although"},
    {"a single sample 48 ms late before the sixth: a touch begun before it, no start lost", 40,
     [](CRecordedRoad& r) { Late(r, {5}, 48); return JudgeStartLost(r); }, nullptr,
     "10 steps along the stroke although"},
    {"a sample 48 ms late after a start lost", 40, [](CRecordedRoad& r) { Late(r, {20}, 48); return JudgeStartLost(r); },
     nullptr, "10 steps along the stroke although"},
    {"a sample 48 ms late, a stroke taken for a tap", 16,
     [](CRecordedRoad& r) { Late(r, {3}, 48); return JudgeTakenForTap(r); }, nullptr,
     "the program ended its one touch where it landed although"},
    {"a sample 48 ms late, the one touch traced whole", 12,
     [](CRecordedRoad& r) {
         Late(r, {5}, 48);
         r.TouchesTraced(1);
         return r.JudgeLift(CTouchEvidence::TouchRoadCutOf(r.program, 0));
     },
     nullptr, "the program traced the one touch it was given"},
    // Samples the controller never handed over: the program never had them.
    {"the controller handed over 2 of 12 samples, the touch lost whole", 12,
     [](CRecordedRoad& r) { r.controller.notHandedOver = 10; return r.JudgeNoTouch(); }, "harness",
     "the controller handed over 2 of its 12 samples"},
    {"the controller handed over 10 of 12 samples: a touch of them, none lost whole", 12,
     [](CRecordedRoad& r) { r.controller.notHandedOver = 2; return r.JudgeNoTouch(); }, nullptr,
     "the program traced no touch for it although"},
    // A record the controller no longer keeps tells nothing: a held finger longer than
    // its record is judged by what the record still holds.
    {"a calibration round begun again, a late sample among the records no longer kept", 300,
     [](CRecordedRoad& r) {
         r.controller.forgotten = 44;
         Late(r, {10}, 300);
         return JudgeRestarted(r);
     },
     nullptr, "the page started again at target 1 although"},
    {"a calibration round begun again, a late sample among the records still kept", 300,
     [](CRecordedRoad& r) {
         r.controller.forgotten = 44;
         Late(r, {200}, 300);
         return JudgeRestarted(r);
     },
     "harness", "a sample came 300 ms late"},
    // A touch the program said it left alone was its own decision.
    {"samples 48 ms late, the touch left alone", 12,
     [](CRecordedRoad& r) {
         Late(r, {3, 6, 9}, 48);
         r.Traced("tapdeck: 12:00:00.000 left a touch beginning on device 1 alone: no touch device is chosen yet");
         return r.JudgeNoTouch();
     },
     nullptr, "left a touch beginning on device 1 alone: no touch device is chosen yet: its own decision"},
    // The test's own reader: no sample for the lift's pause less a period.
    {"the test's reader paused 56 ms", 12, [](CRecordedRoad& r) { r.ReaderPause(5, 56); return r.JudgeSplit(); },
     "load", "the test's own reader of the controller got sample 5 of 12 56 ms after the one before"},
    {"the test's reader paused 55 ms", 12, [](CRecordedRoad& r) { r.ReaderPause(5, 55); return r.JudgeSplit(); },
     nullptr, "the longest pause 55 ms"},
    {"the test's reader paused 56 ms, a way lost", 40,
     [](CRecordedRoad& r) { r.ReaderPause(6, 56); return JudgePathLost(r, 10); }, nullptr,
     "10 steps along the stroke although"},
    {"the test's reader paused 56 ms before the fourth sample, a start lost", 40,
     [](CRecordedRoad& r) { r.ReaderPause(3, 56); return JudgeStartLost(r); }, "load",
     "the test's own reader of the controller got sample 3 of 40 56 ms after the one before"},
    // The program's own reader of the controller, traced by its device link with a small
    // own share, and held up outside the program for half of it and for so much that
    // the rest alone makes no such pause: the test's own reader got no sample, or its
    // thread of the program's main thread's priority did not run.
    {"the program's reader held up 56 ms alone", 12,
     [](CRecordedRoad& r) { r.ReaderTraced(56, 0.5, 40); return r.JudgeSplit(); }, nullptr,
     "the program's own reader held up 56 ms"},
    {"the program's reader held up 56 ms, the test's reader paused for half of it", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(56, 0.5, 40);
         r.ReaderPause(5, 28.5);
         return r.JudgeSplit();
     },
     "load", "the program's own reader of the controller got a sample 56 ms after the one before"},
    {"the program's reader held up 56 ms, the test's reader paused for less than half of it", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(56, 0.5, 40);
         r.ReaderPause(5, 27.5);
         return r.JudgeSplit();
     },
     nullptr, "the program's own reader held up 56 ms"},
    {"the program's reader held up 56 ms, the test's thread held up for half of it", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(56, 0.5, 40);
         r.ProbeHeldUp(40, 69);
         return r.JudgeSplit();
     },
     "load", "the test's own thread of the program's main thread's priority was held up 29 ms of it"},
    {"the program's reader held up 200 ms, the test's thread for all but 55 ms of it", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(200, 0.5, 40);
         r.ProbeHeldUp(40, 185);
         return r.JudgeSplit();
     },
     "load", "got a sample 200 ms after the one before"},
    {"the program's reader held up 200 ms, the test's thread for half of it: the rest alone makes the pause", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(200, 0.5, 40);
         r.ProbeHeldUp(40, 141);
         return r.JudgeSplit();
     },
     nullptr, "the program's own reader held up 200 ms"},
    {"the program's reader held up 55 ms", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(55, 0.5, 40);
         r.ProbeHeldUp(40, 95);
         return r.JudgeSplit();
     },
     nullptr, "the program's own reader held up 55 ms"},
    // ... never over work the program traced of its own (also a line of it the test
    // cannot read), nor for another device.
    {"the program's reader held up 56 ms over a slow handler of its own", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(56, 0.5, 40);
         r.ReaderPause(5, 28.5);
         r.SlowHandling("message 0x000F (WM_PAINT)", 50, 70);
         return r.JudgeSplit();
     },
     nullptr, "the program cut it into 2 touches although"},
    {"the program's reader held up 56 ms, a slow-handling line the test cannot read", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(56, 0.5, 40);
         r.ReaderPause(5, 28.5);
         r.Traced("tapdeck: 12:00:00.000 slow handling: WM_PAINT in window class \"Static\" \"two");
         r.Traced("lines\" took 20.0 ms (counters 1 to 2)");
         return r.JudgeSplit();
     },
     nullptr, "the program cut it into 2 touches although"},
    {"the program's reader held up 56 ms over another reader of its own busy with a report", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(56, 0.5, 40);
         r.ReaderPause(5, 28.5);
         r.ReaderTraced(30, 9.0, 45, 0x1080);
         return r.JudgeSplit();
     },
     nullptr, "the program cut it into 2 touches although"},
    {"the program's reader of another device held up 56 ms", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(56, 0.5, 40, 0x1080);
         r.ReaderPause(5, 28.5);
         return r.JudgeSplit();
     },
     nullptr, "the program's own reader never behind the controller"},
    // ... and busy with the report before for a period: its own work held it up.
    {"the program's reader held up by its own 8 ms", 12,
     [](CRecordedRoad& r) {
         r.ReaderTraced(200, 8.0, 40);
         r.ProbeHeldUp(40, 185);
         return r.JudgeSplit();
     },
     nullptr, "the program's own reader held up only by its own work (200 ms, busy with the report before)"},
    // A late poll, which reads past what queued meanwhile, as long as it lasted and a
    // period: a touch lost whole where the pieces it leaves are no longer than a
    // landing, a start lost before the piece that makes the touch, never a split; a
    // part of a stroke no longer than it, where it lay. The program traces it itself:
    // only with a witness outside the program held up with it.
    {"a poll 93 ms late, the test's thread held up with it, the touch lost whole", 12,
     [](CRecordedRoad& r) { PollSeenOutside(r, 93, 20); return r.JudgeNoTouch(); }, "load",
     "the program's poll of the controller came 93 ms after it was due"},
    {"a poll 93 ms late alone, the touch lost whole", 12,
     [](CRecordedRoad& r) { r.PollTraced(93, 20); return r.JudgeNoTouch(); }, nullptr,
     "the program traced no touch for it although"},
    {"a poll 92 ms late, the touch lost whole", 12,
     [](CRecordedRoad& r) { PollSeenOutside(r, 92, 20); return r.JudgeNoTouch(); }, nullptr,
     "the program traced no touch for it although"},
    {"a poll 93 ms late that ended at the touch's first sample, the touch lost whole", 12,
     [](CRecordedRoad& r) { PollSeenOutside(r, 93, -90); return r.JudgeNoTouch(); }, nullptr,
     "the program traced no touch for it although"},
    {"a poll 300 ms late, the touch cut in two", 12,
     [](CRecordedRoad& r) { PollSeenOutside(r, 300, 20); return r.JudgeSplit(); }, nullptr, "its poll held up 300 ms"},
    {"a poll 93 ms late over the first eleven samples, a start lost 19 steps", 40,
     [](CRecordedRoad& r) { PollSeenOutside(r, 93, 0); return JudgeStartLost(r, 19); }, "load",
     "the program's poll of the controller came 93 ms after it was due"},
    {"a poll 93 ms late over the first eleven samples, a start lost 20 steps", 40,
     [](CRecordedRoad& r) { PollSeenOutside(r, 93, 0); return JudgeStartLost(r, 20); }, nullptr,
     "20 steps along the stroke although"},
    {"a poll 93 ms late over a way lost", 40, [](CRecordedRoad& r) { PollSeenOutside(r, 93, 50); return JudgePathLost(r, 10); },
     "load", "the program's poll of the controller came 93 ms after it was due"},
    {"a poll 93 ms late alone over a way lost", 40,
     [](CRecordedRoad& r) { r.PollTraced(93, 50); return JudgePathLost(r, 10); }, nullptr,
     "10 steps along the stroke although"},
    {"a poll 93 ms late 4 ms after a way lost", 40,
     [](CRecordedRoad& r) { PollSeenOutside(r, 93, 140); return JudgePathLost(r, 10); }, nullptr,
     "10 steps along the stroke although"},
    {"a poll 93 ms late after a way lost", 40,
     [](CRecordedRoad& r) { PollSeenOutside(r, 93, 200); return JudgePathLost(r, 10); }, nullptr,
     "10 steps along the stroke although"},
    {"a poll 93 ms late over a way 34 steps lost", 40,
     [](CRecordedRoad& r) { PollSeenOutside(r, 93, 100); return JudgePathLost(r, 34); }, nullptr,
     "34 steps along the stroke although"},
    // The calibration page's own pause, which a poll held up makes too.
    {"a poll 292 ms late, the calibration round begun again", 60,
     [](CRecordedRoad& r) { PollSeenOutside(r, 292, 100); return JudgeRestarted(r); }, "load",
     "took no sample for 292 ms: its thread woke that late"},
    {"a poll 292 ms late alone, the calibration round begun again", 60,
     [](CRecordedRoad& r) { r.PollTraced(292, 100); return JudgeRestarted(r); }, nullptr,
     "the page started again at target 1 although"},
    {"a poll 291 ms late, the calibration round begun again", 60,
     [](CRecordedRoad& r) { PollSeenOutside(r, 291, 100); return JudgeRestarted(r); }, nullptr,
     "the page started again at target 1 although"},
    // The main thread: its touch library takes each notification's own sample, so a
    // thread held up, however long, with no work of its own and whatever held up the
    // test's thread of its priority too, delays a touch but loses none of it.
    // Each loss it once excused is judged on a road of its own (a stroke's first loss
    // not excused would hide the rest): the first excused, else the way lost.
    {"the main thread held up, however long, excuses nothing", 40,
     [](CRecordedRoad& r) {
         CRecordedRoad start(40), tap(16);
         for (CRecordedRoad* road : {&r, &start, &tap}) MachineStarvedAll(*road, 5000);
         const Excuse losses[] = {JudgePathLost(r, 34), JudgeStartLost(start), JudgeTakenForTap(tap)};
         for (const Excuse& loss : losses)
             if (loss.cause) return loss;
         return losses[0];
     },
     nullptr, "34 steps along the stroke although"},
    {"the main thread held up 300 ms from a sample well after the first, a start lost", 40,
     [](CRecordedRoad& r) { r.MainThreadHeldUp(60, 360); return JudgeStartLost(r); }, nullptr,
     "not held up at the touch's first sample"},
    {"a way 10 steps lost, the main thread held up 300 ms from well after it", 40,
     [](CRecordedRoad& r) { r.MainThreadHeldUp(150, 450); return JudgePathLost(r, 10); }, nullptr,
     "not held up at the stroke's sample 6"},
    {"a way 34 steps lost in a handler of the program's own", 40,
     [](CRecordedRoad& r) {
         r.MainThreadHeldUp(50, 350);
         r.SlowHandling("the touch library's callback for a touch's move", 48, 350);
         return JudgePathLost(r, 34);
     },
     nullptr, "its own work over that time: the touch library's callback for a touch's move took 302 ms"},
    {"a start lost while the main thread was in a handler of the program's own", 40,
     [](CRecordedRoad& r) {
         r.MainThreadHeldUp(6, 300);
         r.SlowHandling("message 0x0113 (WM_TIMER)", 0, 300);
         return JudgeStartLost(r);
     },
     nullptr, "its own work over that time: message 0x0113 (WM_TIMER) took 300 ms"},
    // A slow-handling line the test cannot read (a window title cut it in two) is work
    // of the program's own, whenever it was.
    {"the main thread held up 80 ms, a slow-handling line the test cannot read", 40,
     [](CRecordedRoad& r) {
         r.MainThreadHeldUp(6, 88);
         r.Traced("tapdeck: 12:00:00.000 slow handling: WM_PAINT (wParam 0x0, lParam 0x0) in the window procedure of "
                  "window class \"Static\" \"two");
         r.Traced("lines\" took 80.0 ms (counters 1 to 2)");
         return JudgeStartLost(r);
     },
     nullptr, "its own work over that time: a line the test cannot read (slow handling: WM_PAINT"},
    {"the main thread held up 600 ms, the touch lost whole", 12,
     [](CRecordedRoad& r) {
         MachineStarvedAll(r, 600);
         return r.JudgeNoTouch();
     },
     nullptr, "the program's main thread's longest hold-up: 592 ms"},
    {"the main thread held up 600 ms, the touch cut in two", 12,
     [](CRecordedRoad& r) {
         MachineStarvedAll(r, 600);
         return r.JudgeSplit();
     },
     nullptr, "the program cut it into 2 touches although"},
    {"the main thread held up 1000 ms, the calibration round begun again", 60,
     [](CRecordedRoad& r) {
         MachineStarvedAll(r, 1000);
         return JudgeRestarted(r);
     },
     nullptr, "the page started again at target 1 although"},
    {"a way 8 steps along at once: none lost", 40, [](CRecordedRoad& r) { return JudgePathLost(r, 8); }, nullptr,
     "the program traced the one touch it was given"},
    // A stroke whose one touch the program traced in lines that give no point of its
    // way is not one traced whole: nothing excuses what it may have lost.
    {"a stroke traced in lines that give no point of its way", 40,
     [](CRecordedRoad& r) {
         r.ReaderPause(3, 56);
         r.Traced("tapdeck: 12:00:00.000 touch start somewhere the test cannot read (counter 1)");
         return r.JudgeLift(CTouchEvidence::StrokeLossesOf(r.program, 0, Drag()));
     },
     nullptr, "the program traced its one touch in lines that give no point of its way although"},
    // Every loss of a stroke is judged: a start lost and each jump, all excused.
    {"a start lost over a late poll, then a jump of the program's own", 40,
     [](CRecordedRoad& r) {
         PollSeenOutside(r, 93, 0);
         return JudgeDrag(r, Steps(10, 21) + Steps(30, 40));
     },
     nullptr, "from raw 1400,1000 to 1600,1000 at once, 10 steps along the stroke although"},
    {"two jumps, only the wider over a late poll", 40,
     [](CRecordedRoad& r) {
         PollSeenOutside(r, 93, 50);
         return JudgeDrag(r, Steps(0, 6) + Steps(15, 26) + Steps(34, 40));
     },
     nullptr, "from raw 1500,1000 to 1680,1000 at once, 9 steps along the stroke although"},
    {"two jumps, each over a late poll", 40,
     [](CRecordedRoad& r) {
         PollSeenOutside(r, 93, 50);
         PollSeenOutside(r, 93, 210);
         return JudgeDrag(r, Steps(0, 6) + Steps(15, 26) + Steps(34, 40));
     },
     "load", "the program's poll of the controller came 93 ms after it was due"},
    {"two jumps, each while the main thread was held up", 40,
     [](CRecordedRoad& r) {
         r.MainThreadHeldUp(54, 136);
         r.MainThreadHeldUp(214, 290);
         return JudgeDrag(r, Steps(0, 6) + Steps(15, 26) + Steps(34, 40));
     },
     nullptr, "from raw 1100,1000 to 1300,1000 at once, 10 steps along the stroke although"},
    // A program that ended or hangs is never given a touch again, whatever starved it:
    // the pauses that excuse a cut or a start lost above excuse nothing then.
    {"a program that ended", 12,
     [](CRecordedRoad& r) {
         r.ReaderPause(5, 100);
         r.program.gone = "it ended, exit code " + CTapdeckProcess::ExitCodeText(0xC0000005);
         return r.JudgeSplit();
     },
     nullptr,
     "the program cut it into 2 touches, and the program can be given no touch again: it ended, exit code 3221225477 "
     "(0xC0000005, an exception)"},
    {"a program that hangs", 40,
     [](CRecordedRoad& r) {
         r.ReaderPause(3, 56);
         r.program.gone = "its main thread did not answer a message within 5 s: it hangs";
         return JudgeStartLost(r);
     },
     nullptr, "the program can be given no touch again: its main thread did not answer a message within 5 s"},
};

// The pause that ends a touch is the one the program's touch road takes: twenty times
// the wired one for the model 108, and for the model 109 only once the program has
// started the library's handling again with its device chosen.
TEST(TouchEvidence, TheLiftIsThePauseTheRoadTakesForTheModel) {
    const struct {
        int model;
        bool startedAgain;
        uint32_t liftMs;
    } cases[] = {{102, false, 64}, {102, true, 64}, {108, false, 824}, {108, true, 824}, {109, false, 64},
                 {109, true, 824}};
    for (const auto& c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model) + (c.startedAgain ? ", handling started again" : ""));
        CRecordedRoad road(12);
        road.controller.model = c.model;
        road.Traced("tapdeck: 12:00:00.000 touch device 1 selected (type 110, adapter PMRSIM0004)");
        if (c.startedAgain) road.Traced("tapdeck: 12:00:00.000 touch device found again as 2");
        EXPECT_EQ(c.liftMs, road.evidence.LiftMs());
    }
}

TEST(TouchEvidence, ExcusesATouchOnlyOnEvidenceOfTheHarnessOrTheMachineLongEnoughToLoseIt) {
    for (const Row& row : kRows) {
        CRecordedRoad road(row.samples);
        const Excuse excuse = row.judge(road);
        EXPECT_STREQ(excuse.cause, row.cause) << row.name << ": " << excuse.reason;
        EXPECT_NE(excuse.reason.find(row.says), std::string::npos)
            << row.name << ": the reason does not say \"" << row.says << "\": " << excuse.reason;
    }
}

// The window of a thread that takes no message until released, then takes every
// message until it ends.
class CWindowThatHangs {
public:
    CWindowThatHangs() : m_thread([this] { Run(); }) { WaitForSingleObject(m_created, INFINITE); }
    ~CWindowThatHangs() {
        SetEvent(m_release);
        SetEvent(m_end);
        m_thread.join();
        CloseHandle(m_created);
        CloseHandle(m_release);
        CloseHandle(m_end);
    }
    HWND window = nullptr;
    void Release() { SetEvent(m_release); }

private:
    void Run() {
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetEvent(m_created);
        WaitForSingleObject(m_release, INFINITE);
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            if (MsgWaitForMultipleObjects(1, &m_end, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) break;
        }
        DestroyWindow(window);
    }

    HANDLE m_created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread m_thread;
};

// A message the watch gave up on measured nothing: a program that died or hangs is
// asked whether it still answers, never taken for one held up. Only the message that
// the thread answered once released is a hold-up, and it ended then.
TEST(MainThreadWatch, KeepsNoHoldUpForAMessageItGaveUpOn) {
    CWindowThatHangs hanging;
    ASSERT_NE(hanging.window, nullptr);
    CMainThreadWatch watch;
    const LONGLONG watched = counters::Now();
    watch.Watch(hanging.window);
    // Long enough for the watch to give one message up.
    Sleep(CMainThreadWatch::kAnswerWaitMs + 500);
    const LONGLONG released = counters::Now();
    hanging.Release();
    // The message the thread answered once released, which the watch keeps then.
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(10))
        if (watch.HoldUps().GoingOnAt(released, released).Found()) break;
    watch.Stop();
    const CHoldUpLog::HoldUp longest = watch.HoldUps().LongestFrom(watched, released);
    EXPECT_GE(longest.to, released) << "a hold-up of " << counters::ToMs(longest.to - longest.from)
                                    << " ms ended while the thread took no message";
}

// The main program's stand-in, started as the touch tests start the program, once its
// window is there.
class CStandin {
public:
    CStandin() {
        static int standins = 0;
        const std::wstring event =
            L"TapdeckStandin" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++standins);
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
        hanging = CreateEventW(nullptr, TRUE, FALSE, (event + programstandin::kHangingSuffix).c_str());
        started = process.Start(L"tapdeck_program_standin.exe", event + L" " + std::to_wstring(GetCurrentProcessId()),
                                false) &&
                  WaitForSingleObject(ready, kProgramStepMs) == WAIT_OBJECT_0;
        CloseHandle(ready);
        window = process.MainWindow();
    }
    ~CStandin() { CloseHandle(hanging); }
    CStandin(const CStandin&) = delete;
    CStandin& operator=(const CStandin&) = delete;
    // Tells it to hang, and waits until it does.
    bool Hang() {
        return PostMessageW(window, programstandin::kHang, 0, 0) &&
               WaitForSingleObject(hanging, kProgramStepMs) == WAIT_OBJECT_0;
    }
    CTapdeckProcess process;
    bool started = false;
    HWND window = nullptr;

private:
    HANDLE hanging = nullptr;
};

// The touch tests ask the program itself whether it still answers before any touch is
// played again: a real program that ended is told by its exit code, one that hangs as
// hanging, and neither is excused, whatever starved the touch; the watch of its main
// thread keeps no hold-up for a thread that stopped answering.
TEST(TapdeckProcess, AProgramThatEndedOrHangsIsToldAsSuchAndNeverExcused) {
    {
        CStandin standin;
        ASSERT_TRUE(standin.started && standin.window);
        EXPECT_EQ(standin.process.WhyNotAnswering(), "");
        PostMessageW(standin.window, programstandin::kEnd, 0xC0000005, 0);
        ASSERT_NE(standin.process.WaitForExit(kProgramStepMs), -1);
        const std::string ended = "it ended, exit code 3221225477 (0xC0000005, an exception)";
        EXPECT_EQ(standin.process.WhyNotAnswering(), ended);
        CRecordedRoad road(12);
        road.evidence.ReadTraceOf(standin.process);
        road.ReaderPause(5, 100);
        const Excuse excuse = road.JudgeSplit();
        EXPECT_EQ(excuse.cause, nullptr) << excuse.reason;
        EXPECT_TRUE(excuse.programGone);
        EXPECT_NE(excuse.reason.find("the program can be given no touch again: " + ended), std::string::npos)
            << excuse.reason;
    }
    {
        CStandin standin;
        ASSERT_TRUE(standin.started && standin.window);
        CMainThreadWatch watch;
        watch.Watch(standin.window);
        ASSERT_TRUE(standin.Hang());
        const std::string hangs = "its main thread did not answer a message within 5 s: it hangs";
        EXPECT_EQ(standin.process.WhyNotAnswering(), hangs);
        const LONGLONG asked = counters::Now();
        EXPECT_FALSE(watch.HoldUps().GoingOnAt(asked, asked).Found()) << "a thread that hangs was taken for one held up";
        watch.Stop();
        // The test's reader's pause before the fourth sample, which excuses the start
        // lost of a program that answers (a row above), excuses nothing here.
        CRecordedRoad road(40);
        road.evidence.ReadTraceOf(standin.process);
        road.ReaderPause(3, 56);
        const Excuse excuse = JudgeStartLost(road);
        EXPECT_EQ(excuse.cause, nullptr) << excuse.reason;
        EXPECT_TRUE(excuse.programGone);
        EXPECT_NE(excuse.reason.find(hangs), std::string::npos) << excuse.reason;
    }
}

}  // namespace
