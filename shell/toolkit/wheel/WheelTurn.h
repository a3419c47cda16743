// CWheelTurn: what a turning gesture does to the wheel's value, with no window and no
// timer. The touch point's angle around the dial centre is followed tick by tick; the
// turned angle (not the absolute position) moves the value, so the user can turn
// through several revolutions, and turning past a limit does not wind up.
// Angles are in radians in screen orientation: 0 at 3 o'clock, pi/2 at 6 o'clock.
#pragma once

namespace WheelMath {
// The dial's constants, as the arc drawing and the stored angles use them.
constexpr double kPi = 3.1415926;
constexpr double kHalfPi = 1.5707963;
constexpr double kThreeHalfPi = 4.7123889;
constexpr double kTwoPi = 6.2831852;

// The angle of (x, y) around (cx, cy) in [0, 2 pi).
double AngleFromPoint(int x, int y, int cx, int cy);
// From value v toward target e in whole steps without passing it; a target within one
// step leaves v, except that a target at or beyond a limit gives that limit.
int StepToward(int v, int e, int step, int minimum, int maximum);
}  // namespace WheelMath

// Where a touch lands on the dial.
enum WheelZone { kWheelZoneHub = 0, kWheelZoneRing = 1, kWheelZoneOutside = 2 };

enum WheelDragState {
    kWheelIdle = 0,
    kWheelHubPressed = 1,
    kWheelRingDragging = 2,
    kWheelTapPending = 3,      // released on the hub; the next tick reports the tap
    kWheelReleasePending = 4,  // released after a drag; one more update pending
};

// What one touch asks of the control's capture.
enum WheelCaptureAction { kWheelKeepCapture, kWheelTakeCapture, kWheelReleaseCapture };

struct WheelTickResult {
    bool tapped = false;        // a tap on the hub is to be reported
    bool changed = false;       // the knob moved (the value may have stayed)
    bool valueChanged = false;  // the value moved
};

class CWheelTurn {
public:
    // Stores the range (a divisor of 0 or less keeps the last one; a step below 1
    // counts as 1) and clamps the value into it.
    void SetRange(double sweep, int step, int minimum, int divisor, int maximum);
    // The value clamped into the range, and the knob at the angle in degrees; turning
    // is measured from here.
    void SetValue(double degrees, int value);

    static WheelZone ZoneOf(int x, int y, int cx, int cy, int hubRadiusSq, int outerRadiusSq);
    // A touch the control has decided to take (the caller applies the capture rule).
    WheelCaptureAction Touch(WheelZone zone, int x, int y, bool release);
    // One tick of the tracking timer; (cx, cy) is the touch centre. Picture items
    // (whole items 100 units apart) settle on a whole item after a drag.
    WheelTickResult Tick(bool pictureItems, int cx, int cy);

    int Value() const { return m_value; }
    double Angle() const { return m_angle; }
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    int Step() const { return m_step; }
    double AnglePerUnit() const { return m_anglePerUnit; }
    double AccumulatedAngle() const { return m_accumulated; }
    int DragState() const { return m_drag; }
    void ResetDrag() { m_drag = kWheelIdle; }
    bool IsIdle() const { return m_drag == kWheelIdle; }

private:
    // Takes the turn from a0 to the stored angle into the accumulated angle and gives
    // the value it stands for, within the range.
    int ValueFromAngle(double a0);
    // Rests a released picture wheel on the nearest whole item (halves go down).
    int SettleOnItem(int value);
    // The turn so far starts again at the current value and angle.
    void UpdateAngle();

    int m_minimum = 0;
    int m_maximum = 100;
    int m_step = 1;
    int m_divisor = 1;
    double m_sweep = 1.0;
    double m_anglePerUnit = 0.062831852;
    int m_baseValue = 0;
    double m_baseAngle = 0.0;
    double m_accumulated = 0.0;
    int m_value = 0;
    double m_angle = 0.0;
    int m_drag = kWheelIdle;
    int m_lastX = -1;
    int m_lastY = -1;
};
