// The motion tracker: gesture states, record fields, the end of a touch, and a
// client that runs tracker code from inside its own handler.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "FakeClock.h"
#include "MotionTracker.h"

namespace {

// Not 0, so a tracker that reported a default index would fail the check in OnMotionRecord.
constexpr int kHardware = 3;

// Holds a copy of the record, because the tracker drops its records once a touch has ended and the
// tests look at them afterwards. When the end carries no record, hasRecord is false and the copy
// is all zeros.
struct Delivered {
    bool end;
    bool hasRecord;
    PMR_MOTION_RECORD record;
};

class CRecordingSink : public IMotionRecordSink {
public:
    std::vector<Delivered> seen;
    std::vector<bool> answers;  // per delivery; true once they run out
    std::function<void(const Delivered&)> during;

    // The delivery is stored before the during hook runs, so nested deliveries land after it in
    // seen. The hook gets the local d and not an element of seen, since a nested push_back may
    // move the vector's storage. The answer index is taken after the hook, so answers match
    // deliveries one to one as long as the hook causes none of its own.
    bool OnMotionRecord(int hardwareIndex, PMR_MOTION_RECORD* record, bool end) override {
        EXPECT_EQ(hardwareIndex, kHardware);
        Delivered d{end, record != nullptr, record ? *record : PMR_MOTION_RECORD{}};
        seen.push_back(d);
        if (during) during(d);
        const size_t i = seen.size() - 1;
        return i < answers.size() ? answers[i] : true;
    }
    int Ends() const {
        int n = 0;
        for (const Delivered& d : seen) n += d.end ? 1 : 0;
        return n;
    }
};

class MotionTrackerTest : public ::testing::Test {
protected:
    // The end factor scales the releases needed to end a touch: five with the default of 1. The
    // clock is declared before the tracker that refers to it, so it is built first and destroyed
    // last.
    explicit MotionTrackerTest(int endFactor = 1) : tracker(clock) {
        tracker.Configure(&sink, kHardware, endFactor);
    }
    void Sample(int x, int y, int pressure = 60, int flag = 1) {
        tracker.OnSample(static_cast<int16_t>(x), static_cast<int16_t>(y), pressure, flag);
    }
    void Releases(int n) {
        for (int i = 0; i < n; ++i) tracker.OnRelease();
    }

    CFakeClock clock;
    CRecordingSink sink;
    CMotionTracker tracker;
};

// The box reaches 40 to each side and 60 up and down from its centre, with the left and top edges
// inside and the right and bottom edges outside: dx -40 holds, dx 40 is Right. Outside the box the
// larger of |dx| and |dy| picks the axis, so (30, -70) is Up, and equal sizes such as (50, -50) go
// to the horizontal one.
TEST_F(MotionTrackerTest, SecondSampleStateFollowsWhereItLiesAgainstTheFortyBySixtyBox) {
    struct Case {
        int dx, dy;
        int state;
        int inBox;
    } const cases[] = {
        {10, 0, PMR_MOTION_HOLD, 1},    {-40, 0, PMR_MOTION_HOLD, 1},  // left edge is inside
        {0, -60, PMR_MOTION_HOLD, 1},   {40, 0, PMR_MOTION_RIGHT, 0},  // right edge is outside
        {0, 60, PMR_MOTION_DOWN, 0},    {50, -50, PMR_MOTION_RIGHT, 0},  // ties are horizontal
        {-50, 50, PMR_MOTION_LEFT, 0},  {30, -70, PMR_MOTION_UP, 0},
        {30, 70, PMR_MOTION_DOWN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        // Removes the end delivery that the previous case's releases produced, so that the count
        // of two below covers this case alone.
        sink.seen.clear();
        Sample(1000, 1000);
        Sample(1000 + c.dx, 1000 + c.dy);
        ASSERT_EQ(sink.seen.size(), 2u);
        EXPECT_EQ(sink.seen[0].record.state, PMR_MOTION_TOUCH);
        EXPECT_EQ(sink.seen[0].record.inBox, 0);
        EXPECT_EQ(sink.seen[1].record.state, c.state);
        EXPECT_EQ(sink.seen[1].record.inBox, c.inBox);
        // Ends the touch, so the next case's first sample is a start record again and sets up a
        // new box.
        Releases(5);
    }
}

// Centred on 1050 the box covers x from 1010 to 1089, so 1089 is the last position inside it and
// 1009 the first one outside on the left. Against the starting box, 960 to 1039, the third sample
// would have been Right and the fourth Hold.
TEST_F(MotionTrackerTest, TheBoxMovesOnlyWhenASampleLeavesIt) {
    Sample(1000, 1000);
    Sample(1050, 1000);  // right: the box is centred on 1050
    Sample(1089, 1000);  // inside the new box; it stays centred on 1050
    Sample(1009, 1000);  // 41 left of 1050
    std::vector<int> states;
    for (const Delivered& d : sink.seen) states.push_back(d.record.state);
    EXPECT_EQ(states, (std::vector<int>{PMR_MOTION_TOUCH, PMR_MOTION_RIGHT, PMR_MOTION_HOLD,
                                        PMR_MOTION_LEFT}));
}

// Velocity is the delta over the elapsed milliseconds and acceleration the change in velocity over
// the same time: at 120, vx is 20 / 10 = 2.0 and ax is (2.0 - 1.0) / 10 = 0.1. Each axis gets
// acceleration 0 when its previous velocity was 0. With no time elapsed the previous values are
// carried over, which avoids a division by zero.
TEST_F(MotionTrackerTest, RecordsCarryDeltasVelocitiesAndAccelerations) {
    struct Step {
        uint32_t time;
        int x, y;
        int dx, dy;
        double vx, vy, ax, ay;
    } const steps[] = {
        {100, 1000, 1000, 0, 0, 0, 0, 0, 0},
        {110, 1010, 990, 10, -10, 1.0, -1.0, 0, 0},  // no acceleration from a standstill
        {120, 1030, 1000, 20, 10, 2.0, 1.0, 0.1, 0.2},
        {120, 1040, 1000, 10, 0, 2.0, 1.0, 0.1, 0.2},  // same millisecond: copied
        {130, 1050, 1000, 10, 0, 1.0, 0.0, -0.1, -0.1},
        {140, 1060, 1010, 10, 10, 1.0, 1.0, 0, 0},  // previous vy was 0
        {0xFFFFFFF0u, 1060, 1010, 0, 0, 0, 0, 0, 0},
        {0x10u, 1124, 1010, 64, 0, 2.0, 0, 0, 0},  // the clock wrapped: 32 ms
    };
    for (const Step& s : steps) {
        // The clock has to be set before the sample is fed, as the record takes its time from it.
        clock.now = s.time;
        Sample(s.x, s.y, 77, 5);
    }
    ASSERT_EQ(sink.seen.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const PMR_MOTION_RECORD& r = sink.seen[i].record;
        const Step& s = steps[i];
        EXPECT_EQ(r.time, s.time);
        EXPECT_EQ(r.x, s.x);
        EXPECT_EQ(r.y, s.y);
        EXPECT_EQ(r.dx, s.dx);
        EXPECT_EQ(r.dy, s.dy);
        EXPECT_DOUBLE_EQ(r.vx, s.vx);
        EXPECT_DOUBLE_EQ(r.vy, s.vy);
        // The tolerance also covers the long gap before 0xFFFFFFF0, where a velocity change of
        // -1.0 over some 4.29 billion ms is tiny but not exactly 0.
        EXPECT_NEAR(r.ax, s.ax, 1e-9);
        EXPECT_NEAR(r.ay, s.ay, 1e-9);
        EXPECT_EQ(r.pressure, 77);
        EXPECT_EQ(r.flag, 5);
        EXPECT_EQ(r.consumed, 0);  // marked only after the answer
    }
}

// A refused record leaves its delta in the running sum and an accepted one restarts it. Records
// two and three are refused, so the fourth carries 1 + 2 + 3 = 6; it is accepted, and the fifth
// starts over with its own 4. The y values mirror x, which checks the sums with negative signs.
TEST_F(MotionTrackerTest, RunningDeltasSumUpWhileRecordsAreNotAccepted) {
    sink.answers = {true, false, false, true, true};
    const int xs[] = {1000, 1001, 1003, 1006, 1010};
    for (int x : xs) Sample(x, 1000 - (x - 1000));
    std::vector<int> runningDx, runningDy;
    for (const Delivered& d : sink.seen) {
        runningDx.push_back(d.record.runningDx);
        runningDy.push_back(d.record.runningDy);
    }
    EXPECT_EQ(runningDx, (std::vector<int>{0, 1, 1 + 2, 1 + 2 + 3, 4}));
    EXPECT_EQ(runningDy, (std::vector<int>{0, -1, -3, -6, -4}));
}

class MotionTrackerEndTest : public MotionTrackerTest, public ::testing::WithParamInterface<int> {
protected:
    MotionTrackerEndTest() : MotionTrackerTest(GetParam()) {}
    int EndCount() const { return 5 * GetParam(); }
};

// The second sample lies 200 to the right and becomes the one directional record, well past the
// limit of 10 for so few, so moved is 1. The third, at 1210, is inside the box now centred on 1200
// and is a Hold, which is the state the end record reports.
TEST_P(MotionTrackerEndTest, TheTouchEndsOnTheLastOfItsConsecutiveReleases) {
    TouchSummary duringEnd{};
    // The summary has to be taken inside the end delivery; after it the list is empty and
    // GetSummary describes no touch.
    sink.during = [&](const Delivered& d) {
        if (d.end) duringEnd = tracker.GetSummary();  // the records are still there
    };
    Sample(1000, 1000);
    Sample(1200, 1000);
    Releases(EndCount() - 1);
    Sample(1210, 1000);  // restarts the count
    Releases(EndCount() - 1);
    EXPECT_EQ(sink.Ends(), 0);
    Releases(1);
    ASSERT_EQ(sink.Ends(), 1);
    const Delivered& end = sink.seen.back();
    ASSERT_TRUE(end.hasRecord);
    EXPECT_EQ(end.record.x, 1210);
    EXPECT_EQ(end.record.state, PMR_MOTION_HOLD);
    EXPECT_EQ(duringEnd.fewEvents, 0);
    EXPECT_EQ(duringEnd.moved, 1);

    EXPECT_EQ(tracker.State(), PMR_MOTION_NONE);
    EXPECT_EQ(tracker.RecordCount(), 0u);
    const TouchSummary after = tracker.GetSummary();
    EXPECT_EQ(after.fewEvents, 1);
    EXPECT_EQ(after.moved, 0);
    EXPECT_EQ(after.longPress, 0);
    EXPECT_EQ(after.swipeDirection, 0);
    // Twice the needed number of releases shows that an ended touch cannot end again until a new
    // sample arrives.
    Releases(EndCount() * 2);
    EXPECT_EQ(sink.Ends(), 1);
    Sample(500, 500);
    EXPECT_EQ(sink.seen.back().record.state, PMR_MOTION_TOUCH);
}

TEST_P(MotionTrackerEndTest, TheDevicesEndReplyEndsTheTouchOnTheNextRelease) {
    Sample(1000, 1000);
    tracker.EndTouchOnNextRelease();
    Releases(1);
    ASSERT_EQ(sink.Ends(), 1);
    EXPECT_TRUE(sink.seen.back().hasRecord);
    EXPECT_EQ(tracker.RecordCount(), 0u);

    // A sample after the reply starts the count again.
    Sample(1000, 1000);
    // The sample that follows cancels the pending end, so the full number of consecutive releases
    // is needed again.
    tracker.EndTouchOnNextRelease();
    Sample(1001, 1000);
    Releases(EndCount() - 1);
    EXPECT_EQ(sink.Ends(), 1);
    Releases(1);
    EXPECT_EQ(sink.Ends(), 2);

    // Without a touch the end carries no record.
    tracker.EndTouchOnNextRelease();
    Releases(1);
    ASSERT_EQ(sink.Ends(), 3);
    EXPECT_FALSE(sink.seen.back().hasRecord);
    Releases(EndCount());
    EXPECT_EQ(sink.Ends(), 3);
}

// The factors 1 and 20 make a touch end after 5 and 100 releases.
INSTANTIATE_TEST_SUITE_P(EndFactors, MotionTrackerEndTest, ::testing::Values(1, 20));

// The default box reaches 5 to each side and its right edge is outside, so a step of exactly 5 is
// already Right. The fifth release still ends the touch and clears the records, though there is no
// sink to tell.
TEST(MotionTrackerUnconfigured, TracksWithASmallBoxButNeverReports) {
    CFakeClock clock;
    CMotionTracker tracker(clock);
    tracker.OnSample(1000, 1000, 1, 1);
    tracker.OnSample(1005, 1000, 1, 1);  // outside a 10 x 10 box
    EXPECT_EQ(tracker.State(), PMR_MOTION_RIGHT);
    EXPECT_EQ(tracker.RecordCount(), 2u);
    for (int i = 0; i < 5; ++i) tracker.OnRelease();
    EXPECT_EQ(tracker.State(), PMR_MOTION_NONE);
    EXPECT_EQ(tracker.RecordCount(), 0u);
}

// Every sample after the first stays within 2 of the start, so all of them are Hold and none is
// directional, which makes moved 0. The list drops old records but keeps the first, so the track
// still opens with the start run, and the Hold run counts the remaining capacity.
TEST_F(MotionTrackerTest, AMinuteLongPressKeepsAtMostTenThousandRecordsAndItsStart) {
    clock.now = 5000;
    for (int ms = 0; ms < 60000; ++ms) {
        clock.now = 5000 + ms;
        Sample(1000 + (ms % 3), 1000);
    }
    EXPECT_EQ(tracker.RecordCount(), CMotionRecordList::kDefaultCapacity);
    const TouchSummary summary = tracker.GetSummary();
    EXPECT_EQ(summary.longPress, 1);
    EXPECT_EQ(summary.moved, 0);
    CDWordArray directions, distances, counts;
    tracker.AppendTrack(directions, distances, counts);
    ASSERT_EQ(directions.GetSize(), 2);
    EXPECT_EQ(directions[0], DWORD(PMR_MOTION_TOUCH));
    EXPECT_EQ(directions[1], DWORD(PMR_MOTION_HOLD));
    EXPECT_EQ(counts[1], DWORD(CMotionRecordList::kDefaultCapacity - 1));
}

// A client that pumps messages inside its handler: the device's end reply and
// releases arrive nested in the delivery of a record.
TEST_F(MotionTrackerTest, ReleasesDeliveredInsideAMoveCountOnlyAfterAnEndReply) {
    bool replyInside = false;
    sink.during = [&](const Delivered& d) {
        // The end record of this touch has the state Hold too, so without the check on end the
        // hook would reply and release again from inside the end.
        if (d.end || d.record.state != PMR_MOTION_HOLD) return;
        if (replyInside) tracker.EndTouchOnNextRelease();
        // Ten releases are twice what ends a touch, so they would show up as an end if nested ones
        // were counted.
        Releases(10);
    };
    Sample(1000, 1000);
    Sample(1001, 1000);  // releases inside a sample's delivery do not count
    EXPECT_EQ(sink.Ends(), 0);
    Releases(5);
    EXPECT_EQ(sink.Ends(), 1);

    replyInside = true;
    Sample(1000, 1000);
    Sample(1001, 1000);  // ended inside its own delivery
    EXPECT_EQ(sink.Ends(), 2);
    EXPECT_EQ(tracker.State(), PMR_MOTION_NONE);
    EXPECT_EQ(tracker.RecordCount(), 0u);
    Releases(10);  // and stays ended
    EXPECT_EQ(sink.Ends(), 2);
    Sample(1002, 1000);
    EXPECT_EQ(sink.seen.back().record.state, PMR_MOTION_TOUCH);
}

// A reply followed by a release reports an end even when no touch is held, so this also shows that
// a reply given during the end delivery is not left pending: the ten releases afterwards add
// nothing.
TEST_F(MotionTrackerTest, ReleasesDeliveredInsideTheEndDoNotEndTheTouchTwice) {
    sink.during = [&](const Delivered& d) {
        if (!d.end) return;
        tracker.EndTouchOnNextRelease();
        Releases(10);
    };
    Sample(1000, 1000);
    Releases(5);
    EXPECT_EQ(sink.Ends(), 1);
    Releases(10);
    EXPECT_EQ(sink.Ends(), 1);
}

}  // namespace
