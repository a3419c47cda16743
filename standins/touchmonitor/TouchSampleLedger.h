// For the touch road benchmarks: the samples of the touches played into a simulated
// controller and the start and move events a client got from them. Every sample of a
// touch has an x of its own, a step apart, far beyond the rounding of the touch
// library's moving average: each event is traced to the newest sample it averages, so
// the latency of every delivered sample is known, and so is every sample lost on the
// road (one the device link never told, because a newer one took its place within one
// poll). The first samples of a touch, which the touch library eats by design, are
// neither delivered nor lost.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace touchmonitor {

class CTouchSampleLedger {
public:
    static constexpr int kStepX = 40;
    static constexpr int kEatenSamples = 3;
    static constexpr int kAverageWindow = 5;  // the touch library's moving average

    // A touch whose samples start at x0 and move by step (kStepX, or -kStepX) each.
    void BeginTouch(int x0, int step = kStepX) {
        m_x0 = x0;
        m_step = step;
        m_injected.clear();
        m_events.clear();
    }
    // The x of the touch's sample i.
    int SampleX(int i) const { return m_x0 + i * m_step; }
    // The next sample went to the controller at this time (milliseconds).
    void Injected(double atMs) { m_injected.push_back(atMs); }
    // A start or move event of the touch arrived at this time with the record's x.
    void Event(double atMs, int x) { m_events.push_back({atMs, x}); }

    // Traces the touch's events to its samples and adds them up.
    void EndTouch() {
        const int samples = static_cast<int>(m_injected.size());
        ++touches;
        reports += samples;
        int delivered = 0, first = -1;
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
                break;
            }
            const double latency = m_events[j].atMs - m_injected[static_cast<size_t>(sample)];
            latencies.push_back(latency);
            (j == 0 ? startLatencies : moveLatencies).push_back(latency);
            traced.push_back(SampleX(sample));
            previous = sample;
            if (first < 0) first = sample;
            ++delivered;
        }
        if (delivered == 0) ++touchesWithoutEvent;
        const int missing = samples - kEatenSamples - delivered;
        if (missing > 0) {
            lost += missing;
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
    std::vector<double> latencies, startLatencies, moveLatencies;
    // Those of the touches that lost no sample: what a count that leaves the others
    // out would show.
    std::vector<double> wholeTouchLatencies;

private:
    struct Seen {
        double atMs;
        int x;
    };
    int m_x0 = 0;
    int m_step = kStepX;
    std::vector<double> m_injected;
    std::vector<Seen> m_events;
};

}  // namespace touchmonitor
