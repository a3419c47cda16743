// The touch road benchmarks' ledger: touches whose samples the controller can carry,
// and every lost sample judged from the controller's own record of when it and the
// next one were injected and handed over. The client's events are made as the touch
// library makes them: each the rounded mean of the last (up to five) samples it was
// told.
#include "TouchSampleLedger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace {

using touchmonitor::CTouchSampleLedger;
using touchmonitor::LossCause;

const double kPeriodMs = 8.0;
const int kSamples = 12;

// The touch's samples as injected, on schedule but where a case moves one.
struct Touch {
    std::vector<double> injectedMs;
    std::vector<uint32_t> lateMs;  // the controller's record; empty: none
    std::vector<int> delivered;    // the samples the client was told, in order
    // Where in `delivered` the library's chain began anew (its mean from one sample
    // again), and whether that came with a start event (the touch cut in two).
    std::set<size_t> restartAt;
    bool cut = false;
};

Touch OnSchedule(std::vector<int> delivered, int samples = kSamples) {
    Touch touch;
    for (int i = 0; i < samples; ++i) touch.injectedMs.push_back(1000 + i * kPeriodMs);
    touch.lateMs.assign(static_cast<size_t>(samples), 0);
    touch.delivered = std::move(delivered);
    return touch;
}

std::vector<int> AllBut(std::set<int> lost) {
    std::vector<int> delivered;
    for (int i = CTouchSampleLedger::kEatenSamples; i < kSamples; ++i)
        if (!lost.count(i)) delivered.push_back(i);
    return delivered;
}

// Plays the touch into the ledger with the client's events; an x of its own (not a
// sample's) stands for -1 in `delivered`.
void Play(CTouchSampleLedger& ledger, const Touch& touch, int x0, int foreignX = 0) {
    ledger.BeginTouch(x0);
    for (double at : touch.injectedMs) ledger.Injected(at);
    ledger.HandedOver(touch.lateMs);
    std::vector<long long> told;
    for (size_t k = 0; k < touch.delivered.size(); ++k) {
        const int sample = touch.delivered[k];
        const bool restart = touch.restartAt.count(k) > 0;
        if (restart) told.clear();
        told.push_back(sample < 0 ? foreignX : ledger.SampleX(sample));
        const size_t n = std::min<size_t>(told.size(), CTouchSampleLedger::kAverageWindow);
        long long sum = 0;
        for (size_t k = told.size() - n; k < told.size(); ++k) sum += told[k];
        const double at = sample < 0 ? touch.injectedMs.back() : touch.injectedMs[static_cast<size_t>(sample)];
        ledger.Event(at + 3, static_cast<int>(std::lround(static_cast<double>(sum) / static_cast<double>(n))),
                     k == 0 || (restart && touch.cut));
    }
    ledger.EndTouch();
}

// A lost sample and the next one came at least three quarters of a period apart:
// the road's loss. Closer, because the benchmark injected the lost one late: the
// harness's; because the controller handed it over late (also when it waited behind
// an earlier sample handed over late): the controller's. Without the controller's
// record a loss stays the road's.
TEST(TouchSampleLedger, ALostSampleIsJudgedByWhenItAndTheNextCame) {
    struct Case {
        const char* name;
        Touch touch;
        std::vector<LossCause> causes;  // of the lost samples, in order
    };
    std::vector<Case> cases;
    cases.push_back({"every sample delivered", OnSchedule(AllBut({})), {}});
    cases.push_back({"at pace", OnSchedule(AllBut({6})), {LossCause::Road}});
    {
        Touch touch = OnSchedule(AllBut({6}));
        touch.injectedMs[6] += 3;
        cases.push_back({"injected late", touch, {LossCause::Harness}});
    }
    {
        Touch touch = OnSchedule(AllBut({6}));
        touch.lateMs[6] = 4;
        cases.push_back({"handed over late", touch, {LossCause::Controller}});
    }
    {
        // Due only once the one before it went, 12 ms late: then handed over at once.
        Touch touch = OnSchedule(AllBut({6}));
        touch.lateMs[5] = 12;
        cases.push_back({"waited behind a late one", touch, {LossCause::Controller}});
    }
    {
        Touch touch = OnSchedule(AllBut({6}));
        touch.lateMs[6] = 1;
        touch.lateMs[7] = 1;
        cases.push_back({"both handed over a little late", touch, {LossCause::Road}});
    }
    {
        Touch touch = OnSchedule(AllBut({6}));
        touch.injectedMs[6] += 3;
        touch.lateMs.clear();
        cases.push_back({"no record", touch, {LossCause::Road}});
    }
    {
        Touch touch = OnSchedule(AllBut({5, 6, 11}));
        touch.lateMs[5] = 3;
        cases.push_back({"three", touch, {LossCause::Controller, LossCause::Road, LossCause::Road}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTouchSampleLedger ledger(kPeriodMs);
        Play(ledger, c.touch, 1000);
        ASSERT_EQ(c.causes.size(), ledger.touchLosses.size());
        int road = 0, harness = 0, controller = 0;
        for (size_t k = 0; k < c.causes.size(); ++k) {
            EXPECT_EQ(c.causes[k], ledger.touchLosses[k].cause) << "loss " << k;
            road += c.causes[k] == LossCause::Road;
            harness += c.causes[k] == LossCause::Harness;
            controller += c.causes[k] == LossCause::Controller;
        }
        EXPECT_EQ(static_cast<int>(c.causes.size()), ledger.lost);
        EXPECT_EQ(road, ledger.lostToRoad);
        EXPECT_EQ(harness, ledger.lostToHarness);
        EXPECT_EQ(controller, ledger.lostToController);
        EXPECT_EQ(0, ledger.lostUntraced);
        EXPECT_EQ(c.causes.empty() ? 0 : 1, ledger.touchesWithLoss);
    }
}

// A pause of four polls within a touch begins the library's chain anew: its start
// eater eats the next samples and its mean starts from one sample again, with a start
// event when the pause also ended the touch. The events are traced through it (also
// where reading on without the restart fits the first event after it), and what was
// lost between the pause's two ends is judged by the pause: the harness's when it
// injected a sample that late, the controller's when it handed one over that late,
// else the road's.
TEST(TouchSampleLedger, APauseThatBeginsTheChainAnewIsTracedAndJudged) {
    const int samples = 40;
    auto delivered = [&](std::vector<int> before, int firstAfter) {
        for (int i = firstAfter; i < samples; ++i) before.push_back(i);
        return before;
    };
    struct Case {
        const char* name;
        Touch touch;
        LossCause cause;  // of the samples lost in the pause
    };
    std::vector<Case> cases;
    {
        // Read on without the restart, the first event after it (sample 17 alone)
        // would be sample 5 * 17 - (10 + 11 + 12 + 13) = 39, a sample the touch has.
        Touch touch = OnSchedule(delivered({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 17), samples);
        touch.restartAt = {11};
        cases.push_back({"at pace", touch, LossCause::Road});
    }
    {
        Touch touch = OnSchedule(delivered({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 17), samples);
        touch.restartAt = {11};
        touch.cut = true;
        cases.push_back({"cut in two", touch, LossCause::Road});
    }
    {
        Touch touch = OnSchedule(delivered({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 17), samples);
        touch.restartAt = {11};
        for (size_t i = 14; i < touch.injectedMs.size(); ++i) touch.injectedMs[i] += 30;
        cases.push_back({"injected late", touch, LossCause::Harness});
    }
    {
        Touch touch = OnSchedule(delivered({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 17), samples);
        touch.restartAt = {11};
        touch.lateMs[14] = 30;
        cases.push_back({"handed over late", touch, LossCause::Controller});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTouchSampleLedger ledger(kPeriodMs);
        Play(ledger, c.touch, 1000);
        EXPECT_EQ(0, ledger.untraceable);
        EXPECT_EQ(1, ledger.restarts);
        EXPECT_EQ(c.touch.cut ? 1 : 0, ledger.cuts);
        ASSERT_EQ(3u, ledger.touchLosses.size());
        for (size_t k = 0; k < ledger.touchLosses.size(); ++k) {
            EXPECT_EQ(14 + static_cast<int>(k), ledger.touchLosses[k].sample);
            EXPECT_EQ(c.cause, ledger.touchLosses[k].cause) << "loss " << k;
            EXPECT_TRUE(ledger.touchLosses[k].inPause);
        }
        EXPECT_EQ(3, ledger.lostInPauses);
        EXPECT_EQ(0, ledger.lostUntraced);
        EXPECT_EQ(static_cast<size_t>(samples - 6), ledger.latencies.size());
    }
}

// A sample the poll told, but whose packet the library read only after the next one
// had replaced it: the library was told the next sample twice. Still the road's, and
// told apart from a loss in the link.
TEST(TouchSampleLedger, ALossTheLibraryReadLateIsToldApart) {
    const struct {
        const char* name;
        std::vector<int> delivered;
        bool readLate;
    } cases[] = {
        {"in the link", AllBut({6}), false},
        {"read late", {3, 4, 5, 7, 7, 8, 9, 10, 11}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTouchSampleLedger ledger(kPeriodMs);
        Play(ledger, OnSchedule(c.delivered), 1000);
        ASSERT_EQ(1u, ledger.touchLosses.size());
        EXPECT_EQ(6, ledger.touchLosses[0].sample);
        EXPECT_EQ(LossCause::Road, ledger.touchLosses[0].cause);
        EXPECT_EQ(c.readLate, ledger.touchLosses[0].readLate);
        EXPECT_EQ(c.readLate ? 1 : 0, ledger.lostReadLate);
    }
}

// The record printed beside a loss: the lost sample's and the next one's injection
// and hand-over.
TEST(TouchSampleLedger, ALossCarriesTheControllersRecord) {
    Touch touch = OnSchedule(AllBut({6}));
    touch.lateMs[6] = 4;
    touch.lateMs[7] = 1;
    CTouchSampleLedger ledger(kPeriodMs);
    Play(ledger, touch, 1000);
    ASSERT_EQ(1u, ledger.touchLosses.size());
    const touchmonitor::LostSample& loss = ledger.touchLosses[0];
    EXPECT_EQ(6, loss.sample);
    EXPECT_DOUBLE_EQ(1048, loss.injectedMs);
    EXPECT_DOUBLE_EQ(1052, loss.handedOverMs);
    EXPECT_DOUBLE_EQ(1056, loss.nextInjectedMs);
    EXPECT_DOUBLE_EQ(1057, loss.nextHandedOverMs);
}

// Events that fit no sample (here one whose x the controller could not have sent)
// end the tracing of their touch: what was not traced is counted apart, not as the
// road's loss.
TEST(TouchSampleLedger, AnUntraceableTouchIsCountedApart) {
    Touch touch = OnSchedule({3, 4, 5, 6, -1});
    CTouchSampleLedger ledger(kPeriodMs);
    Play(ledger, touch, 1000, 20);
    EXPECT_EQ(1, ledger.untraceable);
    EXPECT_EQ(kSamples - 7, ledger.lost);
    EXPECT_EQ(kSamples - 7, ledger.lostUntraced);
    EXPECT_EQ(0, ledger.lostToRoad);
}

// Every touch a benchmark plays, of any length it allows, stays within the 12 bits
// in which the controllers carry x: a sample beyond them would come back as a small x
// that no sample has, and the rest of its touch would be lost to the count.
TEST(TouchSampleLedger, EveryTouchFitsTheControllersRange) {
    for (int samples = CTouchSampleLedger::kEatenSamples + 1; samples <= CTouchSampleLedger::kMostSamples; ++samples) {
        std::set<int> starts;
        for (int touch = 0; touch < 16; ++touch) {
            const int first = CTouchSampleLedger::FirstX(touch, samples);
            EXPECT_GE(first, 0) << samples << " samples, touch " << touch;
            EXPECT_LE(first + (samples - 1) * CTouchSampleLedger::kStepX, CTouchSampleLedger::kLargestX)
                << samples << " samples, touch " << touch;
            starts.insert(first);
        }
        // Touches begin at several places across the range.
        EXPECT_GT(starts.size(), 1u) << samples << " samples";
    }
}

}  // namespace
