// What the touch tests measured of a touch the program did not answer as it should,
// and whether that excuses playing it again: the simulated controller's own pace
// (the harness lost the touch), and the pace of the road to the program while the
// touch played (the machine held the program's touch road up). Anything else is the
// program's doing, and so is everything a program that ended or hangs lost.
#pragma once

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HoldUpLog.h"
#include "ReportArrivals.h"
#include "TouchEvidenceSources.h"

class CTouchEvidence {
public:
    // A controller's report period.
    static constexpr uint32_t kReportMs = 8;

    // controller: the simulated controller that plays the touches; road: the test's own
    // reader of it; mainThread: the hold-ups of the program's main thread
    // (CMainThreadWatch); probe: those of a thread of the test's own of the main
    // thread's priority (CSchedulingProbe).
    CTouchEvidence(ITouchControllerRecord& controller, CReportArrivals& road, const CHoldUpLog& mainThread,
                   const CHoldUpLog& probe)
        : m_controller(controller), m_road(road), m_mainThread(mainThread), m_probe(probe) {}
    CTouchEvidence(const CTouchEvidence&) = delete;
    CTouchEvidence& operator=(const CTouchEvidence&) = delete;

    // The controller's reports first..end-1: the samples of one touch, when the first
    // was queued (performance counter), and how many lines the program had traced by
    // then (its trace's mark for the touch).
    struct Samples {
        uint32_t first, end;
        LONGLONG queued;
        size_t traced = 0;
    };
    // The program whose trace tells what it made of the touches and when its own
    // threads fell behind, and which is asked whether it still answers; set when it
    // starts.
    void ReadTraceOf(ITracedProgram& program) { m_program = &program; }

    // The samples of the next touch start with the controller's next report.
    Samples NextTouch() {
        const uint32_t next = m_controller.InputQueued();
        return {next, next, counters::Now(), m_program ? m_program->Lines().size() : 0};
    }
    // ... and end with the last report queued so far.
    void Ended(Samples& touch) { touch.end = m_controller.InputQueued(); }

    // The pause between samples the touch library takes for a lifted finger: it polls
    // every 8 ms; three empty polls the filters swallow, then the tracker ends the touch
    // on five more, on twenty times as many for the models whose releases come in bursts
    // as the library knows them when the program's handling of touches began.
    //
    // A touch cut in two is judged by the first of these pauses: the device link keeps
    // a touch's shorter pauses from the library until the touch's next sample, which
    // drops them, so only eight empty polls in a row end a touch or cut it.
    uint32_t LiftMs() const {
        const uint32_t endFactor = m_controller.EndsTouchesLate(HandlingStartedAgain()) ? 20 : 1;
        return (3 + 5 * endFactor) * kReportMs;
    }
    // Whether the program started the touch library's handling again once it had chosen
    // its device, as it traces.
    bool HandlingStartedAgain() const {
        if (!m_program) return false;
        for (const std::string& line : m_program->Lines())
            if (line.find(kHandlingStartedAgain) != std::string::npos) return true;
        return false;
    }
    static constexpr const char* kHandlingStartedAgain = "touch device found again as ";

    // What the program made of a touch it was given, as its trace shows.
    struct Cut {
        enum Kind {
            kNone,         // the one touch it was given, from where it began
            kNoTouch,      // no touch at all: the touch lost whole
            kSplit,        // several touches
            kStartLost,    // one touch of a stroke, begun far along it
            kTakenForTap,  // one touch of a stroke, ended where it landed
            kPathLost,     // one touch of a stroke, part of its way between two points lost
            kRestarted,    // a page's round of touches begun again on its own pause
            kWayUnread,    // one touch of a stroke, traced in lines that give none of its way
        };
        Kind kind = kNone;
        std::string text;  // what the trace shows, for messages
        // kStartLost, kTakenForTap, kPathLost: how long the samples that the program
        // cannot have got took to play, from the stroke's sample fromSample on (its
        // first, but for a way lost further along).
        double lostMs = 0;
        uint32_t fromSample = 0;
        // kSplit: when the program's main thread took the start of its last touch
        // (performance counter; 0: not traced): the pause that cut the touch came before.
        LONGLONG lastStartAt = 0;
        bool Empty() const { return kind == kNone; }
        bool LostInPart() const { return kind == kStartLost || kind == kTakenForTap || kind == kPathLost; }
    };
    // Whether the program traced one touch for a touch it was given, since the trace's
    // line mark, or none, or several (a touch cut into pieces of three samples or fewer
    // leaves no touch at all: the touch library takes the first three samples of every
    // touch for a landing).
    static constexpr const char* kCutInto = "the program cut it into ";
    static Cut TouchRoadCutOf(ITracedProgram& program, size_t mark) {
        int starts = 0;
        long long lastStartAt = 0;
        for (const std::string& line : LinesFrom(program, mark)) {
            const size_t start = line.find("touch start");
            if (start == std::string::npos) continue;
            ++starts;
            const size_t counter = line.find("(counter ", start);
            if (counter == std::string::npos || std::sscanf(line.c_str() + counter, "(counter %lld)", &lastStartAt) != 1)
                lastStartAt = 0;
        }
        if (starts == 1) return {};
        if (starts == 0) return {Cut::kNoTouch, "the program traced no touch for it"};
        Cut split = {Cut::kSplit, kCutInto + std::to_string(starts) + " touches"};
        split.lastStartAt = lastStartAt;
        return split;
    }
    // Whether the one touch the program traced for a stroke (its raw samples, 8 ms
    // apart), since the trace's line mark, began far along it, its start lost (the
    // touch library takes three samples for a landing; eight steps leave room for their
    // mean). A main thread held up takes, for each sample's notification, the newest
    // sample: the touch began at the step the stroke had reached when the thread ran
    // again, and the samples before it are what it lost.
    static Cut StartLostOf(ITracedProgram& program, size_t mark, const std::vector<POINT>& stroke) {
        const LONG step = StepOf(stroke);
        const std::vector<POINT> way = TracedWay(program, mark);
        if (step == 0 || way.empty()) return {};
        const LONG steps = Apart(way.front(), stroke.front()) / step;
        if (steps <= kLostSteps) return {};
        return {Cut::kStartLost,
                "the program began its one touch only at raw " + RawText(way.front()) + ", " + std::to_string(steps) +
                    " steps along the stroke",
                static_cast<double>(steps * kReportMs)};
    }
    // Where the one touch the program traced for a stroke (its raw samples, 8 ms
    // apart), since the trace's line mark, lost part of its way: each pair of its points
    // one after the other further apart than eight steps. A main thread held up takes,
    // for each sample's notification, the newest sample once it runs again: the touch
    // went on from where the stroke had got to by then, the samples between lost. The
    // touch library's points are the mean of its last five samples, the nearest of the
    // stroke's samples to the point before the jump two behind the newest the program
    // had taken; the lost part begins after it. Each jump is a loss of its own: one that
    // a hold-up explains hides no other.
    static std::vector<Cut> PathLossesOf(ITracedProgram& program, size_t mark, const std::vector<POINT>& stroke) {
        const LONG step = StepOf(stroke);
        const std::vector<POINT> way = TracedWay(program, mark);
        std::vector<Cut> jumps;
        for (size_t i = 1; step > 0 && i < way.size(); ++i) {
            const LONG steps = Apart(way[i], way[i - 1]) / step;
            if (steps <= kLostSteps) continue;
            jumps.push_back({Cut::kPathLost,
                             "the program's one touch went from raw " + RawText(way[i - 1]) + " to " + RawText(way[i]) +
                                 " at once, " + std::to_string(steps) + " steps along the stroke",
                             static_cast<double>(steps * kReportMs), NearestSample(stroke, way[i - 1]) + 1});
        }
        return jumps;
    }
    // Everything the program lost of a stroke it was given, since the trace's line mark:
    // the touch cut or lost whole; else its one touch's start lost and every jump along
    // its way. Empty when it traced the one touch, whole. A touch whose lines give no
    // point of its way cannot be judged whole: a loss no witness excuses.
    static std::vector<Cut> StrokeLossesOf(ITracedProgram& program, size_t mark, const std::vector<POINT>& stroke) {
        const Cut road = TouchRoadCutOf(program, mark);
        if (!road.Empty()) return {road};
        if (StepOf(stroke) > 0 && TracedWay(program, mark).empty())
            return {{Cut::kWayUnread, "the program traced its one touch in lines that give no point of its way"}};
        std::vector<Cut> losses;
        const Cut start = StartLostOf(program, mark, stroke);
        if (!start.Empty()) losses.push_back(start);
        for (const Cut& jump : PathLossesOf(program, mark, stroke)) losses.push_back(jump);
        return losses;
    }
    // What several losses were, for messages.
    static std::string TextOf(const std::vector<Cut>& cuts) {
        std::string text;
        for (const Cut& cut : cuts) text += (text.empty() ? "" : "; ") + cut.text;
        return text;
    }
    // A stroke (its raw samples, 8 ms apart, along a line) that the program took for a
    // tap, its one touch ended where it landed. The touch library takes a touch for a
    // tap when what it saw stayed within a box of kTapReachX raw units either side and
    // kTapReachY above and below: a main thread held up made it so only when it saw
    // none of the stroke's samples but its last ones within that reach.
    static Cut TakenForTap(const std::vector<POINT>& stroke) {
        Cut cut = {Cut::kTakenForTap, "the program ended its one touch where it landed"};
        if (stroke.size() < 2) return cut;
        const double steps = static_cast<double>(stroke.size() - 1);
        const double dx = std::abs(stroke.back().x - stroke.front().x) / steps;
        const double dy = std::abs(stroke.back().y - stroke.front().y) / steps;
        const double within = std::min(dx > 0 ? kTapReachX / dx : steps, dy > 0 ? kTapReachY / dy : steps);
        cut.lostMs = std::max(0.0, steps - static_cast<double>(static_cast<long>(within))) * kReportMs;
        return cut;
    }
    // A page's round of touches that it began again on its own pause (text says where).
    static Cut Restarted(const std::string& text) { return {Cut::kRestarted, text}; }

    // Why a touch or a round of touches did not get its answer, and whether that
    // excuses playing it again. The harness lost it ("harness": the controller's own
    // lateness); or the program cut or lost it (cut) while this machine starved its
    // touch road, as it would on a user's overloaded computer ("load": StarvationOf).
    // Otherwise the program lost it: no cause. Nothing excuses a touch to a program
    // that ended or no longer answers: it lost the touch by its own end (a crash, a
    // deadlock), which a touch or a test played again would hide.
    struct Excuse {
        const char* cause = nullptr;
        std::string reason;
        bool programGone = false;  // it ended or does not answer: nothing more to ask of it
    };
    // pauseMs: the pause without samples that cost the touch (a lift's, or a page's own).
    // Each witness excuses only the loss it can cause, and only where it lies in the
    // touches: see Pieces, HarnessLossOf and StarvationOf. A touch the program traced
    // whole has nothing to excuse, and a touch it said it left alone was its own decision.
    Excuse ExcuseOf(const std::vector<Samples>& touches, const Cut& cut, uint32_t pauseMs) {
        const std::string gone = m_program ? m_program->WhyNotAnswering() : "";
        if (!gone.empty())
            return {nullptr, (cut.Empty() ? "" : cut.text + ", and ") + "the program can be given no touch again: " + gone,
                    true};
        if (cut.Empty()) return {nullptr, "the program traced the one touch it was given"};
        const std::string leftAlone = LeftAlone(touches);
        if (!leftAlone.empty())
            return {nullptr, cut.text + ", and the program said it " + leftAlone +
                                 ": its own decision, which no load of the machine excuses"};
        const std::string kept = "the controller kept its pace where that could lose it";
        if (LostByPieces(cut)) return PiecesExcuse(touches, cut, pauseMs);
        const std::string loss = HarnessLossOf(touches, cut, pauseMs);
        if (!loss.empty()) return {"harness", cut.text + " after " + loss};
        const std::string starved = StarvationOf(touches, cut, pauseMs);
        if (!starved.empty())
            return {"load", cut.text + " while " + kept + " and the machine starved its touch road: " + starved + " (" +
                                RoadText(touches, cut) + ")"};
        return {nullptr, cut.text + " although " + kept + " and the machine did not hold its touch road up for a pause of " +
                             std::to_string(pauseMs) + " ms there (" + RoadText(touches, cut) + ")"};
    }
    // The same for every loss of one stroke (StrokeLossesOf): excused only when each
    // is; the answer is then the causes of all, else why the first not excused was not.
    Excuse ExcuseOf(const std::vector<Samples>& touches, const std::vector<Cut>& cuts, uint32_t pauseMs) {
        if (cuts.empty()) return ExcuseOf(touches, Cut{}, pauseMs);
        Excuse all;
        for (const Cut& cut : cuts) {
            const Excuse one = ExcuseOf(touches, cut, pauseMs);
            if (!one.cause) return one;
            // The machine's load is the graver cause: a test run again says it.
            if (!all.cause || std::string(one.cause) == "load") all.cause = one.cause;
            all.reason += (all.reason.empty() ? "" : "; and ") + one.reason;
        }
        return all;
    }
    // How late each sample of a touch came, for failure messages.
    std::string LatenessText(const Samples& touch) {
        const Played played = PlayedOf(touch);
        std::string text = played.forgotten ? " (the first " + std::to_string(played.forgotten) + " no longer kept)" : "";
        for (const HandedOver& sample : played.kept) text += " " + std::to_string(sample.lateMs);
        if (played.HandedOverCount() < played.samples)
            text += " (" + std::to_string(played.samples - played.HandedOverCount()) + " not handed over)";
        return text;
    }

    // How far a touch may wander and still be a tap, in raw units across and up and down.
    static constexpr double kTapReachX = 40, kTapReachY = 60;

private:
    using HandedOver = ITouchControllerRecord::HandedOver;

    // A stretch of performance-counter time.
    struct Span {
        LONGLONG from = 0, to = 0;
        bool Found() const { return to > from; }
        bool Meets(const Span& other) const { return from < other.to && to > other.from; }
        double OverlapMs(const Span& other) const {
            return counters::ToMs(std::max<LONGLONG>(0, std::min(to, other.to) - std::max(from, other.from)));
        }
    };
    // The touch library takes a touch's first three samples for its landing.
    static constexpr uint32_t kLandingSamples = 3;

    static std::vector<std::string> LinesFrom(ITracedProgram& program, size_t mark) {
        std::vector<std::string> lines = program.Lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(mark, lines.size())));
        return lines;
    }
    // What the program's device link traces when it was held up: its reader of a device
    // got reports all at once after a gap (the first counter is the report before the
    // gap), or its poll's thread woke late (the first counter is when the tick was due).
    struct TracedHoldUp {
        const char* text;    // where the line's numbers start
        const char* format;  // [the device,] the hold-up (ms)[, the reader's own share (ms), the burst (ms)]
        bool ofADevice;
    };
    static constexpr TracedHoldUp kReaderHeldUp = {
        "HID reader held up:",
        " a report of device %x read %lf ms after the one before (handled within %lf ms), the next %lf", true};
    static constexpr TracedHoldUp kPollHeldUp = {"poll held up:", " a tick came %lf ms after it was due", false};
    struct TracedLine {
        unsigned device = 0;
        double ms = 0, busyMs = 0, nextMs = 0;
        Span span;
    };
    // Every line of that kind the program traced.
    std::vector<TracedLine> TracedHoldUps(const TracedHoldUp& kind) {
        std::vector<TracedLine> found;
        if (!m_program) return found;
        for (const std::string& line : m_program->Lines()) {
            const size_t at = line.find(kind.text);
            const size_t counters = line.find("(counters ");
            TracedLine traced;
            long long began = 0, ended = 0;
            if (at == std::string::npos || counters == std::string::npos ||
                std::sscanf(line.c_str() + counters, "(counters %lld to %lld)", &began, &ended) != 2)
                continue;
            const char* numbers = line.c_str() + at + std::strlen(kind.text);
            if (kind.ofADevice ? std::sscanf(numbers, kind.format, &traced.device, &traced.ms, &traced.busyMs,
                                             &traced.nextMs) != 4
                               : std::sscanf(numbers, kind.format, &traced.ms) != 1)
                continue;
            traced.span = {began, ended};
            found.push_back(traced);
        }
        return found;
    }
    // The raw points at which the program traced a touch's start and its moves, in
    // their order, since the trace's line mark.
    static std::vector<POINT> TracedWay(ITracedProgram& program, size_t mark) {
        std::vector<POINT> way;
        for (const std::string& line : LinesFrom(program, mark)) {
            int x = 0, y = 0;
            const size_t start = line.find("touch start at raw "), move = line.find("touch move at raw ");
            if ((start != std::string::npos && std::sscanf(line.c_str() + start, "touch start at raw %d,%d", &x, &y) == 2) ||
                (move != std::string::npos && std::sscanf(line.c_str() + move, "touch move at raw %d,%d", &x, &y) == 2))
                way.push_back({x, y});
        }
        return way;
    }
    // How far apart two raw points are along the axis they differ most in.
    static LONG Apart(POINT a, POINT b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }
    // A stroke's step from one sample to the next (0: no stroke).
    static LONG StepOf(const std::vector<POINT>& stroke) { return stroke.size() < 2 ? 0 : Apart(stroke[1], stroke[0]); }
    // The stroke's sample nearest to a point.
    static uint32_t NearestSample(const std::vector<POINT>& stroke, POINT point) {
        uint32_t nearest = 0;
        for (uint32_t i = 1; i < stroke.size(); ++i)
            if (Apart(stroke[i], point) < Apart(stroke[nearest], point)) nearest = i;
        return nearest;
    }
    static std::string RawText(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    // More steps than this between where a stroke's touch was and where the program
    // traced it next lose its way: room for the touch library's three landing samples
    // and its mean of five.
    static constexpr LONG kLostSteps = 8;
    // How many samples the touch library's mean of five lags behind the newest.
    static constexpr uint32_t kMeanLag = 2;

    // How long a sample must be held back to make a pause of pauseMs in what the program
    // polls: it comes a period after the one before, and the polls' phase adds up to
    // one more.
    static uint32_t HeldBackMs(uint32_t pauseMs) { return pauseMs - 2 * kReportMs; }

    // What the controller's record tells of a touch's samples: which it handed over,
    // when and how late. A record it no longer keeps tells nothing: neither a pause nor
    // its place.
    struct Played {
        uint32_t samples = 0;    // the touch's
        uint32_t forgotten = 0;  // the first ones handed over, whose record is no longer kept
        std::vector<HandedOver> kept;  // those handed over after them, in their order
        uint32_t HandedOverCount() const { return forgotten + static_cast<uint32_t>(kept.size()); }
        // Sample i's record; nullptr when it is no longer kept or was not handed over.
        const HandedOver* Of(uint32_t i) const {
            return i >= forgotten && i - forgotten < kept.size() ? &kept[i - forgotten] : nullptr;
        }
        // The sample handed over at a moment or the first after it (samples when none was
        // yet; the first kept one when those before are no longer known).
        uint32_t FirstHandedOverAfter(LONGLONG at) const {
            for (uint32_t i = 0; i < kept.size(); ++i)
                if (kept[i].at > at) return forgotten + i;
            return samples;
        }
    };
    Played PlayedOf(const Samples& touch) {
        Played played;
        played.samples = touch.end - touch.first;
        played.kept = m_controller.InputHandedOver(touch.first, touch.end, &played.forgotten);
        return played;
    }
    // When the controller had handed over a touch's first `samples` samples: the time it
    // handed over the last of them (one not handed over yet: never, by what is known);
    // 0 when its record is no longer kept.
    static LONGLONG HandedOverBy(const Samples& touch, const Played& played, uint32_t samples) {
        if (samples == 0) return touch.queued;
        const uint32_t last = std::min(samples, played.samples) - 1;
        if (last >= played.HandedOverCount()) return LLONG_MAX;
        const HandedOver* sample = played.Of(last);
        return sample ? sample->at : 0;
    }
    // ... all of them.
    static LONGLONG HandedOverBy(const Samples& touch, const Played& played) {
        return HandedOverBy(touch, played, played.samples);
    }
    // The pause the controller made before a sample it handed over: from (about) when it
    // handed over the one before to when it handed over this one.
    static Span PauseBefore(const HandedOver& sample) {
        return {sample.at - counters::FromMs(kReportMs + sample.lateMs), sample.at};
    }
    // When a touch's first sample was due.
    static LONGLONG FirstDue(const Samples& touch) { return touch.queued + counters::FromMs(kReportMs); }
    // When its sample `sample` (0: the first) was due at the earliest.
    static LONGLONG Due(const Samples& touch, uint32_t sample) {
        return touch.queued + counters::FromMs(static_cast<double>((sample + 1) * kReportMs));
    }
    // When its sample was handed over, or, where that is not known, the earliest it can have been.
    static LONGLONG HandedOverOrDue(const Samples& touch, const Played& played, uint32_t sample) {
        const HandedOver* record = played.Of(sample);
        return record ? record->at : Due(touch, sample);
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
            const Played played = PlayedOf(touch);
            const LONGLONG last = played.samples ? HandedOverOrDue(touch, played, played.samples - 1) : FirstDue(touch);
            const CHoldUpLog::HoldUp h = m_mainThread.LongestFrom(FirstDue(touch), last);
            const double ms = counters::ToMs(h.to - h.from);
            if (h.Found() && ms > longest.ms) longest = {ms, counters::ToMs(h.from - touch.queued)};
        }
        return longest;
    }
    // The pauses between two samples of a touch as the test's own reader of the
    // controller (road) got them, and how many of them reached it. Of a touch whose
    // first records the controller no longer keeps, only those of the rest.
    struct RoadPause {
        double ms = 0;
        size_t before = 0;  // the sample that came after it (the touch's numbering)
        size_t reached = 0, samples = 0;
        Span span;          // from the sample before to this one
    };
    std::vector<RoadPause> RoadPauses(const Samples& touch, size_t* reachedCount = nullptr) {
        const Played played = PlayedOf(touch);
        std::vector<RoadPause> pauses;
        size_t reached = 0;
        LONGLONG previous = 0;
        // The first kept sample reaches the reader once the controller handed it over.
        const LONGLONG from = played.forgotten && !played.kept.empty() ? played.kept.front().at : touch.queued;
        for (const CReportArrivals::Arrival& arrival : m_road.Since(from)) {
            if (reached == played.kept.size()) break;
            if (arrival.bytes != played.kept[reached].bytes) continue;  // not the touch's (an answer)
            if (reached > 0)
                pauses.push_back({counters::ToMs(arrival.at - previous), played.forgotten + reached, 0, 0,
                                  {previous, arrival.at}});
            previous = arrival.at;
            ++reached;
        }
        for (RoadPause& pause : pauses) pause.samples = played.kept.size();
        if (reachedCount) *reachedCount = reached;
        return pauses;
    }
    // The longest of them.
    RoadPause LongestRoadPause(const Samples& touch) { return LongestRoadPause(touch, Span{}); }
    // ... with where (Found()), the longest of those that lie there.
    RoadPause LongestRoadPause(const Samples& touch, const Span& where) {
        RoadPause longest;
        const std::vector<RoadPause> pauses = RoadPauses(touch, &longest.reached);
        const size_t reached = longest.reached;
        for (const RoadPause& pause : pauses)
            if (pause.ms > longest.ms && (!where.Found() || pause.span.Meets(where))) longest = pause;
        longest.reached = reached;
        longest.samples = PlayedOf(touch).kept.size();
        return longest;
    }
    // How much of from..to the test's own reader got no sample of the touch for longer
    // than two periods, in ms.
    double RoadPausedMs(const Samples& touch, const Span& span) {
        double paused = 0;
        for (const RoadPause& pause : RoadPauses(touch))
            if (pause.ms > 2 * kReportMs) paused += span.OverlapMs(pause.span);
        return paused;
    }
    // The samples of the part a cut lost (from its first sample on, as long as it lost).
    static uint32_t LostSamples(const Cut& cut) { return static_cast<uint32_t>((cut.lostMs + kReportMs - 1) / kReportMs); }
    // Where in a touch a pause must lie to cause a cut, in performance-counter time: a
    // touch cut into several, after its fourth sample and before the program began its
    // last piece; a page's round begun again, anywhere in its touches; a part lost along
    // a stroke (for a late poll: the only source that loses samples without a cut),
    // within the part lost. A touch lost whole or its start lost: anywhere in what it
    // lost, where Pieces then tells whether the pauses there make that loss. Nowhere
    // (not Found()) where the records that would tell are no longer kept.
    Span WhereLost(const Samples& touch, const Cut& cut) {
        const Played played = PlayedOf(touch);
        const LONGLONG all = HandedOverBy(touch, played);
        Span where;
        switch (cut.kind) {
        case Cut::kNoTouch: where = {touch.queued, all}; break;
        case Cut::kSplit:
            where = {HandedOverBy(touch, played, kLandingSamples + 1), cut.lastStartAt ? std::min(cut.lastStartAt, all) : all};
            break;
        case Cut::kStartLost: where = {touch.queued, HandedOverBy(touch, played, LostSamples(cut))}; break;
        case Cut::kRestarted: where = {touch.queued, all}; break;
        case Cut::kTakenForTap:
        case Cut::kPathLost:
            where = {Due(touch, cut.fromSample) - counters::FromMs(kReportMs),
                     HandedOverBy(touch, played, cut.fromSample + LostSamples(cut) + 1)};
            break;
        case Cut::kNone:
        case Cut::kWayUnread:
        default: return {};
        }
        return where.from && where.to ? where : Span{};
    }
    // Whether a pause of the controller or of a reader can cause a cut at all: it ends a
    // touch once it is long enough, after which the samples begin another. It cuts a
    // touch, loses one whole or loses its start (the pieces before it of three samples
    // or fewer), and begins a page's round again; it never loses part of one touch's way.
    static bool APauseCanCause(const Cut& cut) {
        return cut.kind == Cut::kNoTouch || cut.kind == Cut::kSplit || cut.kind == Cut::kStartLost ||
               cut.kind == Cut::kRestarted;
    }
    // The losses that only pieces of the touch no longer than a landing make (Pieces): a
    // touch lost whole, and the start of a stroke lost.
    static bool LostByPieces(const Cut& cut) { return cut.kind == Cut::kNoTouch || cut.kind == Cut::kStartLost; }

    // Where a witness saw the touch road pause in a touch long enough to end it, for a
    // touch lost whole or its start lost: before sample `before`, and samples
    // hiddenFrom..before-1 never reached the program at all (a late poll reads past
    // them, a controller that never handed them over); the touch's numbering.
    struct Break {
        uint32_t hiddenFrom, before;
        std::string text;
    };
    // The touch library makes a touch only of a piece of samples longer than its landing
    // (three samples), the pieces split where the road paused for a lift. So a pause
    // loses a touch whole only when every piece it leaves is no longer than a landing
    // (a single pause never does: one of the two pieces of a touch of eight samples or
    // more makes a touch), and loses a stroke's start only before the first piece that
    // makes a touch, which then begins that touch within kLostSteps of its first
    // sample. The first sample of the first piece that makes a touch; the touch's
    // samples when none does.
    static uint32_t FirstTouchPiece(uint32_t samples, const std::vector<Break>& breaks) {
        std::vector<char> hidden(samples, 0), breakBefore(samples + 1, 0);
        for (const Break& b : breaks) {
            breakBefore[std::min(b.before, samples)] = 1;
            for (uint32_t i = b.hiddenFrom; i < b.before && i < samples; ++i) hidden[i] = 1;
        }
        uint32_t run = 0, runStart = 0;
        for (uint32_t i = 0; i < samples; ++i) {
            if (breakBefore[i]) run = 0;
            if (hidden[i]) {
                run = 0;
                continue;
            }
            if (run == 0) runStart = i;
            if (++run > kLandingSamples) return runStart;
        }
        return samples;
    }
    // Whether the pieces the breaks leave of a touch make the loss: a touch lost whole
    // when none makes a touch; a stroke's start lost when a first piece that makes a
    // touch, after pieces that make none, begins near enough where the program began it.
    static bool Pieces(uint32_t samples, const std::vector<Break>& breaks, const Cut& cut) {
        const uint32_t first = FirstTouchPiece(samples, breaks);
        if (cut.kind == Cut::kNoTouch) return first == samples;
        return first > 0 && first < samples && first + kLostSteps >= LostSamples(cut);
    }
    // The pauses of a touch's road each witness saw, by source: the harness (the
    // controller handed a sample over late, or not at all), and the machine (the test's
    // own reader got no sample, the program's own reader of the controller did not, with
    // corroboration from outside the program, or its poll came late, corroborated too).
    struct Breaks {
        std::vector<Break> harness, load;
    };
    Breaks BreaksOf(const Samples& touch, uint32_t pauseMs) {
        Breaks breaks;
        const Played played = PlayedOf(touch);
        // The first sample's delay is no pause within the touch.
        for (uint32_t i = std::max(1u, played.forgotten); i < played.HandedOverCount(); ++i) {
            const uint32_t late = played.Of(i)->lateMs;
            if (late >= HeldBackMs(pauseMs)) breaks.harness.push_back({i, i, LateText(late, pauseMs)});
        }
        if (played.HandedOverCount() < played.samples)
            breaks.harness.push_back({played.HandedOverCount(), played.samples, NotHandedOverText(played)});
        for (const RoadPause& pause : RoadPauses(touch))
            if (pause.ms + kReportMs >= pauseMs)
                breaks.load.push_back({static_cast<uint32_t>(pause.before), static_cast<uint32_t>(pause.before),
                                       RoadPauseText(pause, pauseMs)});
        const Span all = {touch.queued, HandedOverBy(touch, played)};
        for (const TracedLine& line : TracedHoldUps(kReaderHeldUp)) {
            if (!ReaderLineCanCause(touch, line, all, pauseMs)) continue;
            const uint32_t next = played.FirstHandedOverAfter(line.span.from);
            // Its place among records no longer kept is unknown.
            if (next == played.forgotten && played.forgotten) continue;
            const std::string witness = ReaderWitness(touch, line, pauseMs);
            if (!witness.empty()) breaks.load.push_back({next, next, witness});
        }
        for (const TracedLine& line : TracedHoldUps(kPollHeldUp)) {
            if (line.ms + kReportMs <= kLatePollMs || !line.span.Meets(all)) continue;
            const std::string witness = LatePollWitness(touch, line);
            if (witness.empty()) continue;
            // It reads past what was handed over since the poll before it.
            const uint32_t hiddenFrom = played.FirstHandedOverAfter(line.span.from - counters::FromMs(kReportMs));
            const uint32_t next = played.FirstHandedOverAfter(line.span.to);
            breaks.load.push_back({hiddenFrom, next, witness});
        }
        return breaks;
    }
    // A touch lost whole or its start lost (LostByPieces), judged by the pieces the
    // witnesses' pauses leave of it (Pieces): the harness's pauses alone, else all of
    // them (the machine's load among them). A reader of the program's own still held up
    // has not traced it yet: it does once it reads again.
    Excuse PiecesExcuse(const std::vector<Samples>& touches, const Cut& cut, uint32_t pauseMs) {
        const DWORD start = GetTickCount();
        for (size_t seen = m_program ? m_program->Lines().size() : 0;;) {
            std::string harness, load;
            bool byHarness = true, byAll = true;
            for (const Samples& touch : touches) {
                const Breaks breaks = BreaksOf(touch, pauseMs);
                std::vector<Break> all = breaks.harness;
                all.insert(all.end(), breaks.load.begin(), breaks.load.end());
                const uint32_t samples = touch.end - touch.first;
                // A touch of no more samples than a landing is no touch even whole.
                byHarness = byHarness && !breaks.harness.empty() && Pieces(samples, breaks.harness, cut);
                byAll = byAll && !all.empty() && Pieces(samples, all, cut);
                for (const Break& b : breaks.harness) harness += (harness.empty() ? "" : "; ") + b.text;
                for (const Break& b : all) load += (load.empty() ? "" : "; ") + b.text;
            }
            if (byHarness) return {"harness", cut.text + " after " + harness};
            if (byAll)
                return {"load", cut.text + " while its touch road paused where that loses it, each pause too long for "
                                           "a finger that stays: " + load + " (" + RoadText(touches, cut) + ")"};
            const DWORD waited = GetTickCount() - start;
            if (!m_program || waited >= kReaderCatchUpMs ||
                !m_program->WaitForLineAfter(seen, kReaderHeldUp.text, kReaderCatchUpMs - waited))
                return {nullptr, cut.text + " although the pauses of its touch road" +
                                     (load.empty() ? std::string(" (none)") : ", " + load + ",") +
                                     " leave a piece of it that makes a touch there (" + RoadText(touches, cut) + ")"};
            seen = m_program->Lines().size();
        }
    }

    // Touches the program did not answer, judged by the pace the simulated controller
    // kept while it played their samples. A real controller reports every 8 ms; on a
    // loaded machine the simulation's driver may hand a sample over so late that the
    // program takes the pause for a finger that left (pauseMs: a lift, or the longer
    // pause a page allows), or not hand it over at all. Then the harness lost the touch,
    // where that pause lay in it (WhereLost), and the answer says why; empty when the
    // controller kept its pace there, or where its records are no longer kept.
    std::string HarnessLossOf(const std::vector<Samples>& touches, const Cut& cut, uint32_t pauseMs) {
        if (!APauseCanCause(cut)) return "";
        for (const Samples& touch : touches) {
            const Played played = PlayedOf(touch);
            const Span where = WhereLost(touch, cut);
            // The first sample's delay is no pause within the touch.
            for (uint32_t i = std::max(1u, played.forgotten); i < played.HandedOverCount(); ++i) {
                const HandedOver& sample = *played.Of(i);
                if (sample.lateMs >= HeldBackMs(pauseMs) && PauseBefore(sample).Meets(where))
                    return LateText(sample.lateMs, pauseMs);
            }
            // What it did not hand over paused from the last it did on.
            const uint32_t count = played.HandedOverCount();
            if (count < played.samples && count > played.forgotten &&
                Span{played.kept.back().at, LLONG_MAX}.Meets(where))
                return NotHandedOverText(played);
        }
        return "";
    }
    static std::string LateText(uint32_t lateMs, uint32_t pauseMs) {
        return "a sample came " + std::to_string(lateMs) + " ms late, a pause of " + std::to_string(pauseMs) +
               " ms the program takes for a finger that left";
    }
    static std::string NotHandedOverText(const Played& played) {
        return "the controller handed over " + std::to_string(played.HandedOverCount()) + " of its " +
               std::to_string(played.samples) + " samples";
    }
    // What the program said, since the first touch's mark, of a touch it left alone
    // ("left a touch beginning on device N alone: why"); empty when it said nothing.
    std::string LeftAlone(const std::vector<Samples>& touches) {
        if (!m_program || touches.empty()) return "";
        size_t mark = touches.front().traced;
        for (const Samples& touch : touches) mark = std::min(mark, touch.traced);
        for (const std::string& line : LinesFrom(*m_program, mark)) {
            const size_t at = line.find(kLeftAlone);
            if (at != std::string::npos) return line.substr(at);
        }
        return "";
    }
    static constexpr const char* kLeftAlone = "left a touch beginning on device ";
    // Evidence, measured while the touches played, that the machine held up the
    // program's touch road for as long as makes a pause of pauseMs, where that pause
    // causes the cut (WhereLost): the test's own reader of the controller got no sample
    // for that long less a period (the polls' phase); or the program's own reader of the
    // controller got none for that long, and then several at once (they had waited for
    // it: its device link traces that), corroborated from outside the program
    // (ReaderWitness); for a page's own pause, the program's poll took no sample for that
    // long (its thread woke late, traced too, and corroborated alike). None of these
    // loses part of one touch's way (APauseCanCause). What holds up the road after the
    // reader loses samples but ends no touch, so it excuses neither a split nor a page's
    // round begun again: the program's poll coming so late that its device link took it
    // for a late poll, which reads on past the reports that queued meanwhile and tells
    // the client none of them, as long as it lasted and a period (a part of a stroke
    // lost; a touch lost whole or its start: Pieces). Not the program's main thread: its
    // touch library takes each notification's own sample, which the link keeps for it,
    // so a thread held up only delays the touch, whole and in its order. Empty without
    // evidence.
    std::string StarvationOf(const std::vector<Samples>& touches, const Cut& cut, uint32_t pauseMs) {
        const bool byPause = APauseCanCause(cut);
        for (const Samples& touch : touches) {
            const Span where = WhereLost(touch, cut);
            if (!where.Found()) continue;
            const RoadPause pause = LongestRoadPause(touch, where);
            if (byPause && pause.ms + kReportMs >= pauseMs) return RoadPauseText(pause, pauseMs);
            for (const TracedLine& line : TracedHoldUps(kPollHeldUp)) {
                if (!line.span.Meets(where)) continue;
                const bool pageMissedIt = cut.kind == Cut::kRestarted && line.ms + kReportMs >= pauseMs &&
                                          line.span.from >= touch.queued;
                const bool readPast = cut.LostInPart() && line.ms + kReportMs > kLatePollMs &&
                                      line.ms + kReportMs >= cut.lostMs;
                if (pageMissedIt) {
                    const std::string witness = OutsideWitness(touch, line.span, line.ms, pauseMs - kReportMs);
                    if (!witness.empty())
                        return "the program's poll of the controller took no sample for " + Ms(line.ms) +
                               " ms: its thread woke that late (a pause of " + std::to_string(pauseMs) + " ms needs " +
                               std::to_string(pauseMs - kReportMs) + "), and " + witness;
                }
                if (readPast) {
                    const std::string witness = LatePollWitness(touch, line);
                    if (!witness.empty()) return witness;
                }
            }
        }
        // A reader still held up has not traced it yet: it does once it reads again.
        std::string reader = byPause ? ReaderHeldUp(touches, cut, pauseMs) : "";
        const DWORD start = GetTickCount();
        for (size_t seen = m_program ? m_program->Lines().size() : 0; byPause && reader.empty() && m_program;) {
            const DWORD waited = GetTickCount() - start;
            if (waited >= kReaderCatchUpMs ||
                !m_program->WaitForLineAfter(seen, kReaderHeldUp.text, kReaderCatchUpMs - waited))
                break;
            seen = m_program->Lines().size();
            reader = ReaderHeldUp(touches, cut, pauseMs);
        }
        return reader;
    }
    std::string RoadPauseText(const RoadPause& pause, uint32_t pauseMs) {
        return "the test's own reader of the controller got sample " + std::to_string(pause.before) + " of " +
               std::to_string(pause.samples) + " " + Ms(pause.ms) + " ms after the one before (a pause of " +
               std::to_string(pauseMs) + " ms needs " + std::to_string(pauseMs - kReportMs) + ")";
    }
    // The program's own reader of the controller held up, where it could cause the cut,
    // long enough to make a pause of pauseMs, corroborated (ReaderWitness); empty otherwise.
    std::string ReaderHeldUp(const std::vector<Samples>& touches, const Cut& cut, uint32_t pauseMs) {
        for (const Samples& touch : touches) {
            const Span where = WhereLost(touch, cut);
            for (const TracedLine& line : TracedHoldUps(kReaderHeldUp)) {
                if (!ReaderLineCanCause(touch, line, where, pauseMs)) continue;
                const std::string witness = ReaderWitness(touch, line, pauseMs);
                if (!witness.empty()) return witness;
            }
        }
        return "";
    }
    // Whether a line of the program's reader of a device is of the controller's reader,
    // held up (not busy with the report before), long enough for the pause, where it
    // lay (a touch that only began late is not cut by it).
    bool ReaderLineCanCause(const Samples& touch, const TracedLine& line, const Span& where, uint32_t pauseMs) {
        return line.device == m_controller.ProductId() && line.busyMs < kReportMs && line.ms + kReportMs >= pauseMs &&
               line.span.Meets(where) && line.span.from >= touch.queued;
    }
    // The program traces its reader's hold-up itself, and under Wine a read's completion
    // waits on a lock any thread of the program takes when it maps or allocates much: so
    // it excuses only corroborated from outside the program over the same time
    // (OutsideWitness: the unexplained rest alone makes no such pause), and never over
    // work the program traced of its own (ProgramWorkOver). Empty when it does not.
    std::string ReaderWitness(const Samples& touch, const TracedLine& line, uint32_t pauseMs) {
        if (!ProgramWorkOver(line.span).empty()) return "";
        const std::string witness = OutsideWitness(touch, line.span, line.ms, pauseMs - kReportMs);
        if (witness.empty()) return "";
        return "the program's own reader of the controller got a sample " + Ms(line.ms) +
               " ms after the one before and the next " + Ms1(line.nextMs) +
               " ms after it, both waiting for it by then (a pause of " + std::to_string(pauseMs) + " ms needs " +
               std::to_string(pauseMs - kReportMs) + "), and " + witness;
    }
    // A poll the device link took for a late one (more than kLatePollMs after the one
    // before): it reads past the reports that queued since and tells the client none.
    // The program traces it itself, and its thread is held up by what holds up the
    // program's reader: corroborated from outside the program alike. Empty when not.
    std::string LatePollWitness(const Samples& touch, const TracedLine& line) {
        const std::string witness = OutsideWitness(touch, line.span, line.ms, kLatePollMs - kReportMs);
        if (witness.empty()) return "";
        return "the program's poll of the controller came " + Ms(line.ms) + " ms after it was due, more than " +
               std::to_string(kLatePollMs) +
               " ms after the one before: its device link reads past what queued meanwhile on a poll that late, and " +
               witness;
    }
    // How much of a hold-up the program traced of its own threads (span, ms long), which
    // caused a loss once it reached neededMs, a witness outside the program saw too: the
    // test's own reader of the controller got no sample of the touch, or its thread of
    // the main thread's priority did not run. Empty when that is too little: less than
    // half of it (kCorroboratedShare), or so little that the part no outside witness
    // explains, which the program may have made itself, alone reached neededMs.
    std::string OutsideWitness(const Samples& touch, const Span& span, double ms, double neededMs) {
        const double road = RoadPausedMs(touch, span);
        const double probe = m_probe.CoveredMs(span.from, span.to);
        const double seen = std::max(road, probe);
        if (kCorroboratedShare * seen < ms || ms - seen >= neededMs) return "";
        return road >= probe ? "the test's own reader of the controller got no sample for " + Ms(road) + " ms of it"
                             : "the test's own thread of the program's main thread's priority was held up " + Ms(probe) +
                                   " ms of it";
    }
    // The share of a hold-up the program traced that a witness outside the program must
    // have been held up too: half.
    static constexpr double kCorroboratedShare = 2;
    // Work the program traced of its own over a span: a slow handling of its main
    // thread, a line of that kind it traced unreadably (its time unknown, so any), or a
    // reader of its own busy with a report; empty when none.
    std::string ProgramWorkOver(const Span& span) {
        const OwnWork own = SlowHandlingOver({span.from, span.to});
        if (!own.what.empty()) return "its main thread's " + own.Text();
        for (const TracedLine& line : TracedHoldUps(kReaderHeldUp))
            if (line.busyMs >= kReportMs && line.span.Meets(span))
                return "its reader of device " + Hex(line.device) + " busy " + Ms(line.busyMs) + " ms with a report";
        return "";
    }

    // The program's main thread held up when the first sample of the part of a touch
    // that the program lost came (cut.fromSample: the touch's first but for a way lost
    // further along), from that sample on (the watch notices a hold-up within its
    // asking, and the link's poll hands the sample on within a period: one that began a
    // period after the sample is still in time to lose it; further along, the touch
    // library's mean lags the newest sample too).
    struct HoldUpAtSample {
        CHoldUpLog::HoldUp whole;
        LONGLONG from = 0;  // the part from the sample on
        double ms = 0;
    };
    HoldUpAtSample MainThreadAtLostSample(const Samples& touch, const Cut& cut) {
        const LONGLONG due = Due(touch, cut.fromSample);
        const uint32_t lag = cut.kind == Cut::kPathLost ? kMeanLag : 0;
        const CHoldUpLog::HoldUp h = m_mainThread.GoingOnAt(
            due, HandedOverOrDue(touch, PlayedOf(touch), cut.fromSample + lag) + counters::FromMs(kReportMs));
        if (!h.Found()) return {};
        const LONGLONG from = std::max(h.from, due);
        return {h, from, counters::ToMs(h.to - from)};
    }
    // Where the part lost began, for messages.
    static std::string LostSampleText(const Cut& cut) {
        return cut.fromSample == 0 ? "the touch's first sample" : "the stroke's sample " + std::to_string(cut.fromSample);
    }
    // What the main thread did while held up, for failure messages: empty for a cut
    // that no main thread's hold-up excuses.
    std::string MainThreadText(const std::vector<Samples>& touches, const Cut& cut) {
        if (!cut.LostInPart()) return "";
        const HoldUpAtSample h = MainThreadAtLostSample(touches.front(), cut);
        if (!h.whole.Found()) return "; the program's main thread was not held up at " + LostSampleText(cut);
        const OwnWork own = SlowHandlingOver(h.whole);
        return "; the program's main thread was held up " + Ms(h.ms) + " ms from " + LostSampleText(cut) + " on (" +
               Ms(cut.lostMs) + " ms lost), its own work over that time: " + (own.what.empty() ? "none" : own.Text()) +
               ", the test's own thread of that priority held up " + Ms(m_probe.CoveredMs(h.from, h.whole.to)) +
               " ms of it";
    }

    // The program's own work on its main thread that it traced as slow: a message or a
    // touch it handled (what) that took ms, from counter A to B.
    struct OwnWork {
        std::string what;
        double ms = 0;
        std::string Text() const { return what + " took " + Ms(ms) + " ms"; }
    };
    // The longest such work that overlapped a hold-up; what is empty when there was none.
    // A line of that kind the test cannot read may have been any time: it counts as
    // work over every hold-up (a format the test no longer reads excuses nothing).
    OwnWork SlowHandlingOver(const CHoldUpLog::HoldUp& holdUp) {
        OwnWork longest;
        if (!m_program) return longest;
        static constexpr const char* kSlow = "slow handling: ";
        for (const std::string& line : m_program->Lines()) {
            const size_t at = line.find(kSlow);
            if (at == std::string::npos) continue;
            const size_t counters = line.rfind("(counters ");
            const size_t took = counters == std::string::npos ? counters : line.rfind(" took ", counters);
            double ms = 0;
            long long began = 0, ended = 0;
            if (took == std::string::npos || took < at || std::sscanf(line.c_str() + took, " took %lf ms", &ms) != 1 ||
                std::sscanf(line.c_str() + counters, "(counters %lld to %lld)", &began, &ended) != 2) {
                if (longest.what.empty()) longest = {"a line the test cannot read (" + line.substr(at) + ")", 0};
                continue;
            }
            if (began < holdUp.to && ended > holdUp.from && (longest.what.empty() || ms > longest.ms))
                longest = {line.substr(at + std::strlen(kSlow), took - at - std::strlen(kSlow)), ms};
        }
        return longest;
    }

    // A poll of a device more than this after its last one is a late poll to the device link.
    static constexpr uint32_t kLatePollMs = 100;
    // How long a touch that has no other evidence waits for its program's reader to
    // trace a hold-up: only a lost or cut touch waits, never one that passes.
    static constexpr DWORD kReaderCatchUpMs = 5000;
    // What the test measured of the touches' road, for failure messages.
    std::string RoadText(const std::vector<Samples>& touches, const Cut& cut) {
        std::string text;
        for (const Samples& touch : touches) {
            const RoadPause pause = LongestRoadPause(touch);
            const uint32_t forgotten = PlayedOf(touch).forgotten;
            text += (text.empty() ? "" : "; ") + std::to_string(pause.reached) + " of " +
                    std::to_string(pause.samples) + " samples reached the test's reader" +
                    (forgotten ? " (the record of the " + std::to_string(forgotten) + " before them no longer kept)"
                               : "") +
                    ", the longest pause " + Ms(pause.ms) + " ms";
        }
        const double reader = LongestHoldUpTraced(touches, kReaderHeldUp);
        const double readerBusy = LongestHoldUpTraced(touches, kReaderHeldUp, true);
        const double poll = LongestHoldUpTraced(touches, kPollHeldUp);
        const double longest = LongestHoldUp(touches).ms;
        const std::string readerText =
            reader > 0       ? "held up " + Ms(reader) + " ms"
            : readerBusy > 0 ? "held up only by its own work (" + Ms(readerBusy) + " ms, busy with the report before)"
                             : "never behind the controller";
        return text + "; the program's own reader " + readerText + ", its poll " +
               (poll > 0 ? "held up " + Ms(poll) + " ms" : "on time") + "; the program's main thread's longest hold-up: " +
               (longest > 0 ? Ms(longest) + " ms" : "none of 16 ms or more") + MainThreadText(touches, cut);
    }
    // The longest such hold-up while the controller handed the touches over (what was
    // held back reaches the road, and the link traces it, once the thread runs again),
    // of the controller's reader when a reader's, not held up by its own work (only
    // those, ownWork); for failure messages.
    double LongestHoldUpTraced(const std::vector<Samples>& touches, const TracedHoldUp& kind, bool ownWork = false) {
        double longest = 0;
        const std::vector<TracedLine> lines = TracedHoldUps(kind);
        for (const Samples& touch : touches) {
            const Played played = PlayedOf(touch);
            const Span handing = {touch.queued, HandedOverBy(touch, played)};
            for (const TracedLine& line : lines) {
                // A reader that was busy with the report before is held up by its own work.
                if (kind.ofADevice && (line.device != m_controller.ProductId() || (line.busyMs >= kReportMs) != ownWork))
                    continue;
                if (line.span.Meets(handing) && line.span.from >= touch.queued) longest = std::max(longest, line.ms);
            }
        }
        return longest;
    }
    static std::string Hex(unsigned value) {
        char text[16];
        std::snprintf(text, sizeof(text), "%04X", value);
        return text;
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

    ITouchControllerRecord& m_controller;
    CReportArrivals& m_road;
    const CHoldUpLog& m_mainThread;
    const CHoldUpLog& m_probe;
    ITracedProgram* m_program = nullptr;
};
