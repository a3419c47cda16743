#include "framework/wizetdlg/WizetDlgRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/drawing/Zoom.h"

using namespace wizet;

namespace {

std::vector<int> Frames(BYTE target, bool fadeIn) {
    std::vector<int> frames;
    for (int step = 1; step < kFadeSteps; ++step) frames.push_back(FadeAlpha(target, step, fadeIn));
    return frames;
}

TEST(WizetFade, FadeInRisesAndFadeOutFallsInElevenFrames) {
    EXPECT_EQ((std::vector<int>{21, 42, 63, 85, 106, 127, 148, 170, 191, 212, 233}), Frames(255, true));
    EXPECT_EQ((std::vector<int>{234, 213, 192, 170, 149, 128, 107, 85, 64, 43, 22}), Frames(255, false));
    EXPECT_EQ((std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}), Frames(120, true));
}

TEST(WizetSnap, EdgesWithinFifteenPixelsInsideTheWorkAreaSnap) {
    const RECT work = {0, 0, 1024, 738};
    struct Case {
        POINT pos;
        int width, height;
        POINT expected;
    } cases[] = {
        {{14, 100}, 500, 450, {0, 100}},     // 14 right of the left edge
        {{15, 100}, 500, 450, {15, 100}},    // 15: too far
        {{0, 100}, 500, 450, {0, 100}},      // on the edge: stays
        {{-5, 100}, 500, 450, {-5, 100}},    // outside: stays
        {{520, 100}, 500, 450, {524, 100}},  // right edge 4 short of the work area's
        {{524, 100}, 500, 450, {524, 100}},
        {{300, 3}, 500, 450, {300, 0}},
        {{300, 280}, 500, 450, {300, 288}},  // bottom edge 8 short
        {{300, 273}, 500, 450, {300, 273}},  // 15 short
        // the right test sees the x the left test made: a window this wide ends
        // 10 short of the right edge only after snapping left
        {{5, 100}, 1014, 450, {10, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y << " " << c.width << "x" << c.height);
        const POINT snapped = SnapToWorkAreaEdges(c.pos, c.width, c.height, work);
        EXPECT_EQ(c.expected.x, snapped.x);
        EXPECT_EQ(c.expected.y, snapped.y);
    }
}

TEST(WizetZoom, ScaledValuesRoundToNearest) {
    EXPECT_EQ(14, ScaleByZoom(9, 150));    // 13.5
    EXPECT_EQ(512, ScaleByZoom(341, 150)); // 511.5
    EXPECT_EQ(675, ScaleByZoom(450, 150));
    EXPECT_EQ(13, ScaleByZoom(13, 100));
    EXPECT_EQ(7, ScaleByZoom(13, 50));     // 6.5 rounds up
}

TEST(WizetZoom, TheScreensDpiGivesTheZoomThatKeepsTheDialogsSizeOnTheScreen) {
    const struct {
        int dpi, zoom;
    } cases[] = {{96, 100}, {120, 125}, {144, 150}, {168, 175}, {192, 200}, {288, 300},
                 {72, 100}};  // a screen below 96 DPI never shrinks the dialog
    for (const auto& c : cases) EXPECT_EQ(c.zoom, ZoomForDpi(c.dpi)) << c.dpi << " DPI";
}

}  // namespace
