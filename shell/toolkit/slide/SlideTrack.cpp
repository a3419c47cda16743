#include "slide/SlideTrack.h"

#include <algorithm>
#include <cmath>

#include "classlib/Rounding.h"
#include "wheel/WheelTurn.h"

using namespace SlideMath;

namespace {

// Whether part / whole is more than a half, told in integers.
bool MoreThanHalf(long long part, long long whole) { return whole > 0 ? 2 * part > whole : 2 * part < whole; }

}  // namespace

namespace SlideMath {

int Quadrant(double a) {
    if (a > 0 && a < kHalfPi) return 4;
    if (a > kHalfPi && a < kPi) return 3;
    if (a > -kPi && a < -kHalfPi) return 2;
    if (a > -kHalfPi && a < 0) return 1;
    return 0;
}

// The arc's middle is pi (kArcStart + kArcSpan / 2 by the constants), and a value past
// it wraps to the negative side. Both are told from the value, not from the sum, which
// equals pi as a double and is a hair above it in the x87 unit's registers.
double AngleFromValue(int value, int minimum, int maximum) {
    const long long span = static_cast<long long>(maximum) - minimum;
    const long long part = static_cast<long long>(value) - minimum;
    if (span == 0) return kArcStart;
    if (2 * part == span) return kPi;
    const double a = StoredDouble(kArcStart + kArcSpan * part / span);
    return MoreThanHalf(part, span) ? StoredDouble(a - kTwoPi) : a;
}

int ValueFromAngle(double angle, int minimum, int maximum) {
    if (angle < 0) angle += kTwoPi;
    return minimum + RoundHalfUp((angle - kArcStart) / kArcSpan * (maximum - minimum));
}

// Green at the minimum, yellow in the middle, orange at the maximum, in integers: over
// the first half kStart + 2 f (kMiddle - kStart), over the second kMiddle + (2 f - 1)
// (kEnd - kMiddle), with f = part / whole, each rounded half up.
COLORREF KnobColour(int value, int minimum, int maximum) {
    static const int kStart[3] = {125, 204, 24}, kMiddle[3] = {240, 255, 0}, kEnd[3] = {255, 97, 0};
    const long long span = static_cast<long long>(maximum) - minimum;
    const long long part = span ? static_cast<long long>(value) - minimum : 0;
    const long long whole = span ? span : 1;
    const bool firstHalf = !MoreThanHalf(part, whole);
    int c[3];
    for (int i = 0; i < 3; ++i) {
        const long long v = firstHalf ? kStart[i] * whole + 2 * part * (kMiddle[i] - kStart[i])
                                      : kMiddle[i] * whole + (2 * part - whole) * (kEnd[i] - kMiddle[i]);
        c[i] = std::min(255, std::max(0, RoundHalfUpRatio(v, whole)));
    }
    return RGB(c[0], c[1], c[2]);
}

}  // namespace SlideMath

void CSlideTrack::SetValue(int value) {
    m_nValue = std::min(std::max(value, m_nMinimum), m_nMaximum);
    m_dAngle = AngleFromValue(m_nValue, m_nMinimum, m_nMaximum);
    m_colour = KnobColour(m_nValue, m_nMinimum, m_nMaximum);
}

void CSlideTrack::ResetRange() {
    m_nMinimum = 0;
    m_nMaximum = 90;
    m_nStep = 1;
    SetValue(m_nValue);
}

SlideCaptureAction CSlideTrack::Touch(int x, int y, bool release) {
    SlideCaptureAction action = kSlideKeepCapture;
    if (release) {
        if (m_nDrag == kSlideDragging) {
            m_nDrag = kSlideReleased;
            action = kSlideReleaseCapture;
        }
    } else if (m_nDrag == kSlideIdle) {
        m_nDrag = kSlideDragging;
        action = kSlideTakeCapture;
    }
    m_nLastX = x;
    m_nLastY = y;
    return action;
}

double CSlideTrack::AngleFromPoint(int x, int y, int cx, int cy) {
    // Stored as a double, so that the same point gives an angle equal to the one kept.
    const double r = y == cy ? kPi : StoredDouble(std::atan2(static_cast<double>(y - cy), static_cast<double>(x - cx)));
    if (r > -kArcStart && r < kArcStart) {
        m_bPinned = true;
        switch (Quadrant(m_dAngle)) {
        case 1:
        case 2: return -kArcStart;
        case 3:
        case 4: return kArcStart;
        default: return m_dAngle;
        }
    }
    if (!m_bPinned) return r;
    if (Quadrant(r) == Quadrant(m_dAngle)) {
        m_bPinned = false;
        return r;
    }
    return m_dAngle;
}

SlideTickResult CSlideTrack::Tick(int cx, int cy, int controlTop, int levelTop, int levelBottom) {
    SlideTickResult result;
    if (m_nDrag != kSlideDragging && m_nDrag != kSlideReleased) return result;
    int value = m_nValue;
    if (m_bArcForm) {
        const double angle = AngleFromPoint(m_nLastX, m_nLastY, cx, cy);
        if (angle != m_dAngle) {
            m_dAngle = angle;
            const int e = ValueFromAngle(angle, m_nMinimum, m_nMaximum);
            value = WheelMath::StepToward(m_nValue, e, m_nStep, m_nMinimum, m_nMaximum);
            result.changed = true;
        }
    } else {
        const int y = m_nLastY - controlTop;
        if (y < levelTop) value = m_nMaximum;
        else if (y > levelBottom) value = m_nMinimum;
        else if (levelBottom > levelTop)
            value = m_nMinimum + RoundHalfUpRatio(static_cast<long long>(m_nMaximum - m_nMinimum) * (levelBottom - y),
                                                  levelBottom - levelTop);
    }
    if (value != m_nValue) {
        m_nValue = value;
        result.valueChanged = result.changed = true;
    }
    // The colour follows the value the tick settled on.
    if (result.changed) m_colour = KnobColour(m_nValue, m_nMinimum, m_nMaximum);
    if (m_nDrag == kSlideReleased) m_nDrag = kSlideIdle;
    return result;
}
