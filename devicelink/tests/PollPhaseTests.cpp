// The poll's phase against simulated report arrivals, on a clock of 1 tick per
// microsecond: how long each report waits for the tick that takes it, and how many
// are lost (taken together with a newer one by one tick).
#include "PollPhase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

const LONGLONG kMs = 1000;
const LONGLONG kPeriod = 8 * kMs;

const LONGLONG kLost = -1;

struct Outcome {
    std::vector<LONGLONG> waits;  // of each report: until the tick that took it, or kLost
    int lost = 0;
    std::vector<LONGLONG> dues;
    size_t firstTaken = 0;  // the tick that took the first report
};

// Ticks from firstDue on, each taking every report that arrived by its time, until
// every report is taken; of two or more taken at once only the newest counts.
Outcome Play(CPollPhase& phase, const std::vector<LONGLONG>& arrivals, LONGLONG firstDue) {
    Outcome outcome;
    outcome.waits.assign(arrivals.size(), kLost);
    LONGLONG due = firstDue;
    for (size_t next = 0; next < arrivals.size();) {
        const size_t first = next;
        while (next < arrivals.size() && arrivals[next] <= due) ++next;
        if (next > first) {
            outcome.lost += static_cast<int>(next - first - 1);
            outcome.waits[next - 1] = due - arrivals[next - 1];
            if (first == 0) outcome.firstTaken = outcome.dues.size();
        }
        outcome.dues.push_back(due);
        due = phase.Next(due, std::vector<LONGLONG>(arrivals.begin() + static_cast<long>(first),
                                                    arrivals.begin() + static_cast<long>(next)));
    }
    return outcome;
}

// Touches of `samples` reports one period apart (plus jitter), each starting at a
// random point of the poll's period after a pause.
std::vector<LONGLONG> Touches(int touches, int samples, LONGLONG jitter, double periodScale = 1.0) {
    std::mt19937 random(7);
    std::uniform_int_distribution<LONGLONG> start(0, kPeriod - 1), offset(0, jitter);
    std::vector<LONGLONG> arrivals;
    LONGLONG at = 100 * kMs;
    for (int t = 0; t < touches; ++t) {
        at += 60 * kMs + start(random);
        for (int i = 0; i < samples; ++i)
            arrivals.push_back(at + static_cast<LONGLONG>(i * kPeriod * periodScale) + offset(random));
        at += static_cast<LONGLONG>(samples * kPeriod * periodScale);
    }
    return arrivals;
}

LONGLONG Longest(const std::vector<LONGLONG>& values) { return *std::max_element(values.begin(), values.end()); }

// The waits of the reports taken, leaving out each touch's first `skip`.
std::vector<LONGLONG> WaitsInTouch(const Outcome& outcome, int samples, int skip) {
    std::vector<LONGLONG> waits;
    for (size_t i = 0; i < outcome.waits.size(); ++i)
        if (static_cast<int>(i % samples) >= skip && outcome.waits[i] != kLost) waits.push_back(outcome.waits[i]);
    return waits;
}

TEST(PollPhase, WithoutReportsTheTicksKeepTheirGrid) {
    CPollPhase phase(kPeriod, 1000 * kMs);
    EXPECT_EQ(5 * kMs + kPeriod, phase.Next(5 * kMs, {}));
    EXPECT_EQ(2 * kMs + kPeriod + kMs, phase.Next(3 * kMs, {2 * kMs}));
    // A report known already is nothing new.
    EXPECT_EQ(11 * kMs + kPeriod, phase.Next(11 * kMs, {2 * kMs}));
    EXPECT_EQ(19 * kMs + kPeriod, phase.Next(19 * kMs, {1 * kMs}));
}

// Each touch starts anywhere in the period: from its second report on, a report
// waits about the margin. The first waits as long as before; only a first report
// that came just after a tick can be lost, when the second one overtakes that tick.
TEST(PollPhase, ATouchIsFollowedFromItsSecondReport) {
    CPollPhase phase(kPeriod, 1000 * kMs);
    const int touches = 300, samples = 6;
    const Outcome outcome = Play(phase, Touches(touches, samples, 200), 0);
    EXPECT_LE(outcome.lost * 100, touches * 3);
    for (size_t i = 0; i < outcome.waits.size(); ++i)
        if (outcome.waits[i] == kLost) EXPECT_EQ(0u, i % samples) << i;
    EXPECT_LE(Longest(WaitsInTouch(outcome, samples, 1)), phase.Margin() + 200);
    EXPECT_LE(phase.Margin(), 2 * kMs);
}

// Ticks stay one period apart but for the phase's moves (at most a sixteenth of a
// period within a touch, whatever one report does) and the margin's growth.
TEST(PollPhase, ALateReportMovesThePhaseALittle) {
    CPollPhase phase(kPeriod, 1000 * kMs);
    std::vector<LONGLONG> arrivals;
    for (int i = 0; i < 40; ++i) arrivals.push_back(100 * kMs + i * kPeriod + (i == 20 ? 3 * kMs : 0));
    const Outcome outcome = Play(phase, arrivals, 0);
    for (size_t k = outcome.firstTaken + 2; k < outcome.dues.size(); ++k) {
        const LONGLONG gap = outcome.dues[k] - outcome.dues[k - 1];
        EXPECT_LE(gap, kPeriod + kPeriod / 16 + 3 * kMs) << k;
        EXPECT_GE(gap, kPeriod - kPeriod / 16) << k;
    }
    EXPECT_EQ(1, outcome.lost);  // the late one, taken with the next
    EXPECT_EQ(kLost, outcome.waits[20]);
    // It keeps room for another such report, less as on-time ones follow.
    EXPECT_GT(phase.Margin(), 2 * kMs);
    EXPECT_LE(outcome.waits.back(), 3 * kMs + kMs / 2);
}

// A device whose clock runs slower than ours: long touches are followed throughout.
TEST(PollPhase, ThePhaseFollowsTheDevicesClock) {
    CPollPhase phase(kPeriod, 1000 * kMs);
    const std::vector<LONGLONG> arrivals = Touches(5, 400, 100, 1.002);
    const Outcome outcome = Play(phase, arrivals, 0);
    EXPECT_LE(outcome.lost, 1);
    EXPECT_LE(Longest(WaitsInTouch(outcome, 400, 1)), phase.Margin() + 100);
}

// Reports that stray by up to 2 ms: the margin grows to take them, so few are lost.
TEST(PollPhase, TheMarginGrowsWithTheStraying) {
    CPollPhase steady(kPeriod, 1000 * kMs), straying(kPeriod, 1000 * kMs);
    Play(steady, Touches(100, 6, 50), 0);
    const std::vector<LONGLONG> arrivals = Touches(300, 6, 2 * kMs);
    const Outcome outcome = Play(straying, arrivals, 0);
    EXPECT_GT(straying.Margin(), steady.Margin());
    EXPECT_LE(straying.Margin(), 4 * kMs);
    EXPECT_LT(outcome.lost * 50, static_cast<int>(arrivals.size()));
}

}  // namespace
