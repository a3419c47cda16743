/*
 * Reduces the motion records of one touch to a few flags and to a list of runs. SummarizeTouch
 * totals the steps per state in one pass and derives the moved and swipe answers from those
 * totals, while long press and few events come from the list itself. AppendMotionTrack walks the
 * records separately, because runs depend on their order. Both read the list without changing it
 * and keep nothing between calls.
 */
#include "TouchSummary.h"

#include <cstdint>
#include <cstdlib>

namespace {

// States index the per-state arrays directly, so PMR_MOTION_HOLD has to stay the highest state;
// slot 0 goes unused.
constexpr int kStates = PMR_MOTION_HOLD + 1;
constexpr uint32_t kLongPressMs = 1000;
constexpr double kSwipeMeanStep = 5.0;

// Per state: sums of dx and dy and the number of records.
struct StateSums {
    int64_t sx[kStates] = {};
    int64_t sy[kStates] = {};
    int64_t n[kStates] = {};
};

StateSums SumByState(const CMotionRecordList& records) {
    StateSums sums;
    records.ForEach([&](const PMR_MOTION_RECORD& r) {
        if (r.state < 1 || r.state >= kStates) return;
        sums.sx[r.state] += r.dx;
        sums.sy[r.state] += r.dy;
        ++sums.n[r.state];
    });
    return sums;
}

bool IsDirection(int state) {
    return state >= PMR_MOTION_UP && state <= PMR_MOTION_RIGHT;
}

// The limit itself still counts as rest: two Right records of 10 have a mean of exactly 10 and
// give 0, while three records totalling 4 have a mean of 1.33 and give 1.
int MovedFrom(const StateSums& s, double tx, double ty) {
    int64_t n = 0;
    for (int state = PMR_MOTION_UP; state <= PMR_MOTION_RIGHT; ++state) n += s.n[state];
    if (n <= 0) return 0;
    // A single stray record must step further than a steady stream of them.
    const double limit = n > 2 ? 1.0 : 10.0;
    const double count = static_cast<double>(n);
    return (tx / count <= limit && ty / count <= limit) ? 0 : 1;
}

// The swipe along one axis: the mean step of that axis's directional records.
int SwipeAlong(int64_t sum, int64_t count, int negative, int positive) {
    if (count <= 0) return 0;
    const double mean = static_cast<double>(sum) / static_cast<double>(count);
    if (mean <= -kSwipeMeanStep) return negative;
    if (mean >= kSwipeMeanStep) return positive;
    return 0;
}

// A tie between the axes goes to the horizontal one. Signed sums let opposite steps cancel: Up
// totalling -30 over two records and Down 10 over two give -20 / 4 = -5, just enough for Up.
int SwipeFrom(const StateSums& s, double tx, double ty) {
    if (tx < ty)
        return SwipeAlong(s.sy[PMR_MOTION_UP] + s.sy[PMR_MOTION_DOWN],
                          s.n[PMR_MOTION_UP] + s.n[PMR_MOTION_DOWN], PMR_MOTION_UP, PMR_MOTION_DOWN);
    return SwipeAlong(s.sx[PMR_MOTION_LEFT] + s.sx[PMR_MOTION_RIGHT],
                      s.n[PMR_MOTION_LEFT] + s.n[PMR_MOTION_RIGHT], PMR_MOTION_LEFT, PMR_MOTION_RIGHT);
}

// The run's signed distance step of one record: positive for motion in the run's
// own direction.
int32_t RunStep(int state, const PMR_MOTION_RECORD& r) {
    switch (state) {
    case PMR_MOTION_UP: return -r.dy;
    case PMR_MOTION_DOWN: return r.dy;
    case PMR_MOTION_LEFT: return -r.dx;
    case PMR_MOTION_RIGHT: return r.dx;
    default: return 0;
    }
}

}  // namespace

TouchSummary SummarizeTouch(const CMotionRecordList& records) {
    TouchSummary summary;
    const StateSums s = SumByState(records);
    double tx = 0, ty = 0;
    // The absolute value is taken per state, so 50 to the left and 50 to the right make tx 100
    // instead of 0.
    for (int state = PMR_MOTION_UP; state <= PMR_MOTION_RIGHT; ++state) {
        tx += static_cast<double>(std::llabs(s.sx[state]));
        ty += static_cast<double>(std::llabs(s.sy[state]));
    }
    summary.fewEvents = records.Size() < 3 ? 1 : 0;
    summary.moved = MovedFrom(s, tx, ty);
    if (!records.IsEmpty())
        summary.longPress = records.Last()->time - records.First()->time > kLongPressMs ? 1 : 0;
    summary.swipeDirection = SwipeFrom(s, tx, ty);
    return summary;
}

// The records Touch, Right 50, Right 10, Hold give (Touch, 0, 0), (Right, 60, 2), (Hold, 0, 1).
void AppendMotionTrack(const CMotionRecordList& records, CDWordArray& directions,
                       CDWordArray& distances, CDWordArray& counts) {
    int run = 0;
    int32_t distance = 0;
    int32_t count = 0;
    auto emit = [&] {
        directions.Add(static_cast<DWORD>(run));
        distances.Add(static_cast<DWORD>(distance));
        counts.Add(static_cast<DWORD>(count));
    };
    records.ForEach([&](const PMR_MOTION_RECORD& r) {
        if (r.state == run) {
            if (IsDirection(run)) distance += RunStep(run, r);
            if (run != PMR_MOTION_TOUCH) ++count;
            return;
        }
        if (run != 0) emit();
        run = r.state;
        // The start record opens a run of its own but keeps the counts it found.
        if (run == PMR_MOTION_TOUCH) return;
        distance = RunStep(run, r);
        count = 1;
    });
    // No later record closes the last run, so it is added here; a lone start record leaves count
    // at 0 and adds nothing.
    if (count != 0 && (IsDirection(run) || run == PMR_MOTION_HOLD)) emit();
}
