// The poll's phase against simulated report arrivals, on a clock of 1 tick per
// microsecond, played as the poll's ticker plays it: a tick begins when due (or, when
// it awaits a report that is not there yet, once the report has come, asking a
// millisecond apart up to the phase's limit) and takes every report that arrived by
// then; of two or more taken at once only the newest counts, the others are lost. The
// same reports on a fixed grid (every tick one period after the one before) are the
// reference.
#include "PollPhase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const LONGLONG kMs = 1000;
const LONGLONG kPeriod = 8 * kMs;
const LONGLONG kFrequency = 1000 * kMs;
const LONGLONG kLost = -1;

struct Outcome {
    std::vector<LONGLONG> ticks;  // when each tick began
    std::vector<LONGLONG> waits;  // of each report: until the tick that took it, or kLost
    int lost = 0;
    int ticksTaking = 0;  // ticks that took reports
    int following = 0;    // of them, those after which the phase followed the reports
};

// Takes the reports that arrived by `now` into the outcome; gives their arrivals.
std::vector<LONGLONG> Take(const std::vector<LONGLONG>& arrivals, size_t& next, LONGLONG now, Outcome& outcome) {
    const size_t first = next;
    while (next < arrivals.size() && arrivals[next] <= now) ++next;
    if (next > first) {
        outcome.lost += static_cast<int>(next - first - 1);
        for (size_t i = first; i + 1 < next; ++i) outcome.waits[i] = kLost;
        outcome.waits[next - 1] = now - arrivals[next - 1];
    }
    return std::vector<LONGLONG>(arrivals.begin() + static_cast<long>(first), arrivals.begin() + static_cast<long>(next));
}

// The ticks of the phase from its first due time until `end`.
Outcome Play(CPollPhase& phase, const std::vector<LONGLONG>& arrivals, LONGLONG end) {
    Outcome outcome;
    outcome.waits.assign(arrivals.size(), kLost);
    size_t next = 0;
    for (LONGLONG now = phase.Due(); phase.Due() < end; now = phase.Due()) {
        const LONGLONG limit = phase.WaitLimit();
        while (now < limit && !(next < arrivals.size() && arrivals[next] <= now)) now += kMs;
        outcome.ticks.push_back(now);
        const std::vector<LONGLONG> taken = Take(arrivals, next, now, outcome);
        phase.Ticked(now, now, taken);
        if (!taken.empty()) {
            ++outcome.ticksTaking;
            if (phase.Follows()) ++outcome.following;
        }
    }
    return outcome;
}

// The same reports on a fixed grid starting at firstDue.
Outcome PlayFixedGrid(const std::vector<LONGLONG>& arrivals, LONGLONG firstDue, LONGLONG end) {
    Outcome outcome;
    outcome.waits.assign(arrivals.size(), kLost);
    size_t next = 0;
    for (LONGLONG due = firstDue; due < end; due += kPeriod) {
        outcome.ticks.push_back(due);
        Take(arrivals, next, due, outcome);
    }
    return outcome;
}

// Adds a run's losses, ticks and waits to a total over several runs.
void AddUp(Outcome& total, const Outcome& run) {
    total.lost += run.lost;
    total.ticksTaking += run.ticksTaking;
    total.following += run.following;
    total.waits.insert(total.waits.end(), run.waits.begin(), run.waits.end());
}

struct ReportStream {
    double periodMs;
    LONGLONG jitter;    // each report comes up to this much late
    double lateShare;   // and this share of them 1 to 6 ms later still
    double heldShare = 0;  // and this share held back until the next one of its touch, which they come just before
};

// Reports from `start` on for `durationMs`, in touches of `samples` reports (0: one
// endless touch), each touch beginning at a random point of the poll's period after
// a pause of 60 ms or more. `held` counts the reports held back.
std::vector<LONGLONG> Reports(const ReportStream& stream, LONGLONG start, LONGLONG durationMs, int samples = 0,
                              unsigned seed = 7, int* held = nullptr) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<LONGLONG> jitter(0, stream.jitter), later(1 * kMs, 6 * kMs), phase(0, kPeriod - 1);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    const LONGLONG period = static_cast<LONGLONG>(stream.periodMs * kMs);
    std::vector<LONGLONG> arrivals;
    LONGLONG touchStart = start;
    for (int i = 0;; ++i) {
        if (samples > 0 && i % samples == 0 && i > 0) touchStart = arrivals.back() + 60 * kMs + phase(random);
        const LONGLONG on = samples > 0 ? touchStart + (i % samples) * period : start + i * period;
        if (on > start + durationMs * kMs) break;
        LONGLONG at = on + jitter(random);
        if (share(random) < stream.lateShare) at += later(random);
        arrivals.push_back(at);
    }
    if (stream.heldShare > 0) {
        std::mt19937 holding(seed + 1);
        int count = 0;
        // From the last one back, so that a report held behind one held itself comes with both.
        for (size_t i = arrivals.size() - 1; i-- > 0;) {
            const bool lastOfTouch = samples > 0 && static_cast<int>(i % samples) == samples - 1;
            if (lastOfTouch || share(holding) >= stream.heldShare) continue;
            arrivals[i] = arrivals[i + 1] - 100;
            ++count;
        }
        if (held) *held = count;
    }
    std::sort(arrivals.begin(), arrivals.end());
    return arrivals;
}

std::vector<LONGLONG> Intervals(const std::vector<LONGLONG>& ticks) {
    std::vector<LONGLONG> intervals;
    for (size_t k = 1; k < ticks.size(); ++k) intervals.push_back(ticks[k] - ticks[k - 1]);
    return intervals;
}

// The largest distance from the period of the mean interval over any 125 ticks (a
// second).
double WorstMeanOverASecondMs(const std::vector<LONGLONG>& ticks) {
    double worst = 0;
    for (size_t k = 0; k + 125 < ticks.size(); ++k)
        worst = std::max(worst, std::abs(static_cast<double>(ticks[k + 125] - ticks[k]) / 125 - kPeriod) / kMs);
    return worst;
}

// The 99th percentile of the waits of the reports taken (nearest rank), ms.
double WaitP99Ms(const Outcome& outcome) {
    std::vector<LONGLONG> waits;
    for (LONGLONG w : outcome.waits)
        if (w != kLost) waits.push_back(w);
    std::sort(waits.begin(), waits.end());
    return waits.empty() ? 0 : static_cast<double>(waits[(waits.size() - 1) * 99 / 100]) / kMs;
}

// The waits of the reports taken, leaving out each touch's first `skip`.
std::vector<LONGLONG> WaitsInTouch(const Outcome& outcome, int samples, int skip) {
    std::vector<LONGLONG> waits;
    for (size_t i = 0; i < outcome.waits.size(); ++i)
        if (static_cast<int>(i % samples) >= skip && outcome.waits[i] != kLost) waits.push_back(outcome.waits[i]);
    return waits;
}

LONGLONG Longest(const std::vector<LONGLONG>& values) { return *std::max_element(values.begin(), values.end()); }

// Whatever the controller's report period, steady or with reports that come late:
// the mean period stays 8 ms over every second, no two ticks come less than half a
// period apart, and neither the loss nor the tail of the waits is worse than a fixed
// grid's (the same reports at four phases against both). Only reports that come once
// a period are followed, and then few are lost and none waits long.
TEST(PollPhase, EveryReportRateKeepsThePeriodAndLosesNoMoreThanAFixedGrid) {
    const double periods[] = {1, 4, 5, 7, 8, 9, 10, 16};
    const struct {
        const char* name;
        LONGLONG jitter;
        double lateShare;
    } loads[] = {{"steady", kMs / 2, 0.0}, {"3 % late by 1-6 ms", kMs / 2, 0.03}};
    std::printf("report period, reports: mean period, worst second off 8 ms, shortest interval; lost; "
                "p99 wait (fixed grid: lost; p99 wait)\n");
    for (const auto& load : loads) {
        for (double periodMs : periods) {
            SCOPED_TRACE(testing::Message() << periodMs << " ms, " << load.name);
            Outcome followed, fixed;
            size_t reports = 0;
            bool followsAll = true, followsNone = true;
            double mean = 0, worstSecond = 0;
            LONGLONG shortest = kPeriod;
            for (int phaseMs = 0; phaseMs < 8; phaseMs += 2) {
                const LONGLONG start = (100 + phaseMs) * kMs + 300, end = start + 20000 * kMs;
                const std::vector<LONGLONG> arrivals =
                    Reports({periodMs, load.jitter, load.lateShare}, start, 20000, 0, 7 + phaseMs);
                CPollPhase phase(kPeriod, kFrequency, 5 * kMs);
                const Outcome run = Play(phase, arrivals, end);
                const Outcome grid = PlayFixedGrid(arrivals, 5 * kMs, end);
                const std::vector<LONGLONG> intervals = Intervals(run.ticks);
                mean = std::max(mean, static_cast<double>(run.ticks.back() - run.ticks.front()) /
                                          static_cast<double>(intervals.size()) / kMs);
                worstSecond = std::max(worstSecond, WorstMeanOverASecondMs(run.ticks));
                shortest = std::min(shortest, *std::min_element(intervals.begin(), intervals.end()));
                followsAll = followsAll && phase.Follows();
                followsNone = followsNone && !phase.Follows();
                reports += arrivals.size();
                AddUp(followed, run);
                AddUp(fixed, grid);
            }
            std::printf("  %4.0f ms, %-19s %.3f ms, %.3f ms, %.2f ms; lost %5.2f %%; p99 %.2f ms "
                        "(fixed grid: lost %5.2f %%; p99 %.2f ms)\n",
                        periodMs, load.name, mean, worstSecond, static_cast<double>(shortest) / kMs,
                        100.0 * followed.lost / reports, WaitP99Ms(followed), 100.0 * fixed.lost / reports,
                        WaitP99Ms(fixed));

            EXPECT_LE(worstSecond, 0.1);
            EXPECT_GE(shortest, kPeriod / 2);
            EXPECT_LE(followed.lost, fixed.lost);
            EXPECT_LE(WaitP99Ms(followed), WaitP99Ms(fixed));
            if (periodMs == 8) {
                EXPECT_TRUE(followsAll);
                EXPECT_LE(followed.lost * 50, static_cast<int>(reports));  // under 2 %
                EXPECT_LE(WaitP99Ms(followed), 2.0);
            } else {
                EXPECT_TRUE(followsNone);
            }
        }
    }
}

// Drags: touches of 60 reports once a period, each a millisecond or two off its place
// (up to 2 or 4 ms late), some also held back by the transport until the next one.
// The ticks follow the reports through each touch, the mean period stays 8 ms over
// every second and no two ticks come less than half a period apart; beyond the held
// reports (lost with any poll) under 2 % are lost, under half as many as on a fixed
// grid, and the tail of the waits is no longer than there.
TEST(PollPhase, LongTouchesOfJitteredReportsAreFollowedThroughout) {
    const int samples = 60;
    const struct {
        const char* name;
        LONGLONG jitter;
        double heldShare;
    } loads[] = {
        {"within 2 ms", 2 * kMs, 0.0},
        {"within 4 ms", 4 * kMs, 0.0},
        {"within 2 ms, 5 % held", 2 * kMs, 0.05},
        {"within 4 ms, 5 % held", 4 * kMs, 0.05},
    };
    std::printf("reports of drags: following; worst second off 8 ms, shortest interval; lost (held back); "
                "p99 wait (fixed grid: lost; p99 wait)\n");
    for (const auto& load : loads) {
        SCOPED_TRACE(load.name);
        Outcome followed, fixed;
        int reports = 0, held = 0;
        double worstSecond = 0;
        LONGLONG shortest = kPeriod;
        for (int phaseMs = 0; phaseMs < 8; phaseMs += 2) {
            const LONGLONG start = (100 + phaseMs) * kMs + 300;
            int heldHere = 0;
            const std::vector<LONGLONG> arrivals =
                Reports({8, load.jitter, 0, load.heldShare}, start, 30000, samples, 7 + phaseMs, &heldHere);
            const LONGLONG end = arrivals.back() + 100 * kMs;
            CPollPhase phase(kPeriod, kFrequency, 5 * kMs);
            const Outcome run = Play(phase, arrivals, end);
            const Outcome grid = PlayFixedGrid(arrivals, 5 * kMs, end);
            const std::vector<LONGLONG> intervals = Intervals(run.ticks);
            worstSecond = std::max(worstSecond, WorstMeanOverASecondMs(run.ticks));
            shortest = std::min(shortest, *std::min_element(intervals.begin(), intervals.end()));
            reports += static_cast<int>(arrivals.size());
            held += heldHere;
            AddUp(followed, run);
            AddUp(fixed, grid);
        }
        std::printf("  %-22s %5.1f %%; %.3f ms, %.2f ms; lost %5.2f %% (%5.2f %%); p99 %.2f ms "
                    "(fixed grid: lost %5.2f %%; p99 %.2f ms)\n",
                    load.name, 100.0 * followed.following / followed.ticksTaking, worstSecond,
                    static_cast<double>(shortest) / kMs, 100.0 * followed.lost / reports, 100.0 * held / reports,
                    WaitP99Ms(followed), 100.0 * fixed.lost / reports, WaitP99Ms(fixed));

        EXPECT_GE(followed.following * 10, followed.ticksTaking * 9);  // 90 % of the ticks that take reports
        EXPECT_LE(worstSecond, 0.1);
        EXPECT_GE(shortest, kPeriod / 2);
        // Beyond the held ones: under 2 %, and under half the fixed grid's.
        EXPECT_LT((followed.lost - held) * 50, reports);
        EXPECT_LT((followed.lost - held) * 2, fixed.lost - held);
        EXPECT_LE(WaitP99Ms(followed), WaitP99Ms(fixed));
    }
}

TEST(PollPhase, WithoutReportsTheTicksKeepTheirGrid) {
    CPollPhase phase(kPeriod, kFrequency, 5 * kMs);
    EXPECT_EQ(5 * kMs, phase.Due());
    EXPECT_EQ(phase.Due(), phase.WaitLimit());  // nothing awaited
    phase.Ticked(5 * kMs, 5 * kMs, {});
    EXPECT_EQ(13 * kMs, phase.Due());
    // A tick that began late does not shift the grid.
    phase.Ticked(15 * kMs, 15 * kMs, {});
    EXPECT_EQ(21 * kMs, phase.Due());
    // One that ran long drops the grid points it overran.
    phase.Ticked(21 * kMs, 40 * kMs, {});
    EXPECT_EQ(45 * kMs, phase.Due());
    // A few reports tell nothing of a period: the grid stays.
    phase.Ticked(45 * kMs, 45 * kMs, {41 * kMs, 44 * kMs});
    EXPECT_EQ(53 * kMs, phase.Due());
    EXPECT_FALSE(phase.Follows());
}

// Touches of six reports, each starting anywhere in the period: once the reports
// have shown they come once a period, the first report of every touch sets the phase
// and from its third report on a report waits about the margin. The second waits at
// most half a period (when the first came just after a tick, the next tick may not
// come sooner). Only a first report that came just after a tick can be lost, when the
// second one overtakes that tick.
TEST(PollPhase, ATouchIsFollowedFromItsFirstReport) {
    CPollPhase phase(kPeriod, kFrequency, 0);
    const int samples = 6;
    const std::vector<LONGLONG> arrivals = Reports({8, 200, 0}, 100 * kMs, 30000, samples);
    const Outcome outcome = Play(phase, arrivals, arrivals.back() + 100 * kMs);
    const int touches = static_cast<int>(arrivals.size()) / samples;
    EXPECT_LE(outcome.lost * 100, touches * 3);
    for (size_t i = 0; i < outcome.waits.size(); ++i) {
        if (outcome.waits[i] == kLost) {
            EXPECT_EQ(0u, i % samples) << i;
        }
    }
    // The first two touches show the period; from then on:
    Outcome later = outcome;
    later.waits.erase(later.waits.begin(), later.waits.begin() + 2 * samples);
    EXPECT_LE(Longest(WaitsInTouch(later, samples, 2)), phase.Margin() + 200);
    for (size_t i = 1; i < later.waits.size(); i += samples) EXPECT_LE(later.waits[i], kPeriod / 2) << i;
    EXPECT_LE(phase.Margin(), 2 * kMs);
}

// A report of a followed touch that comes 3 ms late is waited for: it is taken a
// moment after it came, instead of a whole period later together with the next one
// (and lost). The phase moves only a little, the ticks stay at least half a period
// apart and the next report waits its usual margin.
TEST(PollPhase, AReportThatComesLateGetsASecondChance) {
    CPollPhase phase(kPeriod, kFrequency, 0);
    std::vector<LONGLONG> arrivals;
    for (int i = 0; i < 60; ++i) arrivals.push_back(100 * kMs + i * kPeriod + (i == 40 ? 3 * kMs : 0));
    const Outcome outcome = Play(phase, arrivals, arrivals.back() + 50 * kMs);
    EXPECT_EQ(0, outcome.lost);
    EXPECT_LE(outcome.waits[40], 1 * kMs);
    EXPECT_LE(outcome.waits[41], phase.Margin());
    EXPECT_LE(outcome.waits.back(), phase.Margin());
    for (LONGLONG interval : Intervals(outcome.ticks)) EXPECT_GE(interval, kPeriod / 2);
    // The report before it and the ones after were taken a margin after they came:
    // the phase did not chase the late one.
    EXPECT_EQ(outcome.waits[39], outcome.waits[45]);
}

// A device whose clock runs slower than ours: long touches are followed throughout.
TEST(PollPhase, ThePhaseFollowsTheDevicesClock) {
    CPollPhase phase(kPeriod, kFrequency, 0);
    const int samples = 400;
    const std::vector<LONGLONG> arrivals = Reports({8 * 1.002, 100, 0}, 100 * kMs, 20000, samples);
    const Outcome outcome = Play(phase, arrivals, arrivals.back() + 100 * kMs);
    EXPECT_LE(outcome.lost, 1);
    Outcome later = outcome;
    later.waits.erase(later.waits.begin(), later.waits.begin() + samples);  // the first touch shows the period
    EXPECT_LE(Longest(WaitsInTouch(later, samples, 2)), phase.Margin() + 100);
}

// Reports that stray by up to 2 ms: the margin grows to take most of them, within 4 ms.
TEST(PollPhase, TheMarginGrowsWithTheStraying) {
    CPollPhase steady(kPeriod, kFrequency, 0), straying(kPeriod, kFrequency, 0);
    const std::vector<LONGLONG> calm = Reports({8, 50, 0}, 100 * kMs, 10000, 6);
    Play(steady, calm, calm.back() + 100 * kMs);
    const std::vector<LONGLONG> arrivals = Reports({8, 2 * kMs, 0}, 100 * kMs, 30000, 6);
    const Outcome outcome = Play(straying, arrivals, arrivals.back() + 100 * kMs);
    EXPECT_GT(straying.Margin(), steady.Margin());
    EXPECT_LE(straying.Margin(), 4 * kMs);
    EXPECT_LT(outcome.lost * 50, static_cast<int>(arrivals.size()));
}

// Each touch's first report sets the phase, earlier more often than later; between
// touches the ticks give that back, so that touch after touch the period stays 8 ms.
TEST(PollPhase, TouchAfterTouchThePeriodStays) {
    CPollPhase phase(kPeriod, kFrequency, 0);
    const std::vector<LONGLONG> arrivals = Reports({8, kMs / 2, 0.03}, 100 * kMs, 60000, 6);
    const Outcome outcome = Play(phase, arrivals, arrivals.back() + 100 * kMs);
    EXPECT_LE(WorstMeanOverASecondMs(outcome.ticks), 0.1);
    for (LONGLONG interval : Intervals(outcome.ticks)) EXPECT_GE(interval, kPeriod / 2);
}

}  // namespace
