/*
 * Checks the wheel's geometry functions on their own, with no window, timer or drawing: plain
 * numbers go in and whole-pixel or near-exact results come out. The layout cases set size and
 * scale apart from each other, so a mix-up between them shows. The arc, dot and caption cases
 * cover what drawing takes from the value, in degrees where -90 is 12 o'clock and angles grow
 * clockwise.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ToolkitTestSupport.h"
#include "wheel/WheelGeometry.h"

namespace {

constexpr double kTruePi = 3.14159265358979323846;

TEST(WheelGeometry, LayoutOfBothFormsAtAScale) {
    const WheelLayout dial = ComputeWheelLayout(kWheelDialForm, 10, 1.0, 1.0, 600, 560);
    EXPECT_EQ(290, dial.drawCentre.x);
    EXPECT_EQ(260, dial.drawCentre.y);
    EXPECT_EQ(193, dial.knobRadius);
    EXPECT_EQ(70, dial.dotDiameter);
    EXPECT_EQ(133, dial.hubRadius);
    EXPECT_EQ(250, dial.outerRadius);
    EXPECT_EQ((RECT{214, 184, 364, 334}), dial.itemRect);  // moved by (39, 9)

    const WheelLayout ring = ComputeWheelLayout(kWheelRingForm, 15, 0.8, 1.25, 401, 300);
    EXPECT_EQ(200, ring.drawCentre.x);  // whole pixels of w / 2
    EXPECT_EQ(150, ring.drawCentre.y);
    EXPECT_EQ(193, ring.knobRadius);    // 193 x 1.25 x 0.8
    EXPECT_EQ(133, ring.hubRadius);
    EXPECT_EQ((RECT{113, 158, 288, 242}), ring.itemRect);  // kind 15 x 0.8

    // The item rectangle follows the scale and the kind but not the control's size. With a size of
    // 0 x 0 it is still centred near 250 x 0.8 = 200, as it was above for 401 x 300.
    EXPECT_EQ((RECT{106, 180, 296, 222}), ComputeWheelLayout(kWheelRingForm, 7, 0.8, 1, 0, 0).itemRect);
    EXPECT_EQ((RECT{143, 197, 358, 303}), ComputeWheelLayout(kWheelRingForm, 13, 1, 1, 0, 0).itemRect);
}

TEST(WheelGeometry, RingArcFillsSegmentByColourSegment) {
    struct Case {
        float fill;
        std::vector<WheelArcSegment> segments;
    } cases[] = {
        {0, {{-90, 0, 0}}},
        {105, {{-90, 105, 0}}},
        {120, {{-90, 105, 0}, {15, 15, 1}}},
        {360, {{-90, 105, 0}, {15, 30, 1}, {45, 90, 2}, {135, 30, 3}, {165, 75, 4}, {240, 30, 5}}},
    };
    // Each segment starts where the one before ends: a fill of 120 uses the first 105 degrees,
    // from -90 to 15, and leaves 15 for the second pen. A fill of 0 still gives one segment, with
    // no sweep.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        const std::vector<WheelArcSegment> got = RingArcSegments(c.fill);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(c.segments.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.segments[i].start, got[i].start);
            EXPECT_EQ(c.segments[i].sweep, got[i].sweep);
            EXPECT_EQ(c.segments[i].pen, got[i].pen);
        }
    }
}

TEST(WheelGeometry, PieStartDotFadesOverTheLastTwentyDegrees) {
    EXPECT_EQ(255, PieStartDotAlpha(1));
    EXPECT_EQ(255, PieStartDotAlpha(340));
    // Not the midpoint of 255 and 0, which would be 127, so the fade is not one straight line
    // between the two ends.
    EXPECT_EQ(120, PieStartDotAlpha(350));
    EXPECT_EQ(0, PieStartDotAlpha(360));
}

TEST(WheelGeometry, CaptionTransformSqueezesAboutItsCentreThenTurnsAboutTheDial) {
    const float px = 290, py = 260, m = 290;
    for (int i = 0; i < 4; ++i) {
        float e[6];
        CaptionTransform(i, 0.5f, m, px, py, e);
        // The six numbers are in GDI+ matrix order: x' = e0 x + e2 y + e4 and y' = e1 x + e3 y +
        // e5.
        auto apply = [&](float x, float y) {
            return std::make_pair(e[0] * x + e[2] * y + e[4], e[1] * x + e[3] * y + e[5]);
        };
        // The caption's centre line is turned about the dial centre by the caption's angle.
        const double angles[4] = {46.03, 75.34, 104.66, 133.97};
        const double a = angles[i] * kTruePi / 180;
        // A point 200 above the dial centre. For the first caption, turned 46.03 degrees
        // clockwise, it lands near (433.9, 121.1).
        const auto top = apply(m, py - 200);
        EXPECT_NEAR(px + 200 * std::sin(a), top.first, 0.05);
        EXPECT_NEAR(py - 200 * std::cos(a), top.second, 0.05);
        // A point 10 right of the centre line ends 5 away from it (squeezed by half).
        const auto right = apply(m + 10, py - 200);
        EXPECT_NEAR(5.0, std::hypot(right.first - top.first, right.second - top.second), 0.01);
    }
}

}  // namespace
