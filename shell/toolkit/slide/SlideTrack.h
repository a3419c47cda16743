// CSlideTrack: what dragging does to the slide control's value, with no window and no
// timer. In the arc form the angle of the touch point around the centre selects the
// value along an arc on the left of the centre (from 2.426 rad through pi to -2.426 rad);
// the knob sticks to the arc's end while the point is off the arc and follows again
// once it comes back on the same side. In the linear form the touch's height on a
// vertical level bar selects it.
#pragma once

#include <windows.h>

namespace SlideMath {
constexpr double kArcStart = 2.426;
constexpr double kArcSpan = 1.4311852;  // 2 pi - 2 x 2.426, with pi = 3.1415926
constexpr double kPi = 3.1415926;
constexpr double kHalfPi = 1.5707963;
constexpr double kTwoPi = 6.2831852;

// 4 for (0, pi/2), 3 for (pi/2, pi), 2 for (-pi, -pi/2), 1 for (-pi/2, 0), 0 on a boundary.
int Quadrant(double angle);
double AngleFromValue(int value, int minimum, int maximum);
int ValueFromAngle(double angle, int minimum, int maximum);
// Green through yellow to orange as the value grows.
COLORREF KnobColour(int value, int minimum, int maximum);
}  // namespace SlideMath

enum SlideDragState { kSlideIdle = 0, kSlideDragging = 1, kSlideReleased = 2 };
enum SlideCaptureAction { kSlideKeepCapture, kSlideTakeCapture, kSlideReleaseCapture };

struct SlideTickResult {
    bool changed = false;       // the knob or the value moved
    bool valueChanged = false;
};

class CSlideTrack {
public:
    // Clamps into the range and puts the knob where the value stands.
    void SetValue(int value);
    // 0 to 90 in steps of 1.
    void ResetRange();
    // A touch the control takes (the caller applies the capture rule).
    SlideCaptureAction Touch(int x, int y, bool release);
    // One tick; (cx, cy) the touch centre of the arc; top and the level range (control-
    // relative y) for the linear form.
    SlideTickResult Tick(int cx, int cy, int controlTop, int levelTop, int levelBottom);
    // The angle of the touch point, pinned to the arc's end while the point is off it.
    double AngleFromPoint(int x, int y, int cx, int cy);

    int m_nMinimum = 0;
    int m_nMaximum = 100;
    int m_nStep = 1;
    BOOL m_bArcForm = TRUE;

    int Value() const { return m_nValue; }
    double Angle() const { return m_dAngle; }
    COLORREF Colour() const { return m_colour; }
    int DragState() const { return m_nDrag; }
    bool IsPinned() const { return m_bPinned; }

private:
    int m_nValue = 0;
    double m_dAngle = SlideMath::kArcStart;
    bool m_bPinned = false;
    COLORREF m_colour = RGB(125, 204, 24);
    int m_nDrag = kSlideIdle;
    int m_nLastX = -1;
    int m_nLastY = -1;
};
