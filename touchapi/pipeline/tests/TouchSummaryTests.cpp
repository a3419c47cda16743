// The touch summary and the compressed track, from hand-made record lists.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "TouchSummary.h"

namespace {

// Only these four fields differ between the cases. A case lists its records oldest first, with the
// touch start in front.
struct Rec {
    int state, dx, dy;
    uint32_t time;
};

CMotionRecordList ListOf(const std::vector<Rec>& recs) {
    CMotionRecordList list;
    for (const Rec& r : recs) {
        // Value-initialised, so every field that a case does not name is zero.
        PMR_MOTION_RECORD m{};
        m.state = r.state;
        m.dx = r.dx;
        m.dy = r.dy;
        m.time = r.time;
        list.Append(m);
    }
    return list;
}

constexpr int T = PMR_MOTION_TOUCH, H = PMR_MOTION_HOLD, U = PMR_MOTION_UP, D = PMR_MOTION_DOWN,
              L = PMR_MOTION_LEFT, Rt = PMR_MOTION_RIGHT;

// Several cases stand just on either side of a limit. In the one with a mean of -4.9, the ten up
// and down records have dy values that add up to -49, and -49 / 10 misses the -5 that a swipe
// needs. In the swipe up case, (-70 - 62 + 2) / 3 is about -43, so it counts.
TEST(TouchSummary, ClassifiesTheTouchFromItsRecords) {
    struct Case {
        const char* name;
        std::vector<Rec> records;
        // The swipe column holds 0 for none, 1 for up, 2 for down, 3 for left and 4 for right. The
        // few column is 1 in the cases with no records or two, and 0 from three records on. Moved
        // and swipe are judged apart: a single step of 10 to the right gives moved 0 but swipe 4.
        int longPress, moved, swipe, few;
    } const cases[] = {
        {"no records (a touch that ended)", {}, 0, 0, 0, 1},
        {"a tap", {{T, 0, 0, 100}, {H, 2, 1, 110}}, 0, 0, 0, 1},
        {"held 1000 ms is not long", {{T, 0, 0, 100}, {H, 0, 0, 600}, {H, 0, 0, 1100}}, 0, 0, 0, 0},
        {"held 1001 ms is long", {{T, 0, 0, 100}, {H, 0, 0, 600}, {H, 0, 0, 1101}}, 1, 0, 0, 0},
        {"one or two steps must average more than 10 (the swipe is still seen)",
         {{T, 0, 0, 0}, {Rt, 10, 0, 1}, {H, 0, 0, 2}}, 0, 0, 4, 0},
        {"one step of 11 moved", {{T, 0, 0, 0}, {Rt, 11, 0, 1}, {H, 0, 0, 2}}, 0, 1, 4, 0},
        {"three or more steps must average more than 1",
         {{T, 0, 0, 0}, {Rt, 1, 0, 1}, {L, -1, 0, 2}, {Rt, 1, 1, 3}}, 0, 0, 0, 0},
        {"hold records do not count as motion", {{T, 0, 0, 0}, {H, 9, 9, 1}, {H, 9, 9, 2}}, 0, 0, 0, 0},
        {"swipe up: mean dy of up and down records at most -5",
         {{T, 0, 0, 0}, {U, 0, -70, 1}, {U, 0, -62, 2}, {D, 0, 2, 3}}, 0, 1, 1, 0},
        {"vertical with a mean of -4.9 is no swipe",
         {{T, 0, 0, 0}, {U, 1, -100, 1}, {D, 0, 51, 2}, {U, 0, -100, 3}, {D, 0, 100, 4},
          {U, 0, -100, 5}, {D, 0, 100, 6}, {U, 0, -100, 7}, {D, 0, 100, 8}, {U, 0, -100, 9},
          {D, 0, 100, 10}}, 0, 1, 0, 0},
        {"swipe down", {{T, 0, 0, 0}, {D, 3, 61, 1}, {D, 0, 70, 2}}, 0, 1, 2, 0},
        {"swipe left", {{T, 0, 0, 0}, {L, -41, 3, 1}, {L, -50, 0, 2}}, 0, 1, 3, 0},
        {"equal totals are horizontal", {{T, 0, 0, 0}, {Rt, 50, 0, 1}, {D, 0, 50, 2}}, 0, 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TouchSummary s = SummarizeTouch(ListOf(c.records));
        EXPECT_EQ(s.longPress, c.longPress);
        EXPECT_EQ(s.moved, c.moved);
        EXPECT_EQ(s.swipeDirection, c.swipe);
        EXPECT_EQ(s.fewEvents, c.few);
    }
}

// A run's distance adds up only the motion along its own axis: right steps of (45, 2) and (50, -3)
// give 95, and the dy values are left out. A step against the run is subtracted, so 70 - 5 gives
// 65 for down. Hold runs keep distance 0 whatever their records moved, and the start is listed
// with a count of 0.
TEST(TouchSummary, TrackIsTheRunsOfEqualState) {
    using Run = std::tuple<DWORD, int, DWORD>;  // direction, distance, count
    struct Case {
        const char* name;
        std::vector<Rec> records;
        std::vector<Run> runs;
    } const cases[] = {
        {"no records", {}, {}},
        {"a start alone gives nothing", {{T, 0, 0, 0}}, {}},
        {"start, hold, hold, right, right",
         {{T, 0, 0, 0}, {H, 1, 1, 1}, {H, 1, 1, 2}, {Rt, 45, 2, 3}, {Rt, 50, -3, 4}},
         {{T, 0, 0}, {H, 0, 2}, {Rt, 95, 2}}},
        {"up and left runs count motion their way as positive",
         {{T, 0, 0, 0}, {U, 0, -70, 1}, {U, 5, -80, 2}, {L, -60, 0, 3}},
         {{T, 0, 0}, {U, 150, 2}, {L, 60, 1}}},
        {"down, then a step back up within the run",
         {{T, 0, 0, 0}, {D, 0, 70, 1}, {D, 0, -5, 2}, {H, 0, 0, 3}},
         {{T, 0, 0}, {D, 65, 2}, {H, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDWordArray directions, distances, counts;
        directions.Add(99);  // appended after what the caller holds
        distances.Add(99);
        counts.Add(99);
        AppendMotionTrack(ListOf(c.records), directions, distances, counts);
        std::vector<Run> runs;
        // Starts at 1 to skip the 99 put in above. The three arrays are parallel, so one index
        // reads a whole run. Distances are stored as DWORD and are cast back to int for the
        // comparison.
        for (INT_PTR i = 1; i < directions.GetSize(); ++i)
            runs.emplace_back(directions[i], static_cast<int>(distances[i]), counts[i]);
        EXPECT_EQ(runs, c.runs);
        // The value held before the call must still be in front, which shows that the call neither
        // cleared nor overwrote the array.
        EXPECT_EQ(directions[0], 99u);
    }
}

}  // namespace
