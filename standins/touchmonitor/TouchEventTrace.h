// For the touch road benchmarks: which sample each client event of a touch carries.
// The touch library's chain eats the first samples of a touch and hands on the
// rounded mean of the last (up to five) samples it was told; four releases in a row
// (the link told nothing new for four polls) begin it anew within a touch: the start
// eater eats again and the mean starts from one sample, with a new start event when
// the tracker ended the touch meanwhile (the touch cut in two). The trace takes the
// events as the chain made them, beginning anew where that is the only reading that
// fits, and the fewest such places; the newest sample of each event is then known
// within the mean's rounding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

namespace touchmonitor {

struct TouchEventTrace {
    // The events traced, from the first: the newest sample each carries (the one
    // before once more when the client was told a sample twice).
    std::vector<int> samples;
    // The events at which the chain began anew, beyond the first.
    std::vector<size_t> restarts;
    // Every event traced.
    bool complete = false;
};

class CTouchEventTracer {
public:
    static constexpr int kAverageWindow = 5;  // the touch library's moving average
    // Beyond the restarts its start events force, a trace tries at most this many.
    static constexpr int kMostRestarts = 3;

    // A touch of `samples` samples, sample i at x0 + i * step; per event its x and
    // whether it was a start.
    CTouchEventTracer(int x0, int step, int samples, std::vector<int> eventX, std::vector<bool> isStart)
        : m_x0(x0), m_step(step), m_samples(samples), m_x(std::move(eventX)), m_isStart(std::move(isStart)) {}

    TouchEventTrace Trace() {
        for (int budget = 0; budget <= kMostRestarts; ++budget) {
            m_steps = 0;
            m_path.clear();
            m_restarts.clear();
            if (Search(0, -1, {}, budget)) {
                m_best.samples = m_path;
                m_best.restarts = m_restarts;
                m_best.complete = true;
                return m_best;
            }
        }
        return m_best;  // the longest partial trace found
    }

private:
    // A search that takes longer gives up: such a touch stays untraced.
    static constexpr long kMostSteps = 200000;

    // The sample whose x, beside the told samples `window` (the newest last), makes
    // event j's mean; -1 when none does within the mean's rounding.
    int NewestSample(size_t j, const std::vector<long long>& window) const {
        const size_t others = std::min<size_t>(window.size(), kAverageWindow - 1);
        const long long n = static_cast<long long>(others) + 1;
        long long sum = 0;
        for (size_t k = window.size() - others; k < window.size(); ++k) sum += window[k];
        const long long newest = n * m_x[j] - sum;
        const long long offset = newest - m_x0;
        const long long sample = (offset >= 0 ? offset + m_step / 2 : offset - m_step / 2) / m_step;
        // The mean is rounded to the nearest whole x: the sum is within n / 2 of n times it.
        if (2 * std::llabs(offset - sample * m_step) > n) return -1;
        return sample >= 0 && sample < m_samples ? static_cast<int>(sample) : -1;
    }

    bool Search(size_t j, int previous, const std::vector<long long>& window, int budget) {
        if (j > m_best.samples.size()) m_best.samples = m_path;
        if (j == m_x.size()) return true;
        if (++m_steps > kMostSteps) return false;
        const bool mustRestart = j == 0 || m_isStart[j];
        if (!mustRestart) {
            const int sample = NewestSample(j, window);
            if (sample >= previous && sample >= 0 && Take(j, sample, window, false, budget)) return true;
        }
        if (mustRestart || budget > 0) {
            const int sample = NewestSample(j, {});
            const int left = mustRestart ? budget : budget - 1;
            if (sample > previous && Take(j, sample, {}, j > 0, left)) return true;
        }
        return false;
    }

    bool Take(size_t j, int sample, std::vector<long long> window, bool restart, int budget) {
        window.push_back(m_x0 + static_cast<long long>(sample) * m_step);
        if (window.size() > kAverageWindow) window.erase(window.begin());
        m_path.push_back(sample);
        if (restart) m_restarts.push_back(j);
        if (Search(j + 1, sample, window, budget)) return true;
        m_path.pop_back();
        if (restart) m_restarts.pop_back();
        return false;
    }

    int m_x0, m_step, m_samples;
    std::vector<int> m_x;
    std::vector<bool> m_isStart;
    std::vector<int> m_path;
    std::vector<size_t> m_restarts;
    TouchEventTrace m_best;
    long m_steps = 0;
};

}  // namespace touchmonitor
