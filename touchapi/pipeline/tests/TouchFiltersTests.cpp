// The five touch filters one by one, then the chain and its dispatcher.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "TouchFilterDispatcher.h"
#include "TouchFilters.h"

namespace {

// A sample (x, y, pressure, flag) or a release, as it enters or leaves a filter.
struct Ev {
    bool release;
    int x, y, pressure, flag;
    int hardwareIndex;
    // Releases carry no sample, so they are compared by hardware index alone.
    bool operator==(const Ev& o) const {
        return release == o.release && hardwareIndex == o.hardwareIndex &&
               (release || (x == o.x && y == o.y && pressure == o.pressure && flag == o.flag));
    }
};
// Lets GoogleTest print readable sequences when two vectors of events differ.
std::ostream& operator<<(std::ostream& os, const Ev& e) {
    if (e.release) return os << "R(h" << e.hardwareIndex << ")";
    return os << "S(" << e.x << "," << e.y << "," << e.pressure << "," << e.flag << " h"
              << e.hardwareIndex << ")";
}
// The defaults let a case name just the fields its filter looks at.
Ev S(int x, int y = 100, int pressure = 60, int flag = 1, int h = 0) {
    return Ev{false, x, y, pressure, flag, h};
}
Ev R(int h = 0) { return Ev{true, 0, 0, 0, 0, h}; }

class CRecordingFilter : public CTouchFilterBase {
public:
    std::vector<Ev> seen;
    // Stored with hardware index 0, as a filter's output carries no index here; the sink further
    // down checks indices.
    void OnData(PMR_TOUCH_POINT& p, const CTouchFilterBase&) override {
        EXPECT_EQ(p.reserved, 0);
        seen.push_back(S(p.x, p.y, p.pressure, p.flag));
    }
    void OnRelease(const CTouchFilterBase&) override { seen.push_back(R()); }
};

struct FilterCase {
    const char* name;
    // A factory instead of a filter, so each case starts with fresh state and no count or window
    // carries over from the case before.
    std::function<std::unique_ptr<CTouchFilterBase>()> make;
    std::vector<Ev> in;
    std::vector<Ev> out;
};

template <typename T>
std::function<std::unique_ptr<CTouchFilterBase>()> Make() {
    return [] { return std::make_unique<T>(0); };
}

TEST(TouchFilters, EachFilterTurnsItsInputIntoTheExpectedOutput) {
    // The in-bound filter sends a jump out at the previous position but remembers where the jump
    // landed: 1300 goes out as 1000, and 1310 then passes because it is only 10 away from 1300. A
    // step of 300 on one axis puts both axes back, while pressure is kept. The average over five
    // samples drops the oldest first: after 1 to 6 it is (2+3+4+5+6)/5 = 4, and 16 makes it
    // (3+4+5+6+16)/5 = 6.8, which rounds to 7.
    const FilterCase cases[] = {
        {"dummy eater: three releases after a sample vanish, the fourth passes",
         Make<CTouchFilter_DummyEater>(), {S(1), R(), R(), R(), R(), R()}, {S(1), R(), R()}},
        {"dummy eater: a sample restarts the count", Make<CTouchFilter_DummyEater>(),
         {S(1), R(), R(), S(2), R(), R(), R(), R()}, {S(1), S(2), R()}},
        {"dummy eater: releases before any sample count too", Make<CTouchFilter_DummyEater>(),
         {R(), R(), R(), R()}, {R()}},
        {"start eater: the first three samples become releases", Make<CTouchFilter_StartEater>(),
         {S(1), S(2), S(3), S(4), S(5)}, {R(), R(), R(), S(4), S(5)}},
        {"start eater: a release starts a new touch", Make<CTouchFilter_StartEater>(),
         {S(1), S(2), S(3), S(4), R(), S(5), S(6), S(7), S(8)},
         {R(), R(), R(), S(4), R(), R(), R(), R(), S(8)}},
        {"pressure: no pressure or flag 0x7F is a release", Make<CTouchFilter_Pressure>(),
         {S(1, 1, 0, 1), S(2, 2, 1, 0x7F), S(3, 3, 1, 0x7E), R()}, {R(), R(), S(3, 3, 1, 0x7E), R()}},
        {"in-bound: a 300 step in x goes back; the next compares with the jump",
         Make<CTouchFilter_InBound>(), {S(1000, 1000, 9), S(1300, 1000, 8), S(1310, 1000, 7)},
         {S(1000, 1000, 9), S(1000, 1000, 8), S(1310, 1000, 7)}},
        {"in-bound: a 299 step passes, a 300 step back in y does not",
         Make<CTouchFilter_InBound>(), {S(1000, 1000), S(1299, 1000), S(1299, 700)},
         {S(1000, 1000), S(1299, 1000), S(1299, 1000)}},
        {"in-bound: a release forgets the reference", Make<CTouchFilter_InBound>(),
         {S(1000, 1000), R(), S(3000, 3000)}, {S(1000, 1000), R(), S(3000, 3000)}},
        {"average: rounds half up on every field", Make<CTouchFilter_Average>(),
         {S(10, 20, 30, 40), S(11, 21, 31, 41)}, {S(10, 20, 30, 40), S(11, 21, 31, 41)}},
        {"average: the window holds five samples", Make<CTouchFilter_Average>(),
         {S(1), S(2), S(3), S(4), S(5), S(6), S(16)},
         {S(1), S(2), S(2), S(3), S(3), S(4), S(7)}},
        {"average: a release drops the window", Make<CTouchFilter_Average>(),
         {S(100), R(), S(10)}, {S(100), R(), S(10)}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = c.make();
        CRecordingFilter next;
        filter->SetNext(&next);
        for (Ev e : c.in) {
            // OnData takes the point by reference and a filter may change it, so each event gets
            // its own copy and the case table stays as written.
            PMR_TOUCH_POINT p{e.x, e.y, e.pressure, e.flag, 0};
            if (e.release)
                filter->OnRelease(*filter);
            else
                filter->OnData(p, *filter);
        }
        EXPECT_EQ(next.seen, c.out);
    }
}

class CRecordingSink : public ITouchFilterSink {
public:
    std::vector<Ev> seen;
    void OnFilteredPoint(int h, const PMR_TOUCH_POINT& p) override {
        seen.push_back(S(p.x, p.y, p.pressure, p.flag, h));
    }
    void OnFilteredRelease(int h) override { seen.push_back(R(h)); }
};

// The releases made from the first three samples reach the sink, so they arise behind the dummy
// eater, which would otherwise swallow them. For the same reason the three real releases in the
// middle never reach the later filters, and the average window and the in-bound reference live on
// across them.
TEST(TouchFilterChain, FirstThreeSamplesOfATouchArriveAsReleasesThenTheRunningMean) {
    CTouchFilter dispatcher;
    CRecordingSink sink;
    dispatcher.SetSink(&sink);
    dispatcher.FeedSample(2, 1000, 500, 40, 3);
    dispatcher.FeedSample(2, 1004, 500, 40, 3);
    dispatcher.FeedSample(2, 1008, 500, 40, 3);
    dispatcher.FeedSample(2, 1012, 500, 40, 3);  // first to pass: averaged over itself alone
    dispatcher.FeedSample(2, 1017, 502, 50, 4);
    // The chain keeps its state over a few releases: the dummy eater swallows them.
    dispatcher.FeedRelease(2);
    dispatcher.FeedRelease(2);
    dispatcher.FeedRelease(2);
    // x is 383 away from 1017, so the position goes back to (1017, 502) while pressure 50 and flag
    // 4 stay. The window of three then gives pressure (40+50+50)/3 = 46.7, rounded to 47, and flag
    // (3+4+4)/3 = 3.7, rounded to 4.
    dispatcher.FeedSample(2, 1400, 500, 50, 4);  // a jump: held back at the previous position
    dispatcher.FeedRelease(2);
    dispatcher.FeedRelease(2);
    dispatcher.FeedRelease(2);
    dispatcher.FeedRelease(2);  // the fourth release passes
    const std::vector<Ev> expected{R(2), R(2), R(2), S(1012, 500, 40, 3, 2),
                                   S(1015, 501, 45, 4, 2),  // 1014.5, 501, 45, 3.5
                                   S(1015, 501, 47, 4, 2),  // (1012+1017+1017)/3
                                   R(2)};
    EXPECT_EQ(sink.seen, expected);
}

// Index 1 has used up its three eaten samples before the sink is set, so its next sample passes at
// once, while index 0 has its first sample eaten and reports a release. This shows that the counts
// are kept per index and do not depend on a sink.
TEST(TouchFilterChain, EachHardwareIndexHasItsOwnChainThatOutlivesTheSink) {
    CTouchFilter dispatcher;
    CRecordingSink sink;
    dispatcher.FeedRelease(0);  // no chain yet: nothing
    // Without a sink nothing is delivered, but the chain counts the samples.
    dispatcher.FeedSample(1, 10, 10, 1, 1);
    dispatcher.FeedSample(1, 10, 10, 1, 1);
    dispatcher.FeedSample(1, 10, 10, 1, 1);
    dispatcher.SetSink(&sink);
    dispatcher.FeedSample(0, 20, 20, 1, 1);
    dispatcher.FeedSample(1, 30, 30, 1, 1);
    // Index 5 has had no sample and so has no chain; its release produces nothing, even with a
    // sink set.
    dispatcher.FeedRelease(5);
    const std::vector<Ev> expected{R(0), S(30, 30, 1, 1, 1)};
    EXPECT_EQ(sink.seen, expected);
}

}  // namespace
