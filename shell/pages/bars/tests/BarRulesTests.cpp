/*
 * Checks the bar's placement rules, the folded button's frames and the icon row's movements as
 * plain calculations, without opening a bar. Larger tests run a table of cases through one
 * function and name the failing case in the message. The icon row tests share Row() for the
 * geometry and Lefts() for tile positions; their literal edges and offsets all rest on a 627 wide
 * row with a pitch of 121. A change to the scale, tile size or gap therefore means working those
 * tables out again.
 */
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "bars/BarGeometry.h"
#include "bars/FoldedButtonFrames.h"
#include "bars/IconRowRules.h"
#include "classlib/Rounding.h"

namespace {

// Four ninths: a design top of 490 becomes 217.8 and rounds to 218.
const double kSmall = 480.0 / 1080.0;

TEST(BarGeometry, DesignRectanglesAtTheMonitorsScaleRoundHalfUp) {
    struct Case {
        int mode;
        int layerWidth;
        double scale;
        RECT bar;
    } cases[] = {
        {1, 800, kSmall, {76, 218, 723, 442}},
        {2, 800, kSmall, {76, 67, 723, 477}},
        {3, 800, kSmall, {76, 27, 723, 251}},
        {1, 1920, 1.0, {232, 490, 1688, 993}},
        {2, 1920, 1.0, {232, 150, 1688, 1074}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The bar is centred across the layer: 1456 design units become 647 at the small scale,
        // and (800 - 647) / 2 = 76.5 gives a left edge of 76.
        EXPECT_EQ(c.bar, ComputeBarRect(c.mode, c.layerWidth, c.scale));
    }
    EXPECT_EQ((RECT{10, 76, 637, 184}), BarRowRect(0, kSmall));
    EXPECT_EQ((RECT{10, 227, 637, 335}), BarRowRect(1, kSmall));
    EXPECT_EQ((RECT{23, 510, 1433, 754}), BarRowRect(1, 1.0));
    EXPECT_EQ((RECT{1105, 13, 1397, 94}), BarTabButtonRect(3, 1.0));
    EXPECT_EQ((RECT{304, 49, 404, 83}), BarIndicatorRect(2, 1.0));
    EXPECT_EQ(124 + 331, BarBottomEdgeY(false, 1.0));
    EXPECT_EQ(464 + 331, BarBottomEdgeY(true, 1.0));
    // The folded button at 480 / 600, centred; its discs step 10 units to the left.
    EXPECT_EQ((RECT{5, 7, 101, 89}), ComputeFoldedRect({5, 7}, 0.8));
    // The result is in screen coordinates: the 96 x 82 button goes at 1424 - 48 = 1376 and 240 -
    // 41 = 199.
    const POINT centred = InitialFoldedPosition({1024, 0, 1824, 480}, 0.8);
    EXPECT_EQ(1376, centred.x);
    EXPECT_EQ(199, centred.y);
    EXPECT_EQ((RECT{46, 15, 118, 87}), FoldedDiscRect(0, 1.0));
    EXPECT_EQ((RECT{16, 15, 88, 87}), FoldedDiscRect(3, 1.0));
}

TEST(BarGeometry, ChoicesFillTheRightHandSlotsOfFour) {
    // Up to four choices are packed to the right, slot = 4 - count + index, so the only choice
    // lands in slot 3.
    EXPECT_EQ(3, BarTabSlot(0, 1));
    EXPECT_EQ(2, BarTabSlot(0, 2));
    EXPECT_EQ(3, BarTabSlot(1, 2));
    EXPECT_EQ(0, BarTabSlot(0, 4));
    EXPECT_EQ(4, BarTabSlot(4, 5));  // more than four: past the strip
}

TEST(BarGeometry, SchemesAndTheirFallback) {
    EXPECT_EQ(0xF54BB1u, GetBarScheme(0).colour);
    EXPECT_EQ(30040, GetBarScheme(5).firstTabImage);
    EXPECT_EQ(30065, GetBarScheme(5).highlightImages[0]);
    EXPECT_EQ(30055, GetBarScheme(5).highlightImages[1]);
    // Comparing addresses shows that an index past either end yields scheme 0 itself, not an equal
    // copy.
    EXPECT_EQ(&GetBarScheme(0), &GetBarScheme(6));
    EXPECT_EQ(&GetBarScheme(0), &GetBarScheme(-1));
}

// The gap between the rows runs from 184 to 227, so its middle, 205.5, separates y = 200 (row 0)
// from y = 210 (row 1). A RECT's right and bottom lie outside it, hence the clamped limits 636 and
// 334.
TEST(BarGeometry, DropRowIsTheNearerHalfAndThePointIsPulledIntoIt) {
    const RECT row0 = {10, 76, 637, 184}, row1 = {10, 227, 637, 335};
    struct Case {
        POINT at;
        int row;
        POINT clamped;
    } cases[] = {
        {{100, 100}, 0, {100, 100}}, {{100, 200}, 0, {100, 183}},  {{100, 210}, 1, {100, 227}},
        {{100, 20}, 0, {100, 76}},   {{700, 400}, 1, {636, 334}}, {{-5, 300}, 1, {10, 300}},
    };
    for (const Case& c : cases) {
        POINT clamped = {};
        EXPECT_EQ(c.row, DropRowAt(c.at, row0, row1, &clamped));
        EXPECT_EQ(c.clamped.x, clamped.x);
        EXPECT_EQ(c.clamped.y, clamped.y);
    }
}

// Fades move by 51, a fifth of 255, per frame: frame 12 is three steps before the empty frame 15,
// so its disc alpha is 153. Frame 0 is opaque although frame 1 starts at 51, because animations
// also come to rest on it.
TEST(FoldedButton, FramesShowTheDiscTheCaseAndTheirFades) {
    struct Case {
        int frame;
        bool disc;
        int image, position, discAlpha;
        bool caseParts;
        int caseAlpha, caseImage;
    } cases[] = {
        {0, true, 30279, 0, 255, false, 255, 0},   {1, true, 30279, 0, 51, false, 255, 0},
        {5, true, 30279, 0, 255, false, 255, 0},   {6, true, 30280, 0, 255, false, 255, 0},
        {9, true, 30279, 0, 255, false, 255, 0},   {10, true, 30279, 0, 255, false, 255, 0},
        {12, true, 30281, 0, 153, false, 255, 0},  {15, true, 30280, 0, 0, false, 255, 0},
        {16, true, 30279, 0, 255, true, 51, 30286}, {19, true, 30279, 3, 255, true, 204, 30286},
        {21, true, 30279, 3, 255, true, 255, 30285}, {22, true, 30279, 3, 255, true, 255, 30284},
        {23, false, 0, 0, 255, false, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const FoldedFrame f = ComputeFoldedFrame(c.frame);
        EXPECT_EQ(c.disc, f.disc);
        EXPECT_EQ(c.image, f.discImage);
        EXPECT_EQ(c.position, f.discPosition);
        EXPECT_EQ(c.discAlpha, f.discAlpha);
        EXPECT_EQ(c.caseParts, f.caseParts);
        EXPECT_EQ(c.caseAlpha, f.caseAlpha);
        EXPECT_EQ(c.caseImage, f.caseImage);
    }
    const FoldedAnimation close = GetFoldedAnimation(kFoldedClose);
    EXPECT_EQ(15, close.first);
    // The end is exclusive: frame 22 is the last one drawn before the rest frame.
    EXPECT_EQ(23, close.end);
    EXPECT_EQ(0, close.restFrame);
    EXPECT_EQ(kFoldedEmptyFrame, GetFoldedAnimation(kFoldedHide).restFrame);
}

// 627 is the width of BarRowRect at this scale, 637 - 10.
IconRowGeometry Row() { return ComputeIconRowGeometry(kSmall, 627); }

TEST(IconRowRules, GeometryAtTheMonitorsScale) {
    const IconRowGeometry g = Row();
    EXPECT_EQ(116, g.iconWidth);
    EXPECT_EQ(108, g.iconHeight);
    EXPECT_EQ(5, g.gap);
    EXPECT_EQ(10, g.firstX);
    EXPECT_EQ(121, g.Pitch());
}

// Left edges of a row laid one pitch apart. The literal 121 keeps the expected positions
// independent of the Pitch() under test.
std::vector<int> Lefts(int first, int count) {
    std::vector<int> lefts;
    for (int i = 0; i < count; ++i) lefts.push_back(first + 121 * i);
    return lefts;
}

TEST(IconRowRules, SnapOffsetKeepsTheRowInsideItsLimits) {
    const IconRowGeometry g = Row();
    // The offset is the overshoot, to be subtracted from the positions: five tiles from 260 end at
    // 260 + 484 + 116 = 860, which is 233 past 627. An empty row gives 0.
    struct Case {
        int first, count, offset;
    } cases[] = {
        {10, 5, 0},       {260, 5, 233},   // five: the last tile beyond the right edge
        {-30, 5, -30},    {0, 5, 0},       // the first left of the left edge
        {10, 6, 10},      {-90, 6, 0},     // more than five: the first may not leave the left edge
        {-200, 6, -106},                   // nor the last the right edge (-200 + 605 + 116 - 627)
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " x " << c.count);
        EXPECT_EQ(c.offset, RowSnapOffset(Lefts(c.first, c.count), g));
    }
}

TEST(IconRowRules, PitchAlignmentTakesTheNearestSlot) {
    const IconRowGeometry g = Row();
    // Here the offset is added, the opposite of RowSnapOffset. Slots lie at 10 plus or minus whole
    // pitches: 70 is 60 from slot 10 but 61 from slot 131, so it goes back by 60.
    struct Case {
        int first, offset;
    } cases[] = {{10, 0}, {39, -29}, {-39, 49}, {-89, -22}, {-232, 0}, {250, 2}, {70, -60}};
    for (const Case& c : cases) EXPECT_EQ(c.offset, PitchAlignOffset(c.first, g)) << c.first;
}

TEST(IconRowRules, RemovalSlides) {
    const IconRowGeometry g = Row();
    struct Case {
        const char* name;
        int first, countBefore, removed;
        // Indexes of the first and last tile to move, counted after the removal, and the signed
        // distance they travel.
        IconSlide slide;
        int firstAfter;  // the first left edge once laid, before the slide
        bool relaid;     // one pitch apart before the slide
    } cases[] = {
        {"middle of four", 10, 4, 1, {1, 2, -121}, 10, false},
        {"last of four", 10, 4, 3, {0, -1, 0}, 10, true},
        {"seven at the start", 10, 7, 2, {2, 5, -121}, 10, false},
        {"seven at the end, the last", -232, 7, 6, {0, 5, 121}, -232, true},
        {"seven at the end, a middle one", -232, 7, 3, {0, 2, 121}, -232, false},
        {"six to five, nearer the right", 10, 6, 0, {0, 4, -114}, 131, true},
        {"six to five, nearer the left", 10, 6, 5, {0, 4, 0}, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> lefts = Lefts(c.first, c.countBefore);
        // The planner expects the list with the tile already gone, along with the index it had.
        lefts.erase(lefts.begin() + c.removed);
        // With six tiles and the first removed, the rest start at 131 and the last ends at 731;
        // sliding by -114 brings that end to 617, 10 short of the row's end.
        const IconSlide slide = PlanRemovalSlide(&lefts, c.removed, g);
        EXPECT_EQ(c.slide.distance, slide.distance);
        // With no distance nothing moves, so the range carries no meaning and is left unchecked.
        if (c.slide.distance != 0) {
            EXPECT_EQ(c.slide.first, slide.first);
            EXPECT_EQ(c.slide.last, slide.last);
        }
        EXPECT_EQ(c.firstAfter, lefts.front());
        if (c.relaid)
            for (size_t i = 1; i < lefts.size(); ++i) EXPECT_EQ(121, lefts[i] - lefts[i - 1]) << i;
    }
    // A step is a third of the remaining distance, truncated towards zero: -121 / 3 gives -40.
    EXPECT_EQ(-40, SlideStep(-121));
    // A third of 2 would truncate to 0 and the slide would never arrive, so a short remainder is
    // taken whole.
    EXPECT_EQ(2, SlideStep(2));
}

}  // namespace
