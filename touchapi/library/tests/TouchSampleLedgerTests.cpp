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
};

Touch OnSchedule(std::vector<int> delivered) {
    Touch touch;
    for (int i = 0; i < kSamples; ++i) touch.injectedMs.push_back(1000 + i * kPeriodMs);
    touch.lateMs.assign(kSamples, 0);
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
    for (int sample : touch.delivered) {
        told.push_back(sample < 0 ? foreignX : ledger.SampleX(sample));
        const size_t n = std::min<size_t>(told.size(), CTouchSampleLedger::kAverageWindow);
        long long sum = 0;
        for (size_t k = told.size() - n; k < told.size(); ++k) sum += told[k];
        const double at = sample < 0 ? touch.injectedMs.back() : touch.injectedMs[static_cast<size_t>(sample)];
        ledger.Event(at + 3, static_cast<int>(std::lround(static_cast<double>(sum) / static_cast<double>(n))));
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
