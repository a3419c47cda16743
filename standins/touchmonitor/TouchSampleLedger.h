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
// controller's). A touch whose events fit no samples is the ledger's own failure: its
// samples not traced are counted apart.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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
};

class CTouchSampleLedger {
public:
    static constexpr int kStepX = 40;
    static constexpr int kEatenSamples = 3;
    static constexpr int kAverageWindow = 5;  // the touch library's moving average
    // The controllers carry x and y in 12 bits.
    static constexpr int kLargestX = 4095;
    // The longest touch whose samples, a step apart, all fit in that range.
    static constexpr int kMostSamples = 96;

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
    void Event(double atMs, int x) { m_events.push_back({atMs, x}); }

    // Traces the touch's events to its samples and adds them up.
    void EndTouch() {
        const int samples = static_cast<int>(m_injected.size());
        ++touches;
        reports += samples;
        int first = -1;
        bool traceable = true;
        std::vector<bool> isDelivered(static_cast<size_t>(samples), false);
        const size_t before = latencies.size();
        std::vector<long long> traced;  // the x of the samples traced so far
        int previous = -1;
        for (size_t j = 0; j < m_events.size(); ++j) {
            // An event averages the last (up to five) delivered samples, the mean rounded.
            const size_t n = std::min<size_t>(j + 1, kAverageWindow);
            long long others = 0;
            for (size_t k = traced.size() - (n - 1); k < traced.size(); ++k) others += traced[k];
            const long long x = static_cast<long long>(n) * m_events[j].x - others;
            const int sample = static_cast<int>(std::lround(static_cast<double>(x - m_x0) / m_step));
            if (sample == previous) {
                // The newest sample once more (a client that reads its packets late
                // reads the newest one for each notice): nothing new delivered.
                traced.push_back(SampleX(sample));
                continue;
            }
            if (sample < previous || sample >= samples) {
                ++untraceable;
                traceable = false;
                break;
            }
            const double latency = m_events[j].atMs - m_injected[static_cast<size_t>(sample)];
            latencies.push_back(latency);
            (j == 0 ? startLatencies : moveLatencies).push_back(latency);
            traced.push_back(SampleX(sample));
            previous = sample;
            isDelivered[static_cast<size_t>(sample)] = true;
            if (first < 0) first = sample;
        }
        if (first < 0) ++touchesWithoutEvent;
        JudgeLosses(isDelivered, traceable);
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

    LossCause CauseOf(size_t i, const std::vector<double>& handedOver) const {
        if (i + 1 >= m_injected.size() || handedOver.empty()) return LossCause::Road;
        const double atPace = 0.75 * m_reportPeriodMs;
        if (m_injected[i + 1] - m_injected[i] < atPace) return LossCause::Harness;
        if (handedOver[i + 1] - handedOver[i] < atPace) return LossCause::Controller;
        return LossCause::Road;
    }

    // The samples neither eaten nor delivered, each with its cause.
    void JudgeLosses(const std::vector<bool>& isDelivered, bool traceable) {
        const std::vector<double> handedOver = HandOverTimes();
        for (size_t i = kEatenSamples; i < isDelivered.size(); ++i) {
            if (isDelivered[i]) continue;
            LostSample loss;
            loss.sample = static_cast<int>(i);
            loss.cause = traceable ? CauseOf(i, handedOver) : LossCause::Untraced;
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
    };
    int m_x0 = 0;
    int m_step = kStepX;
    double m_reportPeriodMs;
    std::vector<double> m_injected;
    std::vector<uint32_t> m_lateMs;
    std::vector<Seen> m_events;
};

}  // namespace touchmonitor
