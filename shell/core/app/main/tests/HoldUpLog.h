// The hold-ups of one thread as a watch of the tests recorded them: spans of time in
// which the thread did not get to do what it was due to do, in performance-counter
// values (the one clock of the machine, which the programs' traces use too).
#pragma once

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

// The performance counter, and its counts in ms and back.
namespace counters {
inline LONGLONG Frequency() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return frequency;
}
inline LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}
inline double ToMs(LONGLONG counts) { return counts * 1000.0 / Frequency(); }
inline LONGLONG FromMs(double ms) { return static_cast<LONGLONG>(ms * Frequency() / 1000.0); }
}  // namespace counters

class CHoldUpLog {
public:
    struct HoldUp {
        LONGLONG from = 0, to = 0;
        bool Found() const { return to > from; }
    };

    // keptMs: hold-ups shorter than this are not kept.
    explicit CHoldUpLog(double keptMs) : m_keptMs(keptMs) {}
    CHoldUpLog(const CHoldUpLog&) = delete;
    CHoldUpLog& operator=(const CHoldUpLog&) = delete;

    // Keeps a hold-up from..to when it was long enough. One thread's hold-ups follow
    // one another: they never overlap.
    void Add(LONGLONG from, LONGLONG to) {
        if (counters::ToMs(to - from) < m_keptMs) return;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_holdUps.size() == kMostKept) m_holdUps.erase(m_holdUps.begin());
        m_holdUps.push_back({from, to});
    }

    // The longest time the thread was held up from a moment within from..to on (a
    // hold-up that began before from counts from there); not Found() when none was kept.
    HoldUp LongestFrom(LONGLONG from, LONGLONG to) const {
        HoldUp longest;
        for (const HoldUp& h : All()) {
            if (h.from >= to || h.to <= from) continue;
            const HoldUp part = {std::max(h.from, from), h.to};
            if (part.to - part.from > longest.to - longest.from) longest = part;
        }
        return longest;
    }
    // The hold-up, whole, that began by begunBy and went on past at, the one that went
    // on longest after at; not Found() when there was none.
    HoldUp GoingOnAt(LONGLONG at, LONGLONG begunBy) const {
        HoldUp found;
        for (const HoldUp& h : All())
            if (h.from <= begunBy && h.to > at && h.to > found.to) found = h;
        return found;
    }
    // How much of from..to the kept hold-ups covered, in ms.
    double CoveredMs(LONGLONG from, LONGLONG to) const {
        LONGLONG covered = 0;
        for (const HoldUp& h : All()) covered += std::max<LONGLONG>(0, std::min(h.to, to) - std::max(h.from, from));
        return counters::ToMs(covered);
    }

private:
    // The newest this many hold-ups are kept (a test judges a touch soon after it).
    static constexpr size_t kMostKept = 4096;

    std::vector<HoldUp> All() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_holdUps;
    }

    const double m_keptMs;
    mutable std::mutex m_lock;
    std::vector<HoldUp> m_holdUps;
};
