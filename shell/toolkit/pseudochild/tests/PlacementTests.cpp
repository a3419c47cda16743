/*
 * Runs PlaceInClip over a table of page rectangles against one clip of 400 x 300 at (100, 50).
 */
#include <gtest/gtest.h>

#include "pseudochild/PseudoChildPlacement.h"

namespace {

TEST(PseudoChildPlacement, ShowsTheVisiblePartOfThePage) {
    const RECT clip = {100, 50, 500, 350};
    // The top right case lies at (450, 30, 550, 80) on screen. The clip cuts off 20 at the top and
    // 50 at the right, which leaves source (0, 20) and size 50 x 30. The touching case meets the
    // clip only at the corner (500, 50), which is no overlap.
    struct Case {
        const char* name;
        RECT logical;
        RECT window;
        POINT source;
        SIZE size;
    } cases[] = {
        {"wholly visible", {10, 20, 110, 70}, {110, 70, 210, 120}, {0, 0}, {-1, -1}},
        {"half out to the left", {-50, 20, 50, 70}, {100, 70, 150, 120}, {50, 0}, {50, 50}},
        {"out at the top right", {350, -20, 450, 30}, {450, 50, 500, 80}, {0, 20}, {50, 30}},
        {"out at the bottom", {0, 280, 100, 330}, {100, 330, 200, 350}, {0, 0}, {100, 20}},
        {"wholly out", {500, 0, 600, 50}, {0, 0, 0, 0}, {0, 0}, {1, 1}},
        {"touching the edge from outside", {400, -50, 500, 0}, {0, 0, 0, 0}, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        const PseudoChildPlacement p = PlaceInClip(clip, c.logical);
        EXPECT_TRUE(EqualRect(&p.window, &c.window)) << c.name;
        EXPECT_EQ(c.source.x, p.source.x) << c.name;
        EXPECT_EQ(c.source.y, p.source.y) << c.name;
        EXPECT_EQ(c.size.cx, p.size.cx) << c.name;
        EXPECT_EQ(c.size.cy, p.size.cy) << c.name;
    }
}

}  // namespace
