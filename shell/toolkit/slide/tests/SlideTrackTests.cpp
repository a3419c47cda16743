/*
 * Checks the slide's value logic with no window or timer: Touch records a point and a single Tick
 * then works out the value, angle and drag state from it. The arc tests take their points from
 * PointAt, on a circle around a fixed centre, and the arc runs from angle 2.426 through pi to
 * -2.426. The linear test feeds plain heights instead.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>

#include "slide/SlideTrack.h"

namespace {

using namespace SlideMath;

const int kCx = 400, kCy = 300, kR = 280;

POINT PointAt(double angle) {
    return {static_cast<LONG>(std::lround(kCx + kR * std::cos(angle))),
            static_cast<LONG>(std::lround(kCy + kR * std::sin(angle)))};
}

// Moves the touch to the angle and runs one tick.
SlideTickResult MoveTo(CSlideTrack& track, double angle) {
    const POINT p = PointAt(angle);
    track.Touch(p.x, p.y, false);
    return track.Tick(kCx, kCy, 0, 0, 0);
}

TEST(SlideMath, ValueAngleAndColourAlongTheArc) {
    // The row for 30 lies two thirds of the way from 0 to 45: red is 125 + 115 * 2 / 3 = 202,
    // green 204 + 51 * 2 / 3 = 238.
    struct Case {
        int value;
        double angle;
        COLORREF colour;
    } cases[] = {
        {0, 2.426, RGB(125, 204, 24)},
        {45, 3.1415926, RGB(240, 255, 0)},   // the middle of the arc, not wrapped
        {90, -2.426, RGB(255, 97, 0)},       // 3.8571852 - 2 pi
        {30, 2.9030617, RGB(202, 238, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CSlideTrack track;
        track.ResetRange();
        track.SetValue(c.value);
        EXPECT_NEAR(c.angle, track.Angle(), 1e-6);
        EXPECT_EQ(c.colour, track.Colour());
        EXPECT_EQ(c.value, ValueFromAngle(track.Angle(), 0, 90));
    }
}

TEST(SlideMath, QuadrantsAndTheirBoundaries) {
    // Screen y grows downwards, so a positive angle lies below the centre; an angle exactly on an
    // axis belongs to no quadrant and gives 0.
    EXPECT_EQ(4, Quadrant(0.5));
    EXPECT_EQ(3, Quadrant(2.5));
    EXPECT_EQ(2, Quadrant(-2.5));
    EXPECT_EQ(1, Quadrant(-0.5));
    for (double boundary : {0.0, kHalfPi, kPi, -kHalfPi, -kPi}) EXPECT_EQ(0, Quadrant(boundary));
}

TEST(SlideTrack, KnobWaitsAtTheEndItLeftUntilThePointReturnsOnThatSide) {
    CSlideTrack track;
    track.ResetRange();
    track.SetValue(10);
    MoveTo(track, 2.6);
    const int lowEnd = track.Value();
    EXPECT_EQ(ValueFromAngle(2.6, 0, 90), lowEnd);
    MoveTo(track, 2.0);  // off the arc below its start
    EXPECT_TRUE(track.IsPinned());
    EXPECT_NEAR(2.426, track.Angle(), 1e-9);
    EXPECT_EQ(0, track.Value());
    MoveTo(track, -2.0);  // straight across the gap
    // Unwrapped, -2.6 is 3.683, which would read (3.683 - 2.426) / 0.0159 = 79 if the knob were
    // not pinned at the start.
    MoveTo(track, -2.6);  // back on the arc, but at the other end
    EXPECT_NEAR(2.426, track.Angle(), 1e-9);
    EXPECT_EQ(0, track.Value());
    MoveTo(track, 2.7);  // on the side it left: follows again
    EXPECT_FALSE(track.IsPinned());
    EXPECT_EQ(ValueFromAngle(2.7, 0, 90), track.Value());
}

TEST(SlideTrack, StepsMoveTheValueOnlyPastWholeSteps) {
    CSlideTrack track;
    track.ResetRange();
    track.m_nStep = 5;
    track.SetValue(20);
    const double perUnit = kArcSpan / 90;
    MoveTo(track, 2.426 + 23.5 * perUnit);
    EXPECT_EQ(20, track.Value());
    MoveTo(track, 2.426 + 27.5 * perUnit);  // e = 28 (27.5 rounded)
    EXPECT_EQ(25, track.Value());
    MoveTo(track, 2.426 + 2 * perUnit);  // e = 2: down by whole steps to 5
    EXPECT_EQ(5, track.Value());
    MoveTo(track, 2.426);  // within a step, but at the minimum
    EXPECT_EQ(0, track.Value());
}

TEST(SlideTrack, ReleaseChangesNothingUntilTheNextTick) {
    CSlideTrack track;
    track.ResetRange();
    EXPECT_EQ(kSlideTakeCapture, track.Touch(PointAt(kPi).x, PointAt(kPi).y, false));
    EXPECT_EQ(kSlideReleaseCapture, track.Touch(PointAt(kPi).x, PointAt(kPi).y, true));
    EXPECT_EQ(0, track.Value());
    EXPECT_EQ(kSlideReleased, track.DragState());
    // The release point is still waiting; this tick takes it and ends the drag, so the next tick
    // has nothing to report.
    const SlideTickResult r = track.Tick(kCx, kCy, 0, 0, 0);
    EXPECT_TRUE(r.valueChanged);
    EXPECT_EQ(45, track.Value());
    EXPECT_EQ(kSlideIdle, track.DragState());
    EXPECT_FALSE(track.Tick(kCx, kCy, 0, 0, 0).changed);
}

TEST(SlideTrack, LinearFormReadsTheHeightOnTheLevelBar) {
    struct Case {
        int y, value;
    } cases[] = {{120, 100}, {126, 100}, {449, 0}, {460, 0}, {288, 50}, {200, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        CSlideTrack track;
        track.m_bArcForm = FALSE;
        // The bar runs from 100 + 26 = 126 to 100 + 349 = 449, so y = 288 gives 161 / 323 of 100,
        // rounded to 50. Heights past either end clamp.
        track.Touch(10, c.y, false);
        track.Tick(0, 0, 100, 26, 349);  // control top 100
        EXPECT_EQ(c.value, track.Value());
    }
}

}  // namespace
