/*
 * Checks the progress bar in three stages: the arithmetic of the bar's end, the clamping of
 * positions, and the pixels drawn from both. The first two need no window; the drawing tests use
 * the widget dialog's bar with a black track and green segments.
 */
#include <gtest/gtest.h>

#include "WidgetTestDialog.h"

using namespace wizet;

namespace {

TEST(WizetProgressBar, TheBarEndsByThePositionFromTheMinimum) {
    struct Case {
        int pos, min, max, x, width, end;
    } cases[] = {
        {50, 0, 100, 0, 356, 177},
        {100, 0, 100, 0, 356, 354},
        {0, 0, 100, 72, 356, 72},
        {15, 10, 20, 0, 356, 177},   // half of the range from the minimum
        {1, 0, 3, 10, 100, 43},      // 32.67 rounds up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << " in " << c.min << ".." << c.max);
        EXPECT_EQ(c.end, ProgressBarEnd(c.pos, c.min, c.max, c.x, c.width));
    }
}

TEST(WizetProgressBar, PositionsClampToTheRange) {
    CQVWizetProgress progress;
    progress.SetRange(10, 20);
    // SetPos returns the position it replaces. The initial 0 comes back although it lies below the
    // new minimum, so SetRange left it alone.
    EXPECT_EQ(0, progress.SetPos(25));
    EXPECT_EQ(20, progress.GetPos());
    EXPECT_EQ(20, progress.SetPos(3));
    EXPECT_EQ(10, progress.GetPos());
    progress.SetRange(30, 20);  // minimum above maximum: the maximum wins
    progress.SetPos(25);
    EXPECT_EQ(20, progress.GetPos());
    int min = 0, max = 0;
    progress.GetRange(min, max);
    EXPECT_EQ(30, min);
    EXPECT_EQ(20, max);
}

class ProgressDrawTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        dlg.progress.SetImages(IDP_TEST_BLACK_10X10, IDP_TEST_GREEN_5X3);
        dlg.progress.SetRange(0, 100);
    }
    static bool Green(DWORD pixel) { return pixel == 0xFF00FF00u; }
};

TEST_F(ProgressDrawTest, SegmentsTileUpToTheEndAndTheLastIsCut) {
    dlg.progress.SetPos(50);
    SurfaceDC target(400, 13);
    dlg.progress.Draw(target.dc(), 0, 0, 356, 13, 128);  // the layer fades the track only
    EXPECT_NEAR(128, AlphaOf(target.At(0, 6)), 1);
    EXPECT_FALSE(Green(target.At(0, 6)));
    // The end 177 is exclusive and column 0 stays track. Columns 1..176 hold 35 whole segments of
    // 5 pixels and one column of the next.
    for (int x = 1; x <= 176; ++x) {
        ASSERT_TRUE(Green(target.At(x, 6))) << x;
    }
    EXPECT_FALSE(Green(target.At(177, 6)));
    EXPECT_FALSE(Green(target.At(1, 4)));  // 3 pixels high, centred: rows 5..7
    EXPECT_TRUE(Green(target.At(1, 5)));
    EXPECT_TRUE(Green(target.At(1, 7)));
    EXPECT_FALSE(Green(target.At(1, 8)));

    dlg.progress.SetPos(100);
    SurfaceDC full(400, 13);
    dlg.progress.Draw(full.dc(), 0, 0, 356, 13, 255);
    EXPECT_TRUE(Green(full.At(353, 6)));
    EXPECT_FALSE(Green(full.At(354, 6)));
}

TEST_F(ProgressDrawTest, AnEmptyRangeDrawsOnlyTheTrack) {
    // A range of 5..5 has no length to measure a position against, so no segment may appear.
    dlg.progress.SetRange(5, 5);
    SurfaceDC target(100, 13);
    dlg.progress.Draw(target.dc(), 0, 0, 100, 13, 255);
    EXPECT_EQ(0xFF000000u, target.At(50, 6));
    EXPECT_EQ((RECT{0, 0, 100, 13}), target.InkBounds());
}

}  // namespace
