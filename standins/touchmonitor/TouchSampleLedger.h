// For the touch road benchmarks: the samples of the touches played into a simulated
// controller and the start and move events a client got from them. Every sample of a
// touch has an x of its own, a step apart, far beyond the rounding of the touch
// library's moving average: each event is traced to the newest sample it averages, so
// the latency of every delivered sample is known, and so is every sample lost on the
// road (one the device link never told, because a newer one took its place within one
// poll). The first samples of a touch, which the touch library eats by design, are
// neither delivered nor lost.
//
// Given the controller's own record of how late it handed each sample over, a lost
// sample is judged: it and the next one came at least three quarters of a report
// period apart, and the poll still took both at once (the road's loss), or they came
// closer, because the benchmark injected them off its schedule (the harness's) or the
// simulated controller, stalled under Wine, handed them over late (the
// controller's).
//
// When the link told nothing new for four polls within a touch, the touch library's
// chain began anew (its start eater ate the next samples, the touch was perhaps cut
// in two): the samples between the pause's two ends are judged by the pause, the
// road's when the controller handed the samples over without one. A touch whose
// events fit no samples even so is the ledger's own failure: its samples not traced
// are counted apart.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "TouchEventTrace.h"

namespace touchmonitor {

enum class LossCause { Road, Harness, Controller, Untraced };

// A lost sample, with the controller's record of it and of the next one: when each
// was injected and handed over (ms; a hand-over is -1 without a record, and the next
// one's times are -1 when the lost sample was the touch's last).
struct LostSample {
    int sample = 0;
    LossCause cause = LossCause::Road;
    double injectedMs = 0, handedOverMs = -1;
    double nextInjectedMs = -1, nextHandedOverMs = -1;
    bool inPause = false;  // lost in a pause after which the library's chain began anew
    // The road's, and the library read the link's packet for it only after the next
    // sample had replaced it: the next sample was told twice.
    bool readLate = false;
};

class CTouchSampleLedger {
public:
    static constexpr int kStepX = 40;
    static constexpr int kEatenSamples = 3;
    static constexpr int kAverageWindow = CTouchEventTracer::kAverageWindow;
    // The controllers carry x and y in 12 bits.
    static constexpr int kLargestX = 4095;
    // The longest touch whose samples, a step apart, all fit in that range.
    static constexpr int kMostSamples = 96;

    // The link polls the controller every 8 ms.
    static constexpr double kPollPeriodMs = 8.0;

    explicit CTouchSampleLedger(double reportPeriodMs = 8.0) : m_reportPeriodMs(reportPeriodMs) {}

    // Where touch number `touch` of a benchmark begins when it has `samples` samples
    // moving right by kStepX (at most kMostSamples): eight places across the
    // controller's range, each leaving room for the whole touch.
    static int FirstX(int touch, int samples) {
        const int room = kLargestX - 2 * kEdgeX - (samples - 1) * kStepX;
        return kEdgeX + (touch % 8) * std::max(room, 0) / 7;
    }

    // A touch whose samples start at x0 and move by step (kStepX, or -kStepX) each.
    void BeginTouch(int x0, int step = kStepX) {
        m_x0 = x0;
        m_step = step;
        m_injected.clear();
        m_lateMs.clear();
        m_events.clear();
        touchLosses.clear();
    }
    // The x of the touch's sample i.
    int SampleX(int i) const { return m_x0 + i * m_step; }
    // The next sample went to the controller at this time (milliseconds).
    void Injected(double atMs) { m_injected.push_back(atMs); }
    // The controller's record of the touch's samples, in order: how late (ms) each was
    // handed over after it was due (queued, or the one before it handed over when it
    // waited behind it). Given before EndTouch; none leaves the losses the road's.
    void HandedOver(const std::vector<uint32_t>& lateMs) { m_lateMs = lateMs; }
    // A start or move event of the touch arrived at this time with the record's x.
    void Event(double atMs, int x, bool start = false) { m_events.push_back({atMs, x, start}); }
    // The x of the touch's events so far, in order.
    std::vector<int> EventX() const {
        std::vector<int> x;
        for (const Seen& event : m_events) x.push_back(event.x);
        return x;
    }

    // Traces the touch's events to its samples and adds them up.
    void EndTouch() {
        const int samples = static_cast<int>(m_injected.size());
        ++touches;
        reports += samples;
        const TouchEventTrace trace = TraceEvents();
        int first = -1;
        std::vector<bool> isDelivered(static_cast<size_t>(samples), false);
        m_toldTwice.assign(static_cast<size_t>(samples), false);
        const size_t before = latencies.size();
        int previous = -1;
        for (size_t j = 0; j < trace.samples.size(); ++j) {
            const int sample = trace.samples[j];
            if (sample == previous) {
                // Told twice: nothing new delivered (the library read the link's packet
                // for both notices after the second one came).
                m_toldTwice[static_cast<size_t>(sample)] = true;
                continue;
            }
            const double latency = m_events[j].atMs - m_injected[static_cast<size_t>(sample)];
            latencies.push_back(latency);
            (j == 0 ? startLatencies : moveLatencies).push_back(latency);
            previous = sample;
            isDelivered[static_cast<size_t>(sample)] = true;
            if (first < 0) first = sample;
        }
        if (!trace.complete) ++untraceable;
        if (first < 0) ++touchesWithoutEvent;
        m_pauses.clear();
        for (size_t j : trace.restarts) {
            m_pauses.push_back({trace.samples[j - 1], trace.samples[j]});
            ++restarts;
            if (m_events[j].start) ++cuts;
        }
        JudgeLosses(isDelivered, trace.complete);
        if (!touchLosses.empty()) {
            lost += static_cast<int>(touchLosses.size());
            // The samples before the first one delivered, beyond those eaten.
            if (first > kEatenSamples) lostBeforeFirstEvent += first - kEatenSamples;
            ++touchesWithLoss;
        } else {
            wholeTouchLatencies.insert(wholeTouchLatencies.end(), latencies.begin() + static_cast<long>(before),
                                       latencies.end());
        }
    }

    int touches = 0;
    int reports = 0;
    int lost = 0;                 // samples neither delivered nor eaten
    int lostBeforeFirstEvent = 0;  // of them, before the touch's first delivered sample
    int touchesWithLoss = 0;
    int touchesWithoutEvent = 0;  // their lost samples are a lower bound
    int untraceable = 0;          // touches whose events fit no samples
    int restarts = 0;             // pauses after which the library's chain began anew
    int cuts = 0;                 // of them, those that cut the touch in two
    int lostInPauses = 0;         // the samples those pauses lost, beside their cause
    int lostReadLate = 0;         // of the road's, those the library read late
    // The lost samples by cause (they add up to `lost`), and those of the touch
    // ended last.
    int lostToRoad = 0, lostToHarness = 0, lostToController = 0, lostUntraced = 0;
    std::vector<LostSample> touchLosses;
    std::vector<double> latencies, startLatencies, moveLatencies;
    // Those of the touches that lost no sample: what a count that leaves the others
    // out would show.
    std::vector<double> wholeTouchLatencies;

private:
    static constexpr int kEdgeX = 100;

    // When the controller handed each sample over (ms), from its record; empty without one.
    std::vector<double> HandOverTimes() const {
        std::vector<double> times;
        if (m_lateMs.size() != m_injected.size()) return times;
        for (size_t i = 0; i < m_injected.size(); ++i) {
            const double due = i == 0 ? m_injected[i] : std::max(m_injected[i], times.back());
            times.push_back(due + m_lateMs[i]);
        }
        return times;
    }

    TouchEventTrace TraceEvents() const {
        std::vector<bool> isStart;
        for (const Seen& event : m_events) isStart.push_back(event.start);
        return CTouchEventTracer(m_x0, m_step, static_cast<int>(m_injected.size()), EventX(), isStart).Trace();
    }

    LossCause CauseOf(size_t i, const std::vector<double>& handedOver) const {
        if (i + 1 >= m_injected.size() || handedOver.empty()) return LossCause::Road;
        const double atPace = 0.75 * m_reportPeriodMs;
        if (m_injected[i + 1] - m_injected[i] < atPace) return LossCause::Harness;
        if (handedOver[i + 1] - handedOver[i] < atPace) return LossCause::Controller;
        return LossCause::Road;
    }

    // Four polls in a row find nothing new only after a gap of about four poll
    // periods between two reports (less the timers' straying): the benchmark's when it
    // injected them that far apart, the controller's when it handed them over so,
    // else the road's (the reader or the poll held them up).
    LossCause PauseCause(int from, int to, const std::vector<double>& handedOver) const {
        const double paused = 4 * kPollPeriodMs - 4;
        auto longestGap = [&](const std::vector<double>& times) {
            double longest = 0;
            for (int i = from; i < to; ++i)
                longest = std::max(longest, times[static_cast<size_t>(i) + 1] - times[static_cast<size_t>(i)]);
            return longest;
        };
        if (longestGap(m_injected) >= paused) return LossCause::Harness;
        if (!handedOver.empty() && longestGap(handedOver) >= paused) return LossCause::Controller;
        return LossCause::Road;
    }

    // Whether the first sample delivered after sample i was told twice.
    bool NextToldTwice(size_t i, const std::vector<bool>& isDelivered) const {
        for (size_t k = i + 1; k < isDelivered.size(); ++k)
            if (isDelivered[k]) return m_toldTwice[k];
        return false;
    }

    // The pause within which sample i was lost, if any.
    const std::pair<int, int>* PauseOver(size_t i) const {
        for (const std::pair<int, int>& pause : m_pauses)
            if (pause.first < static_cast<int>(i) && static_cast<int>(i) < pause.second) return &pause;
        return nullptr;
    }

    // The samples neither eaten nor delivered, each with its cause.
    void JudgeLosses(const std::vector<bool>& isDelivered, bool traceable) {
        const std::vector<double> handedOver = HandOverTimes();
        for (size_t i = kEatenSamples; i < isDelivered.size(); ++i) {
            if (isDelivered[i]) continue;
            LostSample loss;
            loss.sample = static_cast<int>(i);
            const std::pair<int, int>* pause = PauseOver(i);
            if (!traceable)
                loss.cause = LossCause::Untraced;
            else if (pause)
                loss.cause = PauseCause(pause->first, pause->second, handedOver);
            else
                loss.cause = CauseOf(i, handedOver);
            loss.inPause = traceable && pause;
            if (loss.inPause) ++lostInPauses;
            loss.readLate = traceable && !pause && loss.cause == LossCause::Road && NextToldTwice(i, isDelivered);
            if (loss.readLate) ++lostReadLate;
            loss.injectedMs = m_injected[i];
            if (!handedOver.empty()) loss.handedOverMs = handedOver[i];
            if (i + 1 < isDelivered.size()) {
                loss.nextInjectedMs = m_injected[i + 1];
                if (!handedOver.empty()) loss.nextHandedOverMs = handedOver[i + 1];
            }
            (loss.cause == LossCause::Road         ? lostToRoad
             : loss.cause == LossCause::Harness    ? lostToHarness
             : loss.cause == LossCause::Controller ? lostToController
                                                   : lostUntraced)++;
            touchLosses.push_back(loss);
        }
    }

    struct Seen {
        double atMs;
        int x;
        bool start;
    };
    int m_x0 = 0;
    int m_step = kStepX;
    double m_reportPeriodMs;
    std::vector<double> m_injected;
    std::vector<uint32_t> m_lateMs;
    std::vector<Seen> m_events;
    std::vector<bool> m_toldTwice;  // of each sample, whether the client was told it twice
    std::vector<std::pair<int, int>> m_pauses;  // the last sample told before each, and the first after
};

}  // namespace touchmonitor
