#include "wheel/WheelTurn.h"

#include <algorithm>
#include <cmath>

#include "classlib/Rounding.h"

namespace WheelMath {

// Stored as a double, so that the same point gives an angle equal to the one kept
// (the turn is told by comparing them) in every build.
double AngleFromPoint(int x, int y, int cx, int cy) {
    if (y == cy) return x < cx ? kPi : 0.0;
    const double a = StoredDouble(std::atan2(static_cast<double>(y - cy), static_cast<double>(x - cx)));
    return a < 0 ? StoredDouble(a + kTwoPi) : a;
}

int StepToward(int v, int e, int step, int minimum, int maximum) {
    if (step < 1) step = 1;
    if (e >= v + step) return v + (e - v) / step * step;
    if (e <= v - step) return v - (v - e) / step * step;
    if (e <= minimum) return minimum;
    if (e >= maximum) return maximum;
    return v;
}

}  // namespace WheelMath

using namespace WheelMath;

void CWheelTurn::SetRange(double sweep, int step, int minimum, int divisor, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = std::max(step, 1);
    if (divisor > 0) m_divisor = divisor;
    m_sweep = sweep;
    m_value = std::min(std::max(m_value, m_minimum), m_maximum);
    UpdateAngle();
}

void CWheelTurn::SetValue(double degrees, int value) {
    m_value = std::min(std::max(value, m_minimum), m_maximum);
    m_baseAngle = m_angle = degrees / 180.0 * kPi;
    UpdateAngle();
}

void CWheelTurn::UpdateAngle() {
    m_accumulated = m_baseAngle;
    m_baseValue = m_value;
    // sweep x 2 pi x ((max - min) / step / divisor / 100) / (max - min), without
    // dividing by the span, so an empty range cannot give an infinite turn.
    m_anglePerUnit = m_sweep * kTwoPi / (static_cast<double>(m_step) * m_divisor * 100.0);
}

WheelZone CWheelTurn::ZoneOf(int x, int y, int cx, int cy, int hubRadiusSq, int outerRadiusSq) {
    const long long dx = x - cx, dy = y - cy;
    const long long d2 = dx * dx + dy * dy;
    if (d2 < hubRadiusSq) return kWheelZoneHub;
    if (d2 <= outerRadiusSq) return kWheelZoneRing;
    return kWheelZoneOutside;
}

WheelCaptureAction CWheelTurn::Touch(WheelZone zone, int x, int y, bool release) {
    WheelCaptureAction action = kWheelKeepCapture;
    if (release) {
        m_drag = m_drag == kWheelHubPressed ? kWheelTapPending : kWheelReleasePending;
        action = kWheelReleaseCapture;
    } else if (m_drag == kWheelIdle && zone != kWheelZoneOutside) {
        m_drag = zone == kWheelZoneHub ? kWheelHubPressed : kWheelRingDragging;
        action = kWheelTakeCapture;
    }
    m_lastX = x;
    m_lastY = y;
    return action;
}

int CWheelTurn::ValueFromAngle(double a0) {
    const double a1 = m_angle;
    double d = a1 - a0;
    if (a0 > kThreeHalfPi && a1 < kHalfPi) d = a1 + kTwoPi - a0;
    else if (a1 > kThreeHalfPi && a0 < kHalfPi) d = a1 - a0 - kTwoPi;
    // A sweep of 0 (or an unusable one) gives no angle per unit: such a wheel does
    // not turn, rather than dividing by zero.
    const double units = (m_accumulated + d - m_baseAngle) / m_anglePerUnit;
    if (!std::isfinite(units)) return m_value;
    m_accumulated += d;
    // Clamped as a double first: a huge turn must not overflow the integer.
    const double e = std::trunc(units) + m_baseValue;
    if (e > m_maximum) {
        m_accumulated -= d;
        return m_maximum;
    }
    if (e < m_minimum) {
        m_accumulated -= d;
        return m_minimum;
    }
    return static_cast<int>(e);
}

int CWheelTurn::SettleOnItem(int value) {
    const int off = value % 100;
    if (off == 0) return value;
    value -= off;
    m_accumulated -= off * m_anglePerUnit;
    if (off > 50) {
        value = std::min(value + 100, m_maximum);
        m_accumulated += 100 * m_anglePerUnit;
    }
    return value;
}

WheelTickResult CWheelTurn::Tick(bool pictureItems, int cx, int cy) {
    WheelTickResult result;
    if (m_drag == kWheelTapPending) {
        result.tapped = true;
        m_drag = kWheelIdle;
        return result;
    }
    if (m_drag != kWheelRingDragging && m_drag != kWheelReleasePending) return result;
    const bool released = m_drag == kWheelReleasePending;
    if (released) m_drag = kWheelIdle;

    const double a0 = m_angle;
    m_angle = AngleFromPoint(m_lastX, m_lastY, cx, cy);
    const bool snapPending = pictureItems && released && m_value % 100 != 0;
    if (m_angle == a0 && !snapPending) return result;

    const int e = ValueFromAngle(a0);
    int value = StepToward(m_value, e, m_step, m_minimum, m_maximum);
    if (pictureItems && released) value = SettleOnItem(value);
    if (value != m_value) {
        m_value = value;
        result.valueChanged = true;
    }
    result.changed = true;
    return result;
}
