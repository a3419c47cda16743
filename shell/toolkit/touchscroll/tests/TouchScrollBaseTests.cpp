#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "touchscroll/TouchScrollBase.h"

namespace {

// A page that records what the scroller asks of it.
class RecordingPage : public CTouchScrollBase {
public:
    std::vector<int> moves, starts, stops;
    int pos = 0, page = 0, snap = 0;
    bool negativeBlocked = false, positiveBlocked = false;

    // Steps until the movement has stopped (or a generous number of steps ran).
    void RunToRest() {
        for (int i = 0; i < 200 && stops.empty(); ++i) OnScrollTimer();
    }
    int MovedAfterRelease() const { return std::accumulate(moves.begin() + 1, moves.end(), 0); }

protected:
    void ScrollBy(int delta) override {
        moves.push_back(delta);
        pos += delta;
    }
    void OnScrollStart(int target) override { starts.push_back(target); }
    void OnScrollStop(int target) override { stops.push_back(target); }
    int GetScrollPos() override { return pos; }
    int GetPageSize() override { return page; }
    bool IsNegativeTurnBlocked() override { return negativeBlocked; }
    bool IsPositiveTurnBlocked() override { return positiveBlocked; }
    int GetSnapOffset() override { return snap; }
};

TEST(TouchScroll, KineticReleaseDeceleratesStepByStep) {
    struct Case {
        double velocity;
        int snap;
        std::vector<int> moves;  // the release's own move first
    } cases[] = {
        {2.0, 0, {120, 120, 84, 59, 41, 29, 20, 14, 10, 7, 5, 4, 3}},
        {0.0, 0, {0, 1}},
        {-2.0, 0, {-119, -119, -83, -58, -41, -29, -20, -14, -10, -7, -5, -4, -3}},
        // A resting point pending: steps shrink faster, then one easing step onto it.
        {2.0, -10, {120, 120, 76, 48, 30, 19, 12, 8, 5, 3, 10}},
        // Steps whose share is a whole pixel and a half round up, wherever it is computed:
        // 5 x 70 % is 3.5, 50 x 63 % is 31.5.
        {50.0 / 60, -10, {50, 50, 32, 20, 13, 8, 5, 3, 10}},
    };
    for (const Case& c : cases) {
        RecordingPage page;
        page.snap = c.snap;
        page.OnTouchRelease(c.velocity, 0);
        page.RunToRest();
        EXPECT_EQ(c.moves, page.moves) << "velocity " << c.velocity << " snap " << c.snap;
        EXPECT_EQ(std::vector<int>{0}, page.starts);
        EXPECT_EQ(std::vector<int>{0}, page.stops);
        EXPECT_FALSE(page.IsMoving());
    }
}

TEST(TouchScroll, PagedReleaseReturnsOrTurnsThePage) {
    struct Case {
        int pos;
        double velocity;
        int lastDelta;
        bool negativeBlocked, positiveBlocked;
        int flick, target, distance;  // distance moved after the flick, signed
    } cases[] = {
        {-30, 0, 0, false, false, 0, 0, 30},      // 32.16 > 30: back to the page start
        {-40, 0, 0, false, false, 0, 2, -440},    // turn to the negative page
        {-40, 0, 0, true, false, 0, 0, 40},       // no page there: back instead
        {40, 0, 0, false, false, 0, 1, 440},
        {40, 0, 0, false, true, 0, 0, -40},
        {-10, -0.5, -5, false, false, -104, 2, -366},  // round(-100) is -99, plus the last delta
        {-300, -1.0, 0, false, false, 0, 2, -180},     // the flick would carry beyond a page
    };
    for (const Case& c : cases) {
        RecordingPage page;
        page.SetMode(CTouchScrollBase::kPaged);
        page.page = 480;
        page.pos = c.pos;
        page.negativeBlocked = c.negativeBlocked;
        page.positiveBlocked = c.positiveBlocked;
        page.OnTouchRelease(c.velocity, c.lastDelta);
        page.RunToRest();
        SCOPED_TRACE(testing::Message() << "pos " << c.pos << " velocity " << c.velocity);
        ASSERT_FALSE(page.moves.empty());
        EXPECT_EQ(c.flick, page.moves[0]);
        EXPECT_EQ(c.distance, page.MovedAfterRelease());
        EXPECT_EQ(std::vector<int>{c.target}, page.starts);
        EXPECT_EQ(std::vector<int>{c.target}, page.stops);
    }
}

TEST(TouchScroll, PagedEasingTakesTheLastFewPixelsInOneStep) {
    RecordingPage page;
    page.SetMode(CTouchScrollBase::kPaged);
    page.page = 480;
    page.pos = -30;
    page.OnTouchRelease(0, 0);
    page.RunToRest();
    EXPECT_EQ((std::vector<int>{0, 27, 3}), page.moves);
    EXPECT_EQ(0, page.pos);
}

TEST(TouchScroll, DragDeltasMoveAtTimerPaceAndAReleaseClearsTheDrag) {
    RecordingPage page;
    page.OnScrollTimer();
    EXPECT_TRUE(page.moves.empty());
    page.OnTouchMove(5);
    page.OnTouchMove(3);
    EXPECT_EQ(8, page.GetAccumulatedDrag());
    page.OnScrollTimer();
    page.OnScrollTimer();
    EXPECT_EQ(std::vector<int>{8}, page.moves);

    // The last drag and the release in one step: the drag moves first.
    page.OnTouchMove(-2);
    page.OnTouchRelease(1.0, -2);
    page.OnScrollTimer();
    EXPECT_EQ((std::vector<int>{8, -2, 60}), page.moves);
    EXPECT_EQ(0, page.GetAccumulatedDrag());
    EXPECT_TRUE(page.IsMoving());
}

TEST(TouchScroll, OtherModesOnlyAnnounceTheRelease) {
    RecordingPage page;
    page.SetMode(7);
    page.OnTouchRelease(3.0, 4);
    page.OnScrollTimer();
    EXPECT_TRUE(page.moves.empty());
    EXPECT_EQ(std::vector<int>{0}, page.starts);
    EXPECT_FALSE(page.IsMoving());
}

}  // namespace
