#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "wheel/WheelTurn.h"

namespace {

constexpr double kTruePi = 3.14159265358979323846;

using namespace WheelMath;

const int kCx = 250, kCy = 250, kR = 193;

// The point on the knob's path at the angle (radians, screen orientation).
POINT PointAt(double angle) {
    return {static_cast<LONG>(std::lround(kCx + kR * std::cos(angle))),
            static_cast<LONG>(std::lround(kCy + kR * std::sin(angle)))};
}

// Drags along the ring from one angle to another in small steps, one tick each.
void DragAlong(CWheelTurn& turn, double from, double to, bool pictures = false, int ticks = 40) {
    for (int i = 0; i <= ticks; ++i) {
        const POINT p = PointAt(from + (to - from) * i / ticks);
        turn.Touch(kWheelZoneRing, p.x, p.y, false);
        turn.Tick(pictures, kCx, kCy);
    }
}

TEST(WheelAngle, FromPointCoversEveryDirectionInZeroToTwoPi) {
    struct Case {
        int x, y;
        double angle;
    } cases[] = {
        {300, 250, 0.0},                 // 3 o'clock
        {200, 250, kPi},                 // 9 o'clock, on the centre's row
        {250, 250, 0.0},                 // the centre itself
        {250, 300, kTruePi / 2},            // 6 o'clock
        {250, 200, 3 * kTruePi / 2},        // 12 o'clock: negative atan2 wrapped
        {300, 249, 2 * kTruePi - 0.02},     // just above 3 o'clock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_NEAR(c.angle, AngleFromPoint(c.x, c.y, kCx, kCy), 1e-3);
    }
}

TEST(WheelAngle, StepsTowardTheTargetWithoutPassingIt) {
    struct Case {
        int v, e, step, expect;
    } cases[] = {
        {10, 17, 5, 15}, {10, 14, 5, 10}, {10, 3, 5, 5}, {10, 6, 5, 10},
        {10, 11, 1, 11}, {10, 9, 1, 9},
        {3, 0, 5, 0},      // within a step, but at the minimum
        {98, 100, 5, 100}, // within a step, but at the maximum
        {10, 10, 0, 10},   // a step of 0 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " -> " << c.e << " step " << c.step);
        EXPECT_EQ(c.expect, StepToward(c.v, c.e, c.step, 0, 100));
    }
}

TEST(WheelTurn, RangeGivesTheAnglePerUnit) {
    CWheelTurn turn;
    turn.SetRange(4.5, 1, 0, 0, 100);
    EXPECT_NEAR(0.28274333, turn.AnglePerUnit(), 1e-8);
    turn.SetRange(4.5, 1, 0, 20, 500);
    EXPECT_NEAR(1.41371669, 100 * turn.AnglePerUnit(), 1e-7);  // one item, about 81 degrees
    turn.SetRange(4.5, 1, 0, 0, 500);                             // 0 keeps the divisor
    EXPECT_NEAR(1.41371669, 100 * turn.AnglePerUnit(), 1e-7);
    turn.SetValue(0, 900);
    EXPECT_EQ(500, turn.Value());
    turn.SetRange(1, 1, 0, 1, 100);  // the value is clamped into a new range
    EXPECT_EQ(100, turn.Value());
}

TEST(WheelTurn, TurningMovesTheValueByTheTurnedAngle) {
    CWheelTurn turn;
    turn.SetRange(4.5, 1, 0, 0, 100);
    turn.SetValue(270, 0);
    // A quarter turn clockwise from 12 o'clock: 1.5708 / 0.28274 = 5.56, truncated.
    DragAlong(turn, 3 * kTruePi / 2 + 1e-3, 2 * kTruePi);
    EXPECT_EQ(5, turn.Value());
    // On through 3 o'clock: the angle wraps from near 2 pi to near 0, the value rises on.
    DragAlong(turn, 0, kTruePi / 2);
    EXPECT_EQ(11, turn.Value());
    // One more revolution.
    DragAlong(turn, kTruePi / 2, kTruePi / 2 + 2 * kTruePi, false, 120);
    EXPECT_EQ(33, turn.Value());
    // And back counter-clockwise through 3 o'clock.
    DragAlong(turn, kTruePi / 2, -kTruePi / 2, false, 80);
    EXPECT_EQ(22, turn.Value());
}

TEST(WheelTurn, PressingTheRingAwayFromTheKnobTurnsAtOnce) {
    CWheelTurn turn;
    turn.SetRange(4.5, 1, 0, 0, 100);
    turn.SetValue(270, 50);
    const POINT nine = PointAt(kTruePi);
    EXPECT_EQ(kWheelTakeCapture, turn.Touch(kWheelZoneRing, nine.x, nine.y, false));
    const WheelTickResult r = turn.Tick(false, kCx, kCy);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.valueChanged);
    EXPECT_EQ(45, turn.Value());  // -5.56 truncated toward zero
    EXPECT_NEAR(kTruePi, turn.Angle(), 1e-6);
    // The knob staying put changes nothing.
    EXPECT_FALSE(turn.Tick(false, kCx, kCy).changed);
}

TEST(WheelTurn, TurningPastALimitDoesNotWindUp) {
    CWheelTurn turn;
    turn.SetRange(4.5, 1, 0, 0, 100);
    turn.SetValue(270, 95);
    DragAlong(turn, 3 * kTruePi / 2, 3 * kTruePi / 2 + 2 * kTruePi, false, 80);  // 22 units worth
    EXPECT_EQ(100, turn.Value());
    DragAlong(turn, 3 * kTruePi / 2, 3 * kTruePi / 2 - 0.6);  // back about two units
    EXPECT_LT(turn.Value(), 100);                        // at once, not after 20 units
    EXPECT_GE(turn.Value(), 97);
}

TEST(WheelTurn, ASweepOfZeroNeverTurns) {
    for (int value : {0, 40, 100}) {
        CWheelTurn turn;
        turn.SetRange(0, 1, 0, 0, 100);
        turn.SetValue(270, value);
        const POINT nine = PointAt(kTruePi);
        turn.Touch(kWheelZoneRing, nine.x, nine.y, false);
        turn.Tick(false, kCx, kCy);  // pressed away from the knob: no angle per unit to turn by
        DragAlong(turn, kTruePi, 3 * kTruePi);
        EXPECT_EQ(value, turn.Value());
        EXPECT_TRUE(std::isfinite(turn.AccumulatedAngle()));
    }
}

TEST(WheelTurn, StepFiveMovesOnlyOnWholeSteps) {
    CWheelTurn turn;
    turn.SetRange(4.5, 5, 0, 0, 100);  // 5 units per 0.2827 rad
    turn.SetValue(270, 50);
    const double perUnit = turn.AnglePerUnit();
    DragAlong(turn, 3 * kTruePi / 2, 3 * kTruePi / 2 + 4.5 * perUnit);
    EXPECT_EQ(50, turn.Value());
    DragAlong(turn, 3 * kTruePi / 2 + 4.5 * perUnit, 3 * kTruePi / 2 + 12.5 * perUnit);
    EXPECT_EQ(60, turn.Value());
}

TEST(WheelTurn, PictureItemsSettleOnAWholeItemWhenReleased) {
    struct Case {
        int value, settled;
    } cases[] = {{250, 200}, {251, 300}, {499, 500}, {300, 300}, {49, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CWheelTurn turn;
        turn.SetRange(4.5, 1, 0, 20, 500);
        turn.SetValue(0, c.value);
        // Pressed and released at the knob, without turning: only the snap happens.
        turn.Touch(kWheelZoneRing, kCx + kR, kCy, false);
        turn.Touch(kWheelZoneRing, kCx + kR, kCy, true);
        const WheelTickResult r = turn.Tick(true, kCx, kCy);
        EXPECT_EQ(c.settled, turn.Value());
        EXPECT_EQ(c.value != c.settled, r.valueChanged);
        EXPECT_EQ(kWheelIdle, turn.DragState());
        // The turn carries on from the settled value.
        DragAlong(turn, 0, 55.5 * turn.AnglePerUnit(), true);
        EXPECT_EQ(std::min(c.settled + 55, 500), turn.Value());
    }
}

TEST(WheelTurn, HubTapIsReportedOnceAndNeverTurns) {
    CWheelTurn turn;
    turn.SetRange(4.5, 1, 0, 0, 100);
    turn.SetValue(270, 30);
    EXPECT_EQ(kWheelTakeCapture, turn.Touch(kWheelZoneHub, kCx, kCy, false));
    const POINT ring = PointAt(0.3);
    EXPECT_EQ(kWheelKeepCapture, turn.Touch(kWheelZoneRing, ring.x, ring.y, false));  // wandered onto the ring
    EXPECT_FALSE(turn.Tick(false, kCx, kCy).changed);
    EXPECT_EQ(kWheelReleaseCapture, turn.Touch(kWheelZoneRing, ring.x, ring.y, true));
    EXPECT_EQ(kWheelTapPending, turn.DragState());
    const WheelTickResult r = turn.Tick(false, kCx, kCy);
    EXPECT_TRUE(r.tapped);
    EXPECT_FALSE(r.changed);
    EXPECT_FALSE(turn.Tick(false, kCx, kCy).tapped);
    EXPECT_EQ(30, turn.Value());
}

TEST(WheelTurn, PressOutsideChangesNothingAndReleaseEndsTheDrag) {
    CWheelTurn turn;
    EXPECT_EQ(kWheelKeepCapture, turn.Touch(kWheelZoneOutside, 0, 0, false));
    EXPECT_EQ(kWheelIdle, turn.DragState());
    turn.Touch(kWheelZoneRing, kCx + kR, kCy, false);
    EXPECT_EQ(kWheelRingDragging, turn.DragState());
    turn.Touch(kWheelZoneRing, kCx + kR, kCy, true);
    EXPECT_EQ(kWheelReleasePending, turn.DragState());
    turn.Tick(false, kCx, kCy);
    EXPECT_EQ(kWheelIdle, turn.DragState());
}

TEST(WheelTurn, ZonesOfTheDial) {
    EXPECT_EQ(kWheelZoneHub, CWheelTurn::ZoneOf(250 + 132, 250, kCx, kCy, 133 * 133, 250 * 250));
    EXPECT_EQ(kWheelZoneRing, CWheelTurn::ZoneOf(250 + 133, 250, kCx, kCy, 133 * 133, 250 * 250));
    EXPECT_EQ(kWheelZoneRing, CWheelTurn::ZoneOf(250, 0, kCx, kCy, 133 * 133, 250 * 250));
    EXPECT_EQ(kWheelZoneOutside, CWheelTurn::ZoneOf(250, -1, kCx, kCy, 133 * 133, 250 * 250));
}

}  // namespace
