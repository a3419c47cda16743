// What the touch tests measured of a touch the program did not answer as it should,
// and whether that excuses playing it again: the simulated controller's own pace
// (the harness lost the touch), and the pace of the road to the program while the
// touch played (the machine held the program's touch road up). Anything else is the
// program's doing.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MainThreadWatch.h"
#include "ReportArrivals.h"
#include "SimulatedMonitor.h"
#include "TapdeckProcess.h"

class CTouchEvidence {
public:
    // A controller's report period.
    static constexpr uint32_t kReportMs = 8;

    // monitor: the plugged monitor whose controller plays the touches; road: the test's
    // own reader of that controller; mainThread: the watch on the program's main thread.
    CTouchEvidence(CSimulatedTouchMonitor& monitor, CReportArrivals& road, CMainThreadWatch& mainThread)
        : m_monitor(monitor), m_road(road), m_mainThread(mainThread) {}
    CTouchEvidence(const CTouchEvidence&) = delete;
    CTouchEvidence& operator=(const CTouchEvidence&) = delete;

    // The controller's reports first..end-1: the samples of one touch, and when the
    // first was queued (performance counter).
    struct Samples {
        uint32_t first, end;
        LONGLONG queued;
    };
    // The program whose trace tells when its own reader of the controller fell behind
    // (its device link traces each time reports reached that reader all at once after a
    // gap); set when it starts.
    void ReadTraceOf(CTapdeckProcess& program) { m_program = &program; }

    // The samples of the next touch start with the controller's next report.
    Samples NextTouch() {
        const uint32_t next = Controller().InputQueued();
        return {next, next, CMainThreadWatch::Now()};
    }
    // ... and end with the last report queued so far.
    void Ended(Samples& touch) { touch.end = Controller().InputQueued(); }

    // The pause between samples the touch library takes for a lifted finger: it polls
    // every 8 ms; three empty polls the filters swallow, then the tracker ends the touch
    // on five more, on twenty times as many for the models whose releases come in bursts.
    uint32_t LiftMs() const {
        const int endFactor = m_monitor.Kind().model == 108 || m_monitor.Kind().model == 109 ? 20 : 1;
        return (3 + 5 * endFactor) * kReportMs;
    }
    // Touches the program did not answer, judged by the pace the simulated controller
    // kept while it played their samples. A real controller reports every 8 ms; on a
    // loaded machine the simulation's driver may hand a sample over so late that the
    // program takes the pause for a finger that left (pauseMs: a lift, or the longer
    // pause a page allows). Then the harness lost the touch, and the answer says why;
    // empty when every sample came within that pause: the controller kept its pace.
    std::string HarnessLossOf(const std::vector<Samples>& touches, uint32_t pauseMs) {
        for (const Samples& touch : touches) {
            const std::vector<uint32_t> late = Controller().InputLateness(touch.first, touch.end);
            if (late.size() != touch.end - touch.first) return "the controller did not deliver all its samples";
            // The first sample's delay is no pause within the touch.
            for (size_t i = 1; i < late.size(); ++i)
                if (late[i] >= HeldBackMs(pauseMs))
                    return "a sample came " + std::to_string(late[i]) + " ms late, a pause of " +
                           std::to_string(pauseMs) + " ms the program takes for a finger that left";
        }
        return "";
    }
    // What the program's trace shows of a touch it was given, since the trace's line
    // mark: empty when it traced one touch, else that it traced none or cut it into
    // several (a touch cut into pieces of three samples or fewer leaves no touch at all:
    // the touch library takes the first three samples of every touch for a landing).
    static constexpr const char* kCutInto = "the program cut it into ";
    static std::string TouchRoadCutOf(CTapdeckProcess& program, size_t mark) {
        int starts = 0;
        for (const std::string& line : program.LinesFrom(mark)) starts += line.find("touch start") != std::string::npos;
        if (starts == 1) return "";
        return starts == 0 ? std::string("the program traced no touch for it")
                           : kCutInto + std::to_string(starts) + " touches";
    }
    // What the program's trace shows of a stroke (its first two raw samples given) that
    // it traced as one touch, since the trace's line mark: empty when that touch began
    // where the stroke did, else that it began far along it, its start lost (the touch
    // library takes three samples for a landing; eight steps leave room for its mean).
    static std::string StartLostOf(CTapdeckProcess& program, size_t mark, POINT first, POINT second) {
        int x = 0, y = 0;
        for (const std::string& line : program.LinesFrom(mark)) {
            const size_t at = line.find("touch start at raw ");
            if (at != std::string::npos && std::sscanf(line.c_str() + at, "touch start at raw %d,%d", &x, &y) == 2) {
                const LONG step = std::max(std::abs(second.x - first.x), std::abs(second.y - first.y));
                if (std::max(std::abs(x - first.x), std::abs(y - first.y)) <= 8 * step) return "";
                return "the program began its one touch only at raw " + std::to_string(x) + "," + std::to_string(y) +
                       ", far along the stroke";
            }
        }
        return "";
    }
    // Why a touch or a round of touches did not get its answer, and whether that
    // excuses playing it again. The harness lost it ("harness": the controller's own
    // lateness); or the program cut or lost it (cut, what its trace shows) while this
    // machine starved its touch road, as it would on a user's overloaded computer
    // ("load": StarvationOf). Otherwise the program lost it: no cause.
    struct Excuse {
        const char* cause = nullptr;
        std::string reason;
    };
    // timed: the pause is a time the program measures (a page's own), which a poll held
    // up makes too; a lift is told by empty polls, which a poll held up does not make.
    Excuse ExcuseOf(const std::vector<Samples>& touches, const std::string& cut, uint32_t pauseMs,
                    bool timed = false) {
        const std::string loss = HarnessLossOf(touches, pauseMs);
        if (!loss.empty()) return {"harness", loss};
        const std::string kept = "the controller kept its pace";
        if (cut.empty()) return {nullptr, kept + " and the program traced the one touch it was given"};
        const bool split = cut.rfind(kCutInto, 0) == 0;
        const std::string starved = StarvationOf(touches, pauseMs, timed, split);
        if (!starved.empty())
            return {"load", cut + " while " + kept + " and the machine starved its touch road: " + starved + " (" +
                                RoadText(touches) + ")"};
        return {nullptr, cut + " although " + kept + " and the machine did not hold its touch road up for a pause of " +
                             std::to_string(pauseMs) + " ms (" + RoadText(touches) + ")"};
    }
    // How late each sample of a touch came, for failure messages.
    std::string LatenessText(const Samples& touch) {
        std::string text;
        for (const uint32_t late : Controller().InputLateness(touch.first, touch.end))
            text += " " + std::to_string(late);
        return text;
    }

private:
    devicesim::SimDevice& Controller() { return m_monitor.Controller(); }

    // How long a sample must be held back to make a pause of pauseMs in what the program
    // polls: it comes a period after the one before, and the polls' phase adds up to
    // one more.
    static uint32_t HeldBackMs(uint32_t pauseMs) { return pauseMs - 2 * kReportMs; }

    // When the controller had handed over a touch's last sample, at the latest: each
    // sample comes a period after the one before, plus its lateness (which the
    // controller keeps in whole milliseconds, rounded down).
    LONGLONG HandedOverBy(const Samples& touch) {
        uint32_t ms = 0;
        for (const uint32_t late : Controller().InputLateness(touch.first, touch.end)) ms += kReportMs + late + 1;
        return touch.queued + CMainThreadWatch::MsToCounts(ms);
    }
    // The longest time the program's main thread was held up from a moment between the
    // touches' first sample and their last on, in ms, and when it began, in ms after the
    // touch was queued.
    struct HoldUpInTouch {
        double ms = 0, intoTouchMs = 0;
    };
    HoldUpInTouch LongestHoldUp(const std::vector<Samples>& touches) {
        HoldUpInTouch longest;
        for (const Samples& touch : touches) {
            const LONGLONG firstDue = touch.queued + CMainThreadWatch::MsToCounts(kReportMs);
            const CMainThreadWatch::HoldUp h = m_mainThread.LongestFrom(firstDue, HandedOverBy(touch));
            const double ms = CMainThreadWatch::CountsToMs(h.to - h.from);
            if (h.Found() && ms > longest.ms) longest = {ms, CMainThreadWatch::CountsToMs(h.from - touch.queued)};
        }
        return longest;
    }
    // The longest pause between two samples of a touch as the test's own reader of the
    // controller (road) got them, and how many of them reached it.
    struct RoadPause {
        double ms = 0;
        size_t before = 0;  // the sample that came after it
        size_t reached = 0, samples = 0;
    };
    RoadPause LongestRoadPause(const Samples& touch) {
        const std::vector<devicesim::Bytes> samples = Controller().InputReports(touch.first, touch.end);
        RoadPause pause;
        pause.samples = samples.size();
        LONGLONG previous = 0;
        for (const CReportArrivals::Arrival& arrival : m_road.Since(touch.queued)) {
            if (pause.reached == samples.size()) break;
            if (arrival.bytes != samples[pause.reached]) continue;  // not the touch's (an answer)
            const double ms = CMainThreadWatch::CountsToMs(arrival.at - previous);
            if (pause.reached > 0 && ms > pause.ms) {
                pause.ms = ms;
                pause.before = pause.reached;
            }
            previous = arrival.at;
            ++pause.reached;
        }
        return pause;
    }
    // Evidence, measured while the touches played, that the machine held up the
    // program's touch road for as long as makes a pause of pauseMs: the test's own reader
    // of the controller got no sample for that long less a period (the polls' phase); or
    // the program's own reader got none for that long, and then several at once (they
    // had waited for it: its device link traces that); for a timed pause, the program's
    // poll took no sample for that long (its thread woke late, traced too). Only a
    // touch lost whole or in part, not one cut into touches (split), is excused by what
    // holds up the road after the reader: the program's poll coming so late that its
    // device link took it for a late poll, which reads on past the reports that queued
    // meanwhile and tells the client none of them (not for a page's timed pause); or
    // the program's main thread, where the touch library takes the current sample for
    // each notification, held up HeldBackMs(pauseMs) from a moment while the controller
    // handed the samples over on. The notifications wait for it in their order, the
    // lift's with them, so it may lose where the finger went but never ends a touch.
    // Empty without evidence.
    std::string StarvationOf(const std::vector<Samples>& touches, uint32_t pauseMs, bool timed, bool split) {
        for (const Samples& touch : touches) {
            const RoadPause pause = LongestRoadPause(touch);
            if (pause.ms + kReportMs >= pauseMs)
                return "the test's own reader of the controller got sample " + std::to_string(pause.before) + " of " +
                       std::to_string(pause.samples) + " " + Ms(pause.ms) + " ms after the one before (a pause of " +
                       std::to_string(pauseMs) + " ms needs " + std::to_string(pauseMs - kReportMs) + ")";
        }
        std::string reader = ReaderHeldUp(touches, pauseMs);
        if (!reader.empty()) return reader;
        const double poll = LongestHoldUpTraced(touches, kPollHeldUp).ms;
        if (timed && poll + kReportMs >= pauseMs)
            return "the program's poll of the controller took no sample for " + Ms(poll) +
                   " ms: its thread woke that late (a pause of " + std::to_string(pauseMs) + " ms needs " +
                   std::to_string(pauseMs - kReportMs) + ")";
        const double latePoll = LongestHoldUpTraced(touches, kPollHeldUp, true).ms;
        if (!split && !timed && latePoll + kReportMs > kLatePollMs)
            return "the program's poll of the controller came " + Ms(latePoll) +
                   " ms after it was due, more than " + std::to_string(kLatePollMs) +
                   " ms after the one before: its device link reads past what queued meanwhile on a poll that late";
        const HoldUpInTouch h = LongestHoldUp(touches);
        if (!split && h.ms >= HeldBackMs(pauseMs))
            return "the program's main thread, where its touch library takes each sample, answered a message only " +
                   Ms(h.ms) + " ms after it was sent, " + Ms(h.intoTouchMs) +
                   " ms after the touch was queued (a pause of " + std::to_string(pauseMs) + " ms needs " +
                   std::to_string(HeldBackMs(pauseMs)) + ")";
        // A reader still held up has not traced it yet: it does once it reads again.
        for (const DWORD start = GetTickCount(); reader.empty() && GetTickCount() - start < kReaderCatchUpMs; Sleep(20))
            reader = ReaderHeldUp(touches, pauseMs);
        return reader;
    }
    // The program's own reader's hold-up while the touches played, when it was long
    // enough to make a pause of pauseMs; empty otherwise.
    std::string ReaderHeldUp(const std::vector<Samples>& touches, uint32_t pauseMs) {
        const HoldUpTraced reader = LongestHoldUpTraced(touches, kReaderHeldUp);
        if (reader.ms + kReportMs < pauseMs) return "";
        return "the program's own reader of the controller got a sample " + Ms(reader.ms) +
               " ms after the one before and the next " + Ms1(reader.nextMs) +
               " ms after it, both waiting for it by then (a pause of " + std::to_string(pauseMs) + " ms needs " +
               std::to_string(pauseMs - kReportMs) + ")";
    }
    // A poll of a device more than this after its last one is a late poll to the device link.
    static constexpr uint32_t kLatePollMs = 100;
    // How long a touch that has no other evidence waits for its program's reader to
    // trace a hold-up: only a lost or cut touch waits, never one that passes.
    static constexpr DWORD kReaderCatchUpMs = 5000;
    // What the test measured of the touches' road, for failure messages.
    std::string RoadText(const std::vector<Samples>& touches) {
        std::string text;
        for (const Samples& touch : touches) {
            const RoadPause pause = LongestRoadPause(touch);
            text += (text.empty() ? "" : "; ") + std::to_string(pause.reached) + " of " +
                    std::to_string(pause.samples) + " samples reached the test's reader, the longest pause " +
                    Ms(pause.ms) + " ms";
        }
        const double reader = LongestHoldUpTraced(touches, kReaderHeldUp).ms;
        const double poll = LongestHoldUpTraced(touches, kPollHeldUp).ms;
        const double longest = LongestHoldUp(touches).ms;
        return text + "; the program's own reader " +
               (reader > 0 ? "held up " + Ms(reader) + " ms" : "never behind the controller") + ", its poll " +
               (poll > 0 ? "held up " + Ms(poll) + " ms" : "on time") +
               "; the program's main thread's longest hold-up: " +
               (longest > 0 ? Ms(longest) + " ms" : "none of " + Ms(CMainThreadWatch::kKeptMs) + " ms or more");
    }
    // What the program's device link traces when it was held up: its reader got reports
    // all at once after a gap (the first counter is the report before the gap), or its
    // poll's thread woke late (the first counter is when the tick was due).
    struct TracedHoldUp {
        const char* text;    // where the line's numbers start
        const char* format;  // the hold-up (ms), the reader's own share (ms), the burst (ms)
        int fields;
    };
    static constexpr TracedHoldUp kReaderHeldUp = {
        "HID reader held up:", " a report of device %*x read %lf ms after the one before (handled within %lf ms), the next %lf",
        3};
    static constexpr TracedHoldUp kPollHeldUp = {"poll held up:", " a tick came %lf ms after it was due", 1};
    struct HoldUpTraced {
        double ms = 0, nextMs = 0;
    };
    // The longest such hold-up that began from a sample of the touches on, while the
    // controller handed them over (what was held back reaches the road, and the link
    // traces it, once the thread runs again); overlapping: any that ended after the
    // first sample came and began before the last (a late poll loses what queued
    // during it, whenever it began).
    HoldUpTraced LongestHoldUpTraced(const std::vector<Samples>& touches, const TracedHoldUp& kind,
                                     bool overlapping = false) {
        HoldUpTraced longest;
        if (!m_program) return longest;
        const std::vector<std::string> lines = m_program->Lines();
        for (const Samples& touch : touches) {
            const LONGLONG handedOver = HandedOverBy(touch);
            for (const std::string& line : lines) {
                const size_t at = line.find(kind.text);
                const size_t counters = line.find("(counters ");
                double ms = 0, busy = 0, next = 0;
                long long began = 0, ended = 0;
                if (at == std::string::npos || counters == std::string::npos ||
                    std::sscanf(line.c_str() + counters, "(counters %lld to %lld)", &began, &ended) != 2 ||
                    std::sscanf(line.c_str() + at + std::strlen(kind.text), kind.format, &ms, &busy, &next) != kind.fields)
                    continue;
                // A reader that was busy with the report before is held up by its own work.
                if (busy >= kReportMs) continue;
                // A touch that only began late is not cut by it.
                const bool during = overlapping ? ended > touch.queued && began <= handedOver
                                                : began >= touch.queued && began <= handedOver;
                if (during && ms > longest.ms) longest = {ms, next};
            }
        }
        return longest;
    }
    static std::string Ms1(double ms) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.1f", ms);
        return text;
    }
    static std::string Ms(double ms) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.0f", ms);
        return text;
    }

    CSimulatedTouchMonitor& m_monitor;
    CReportArrivals& m_road;
    CMainThreadWatch& m_mainThread;
    CTapdeckProcess* m_program = nullptr;
};
