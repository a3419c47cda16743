// Geometry of the wheel control that needs no window: the layout of the dial at a
// scale, the ring's coloured arc segments, the fading start dot of the dial's pie and
// the placement of the captions around the dial.
#pragma once

#include <windows.h>

#include <vector>

enum WheelForm { kWheelRingForm = 1, kWheelDialForm = 4 };

// Item kinds: what the inside of the dial shows.
inline bool IsWheelDigitKind(int kind) { return (kind >= 1 && kind <= 7) || kind == 13 || kind == 14; }
inline bool IsWheelPictureKind(int kind) { return kind >= 8 && kind <= 12; }
constexpr int kWheelFixedImageKind = 15;

struct WheelLayout {
    POINT drawCentre;  // relative to the control's top-left
    int knobRadius;    // the knob's path and the ring arc
    int dotDiameter;   // the ring arc's width and the pie's end dots
    int hubRadius;
    int outerRadius;
    RECT itemRect;     // control-relative
};

// s = layout scale, sy = image scale y; width and height of the control.
WheelLayout ComputeWheelLayout(int form, int kind, double s, double sy, int width, int height);
// A design-unit rectangle of the control at the layout scale, moved by (39, 9)
// design units first in the dial form.
RECT ScaleWheelRect(const RECT& design, int form, double s);

// One arc of the ring: start and sweep in degrees (clockwise from 3 o'clock), pen 0..5.
struct WheelArcSegment {
    float start;
    float sweep;
    int pen;
};
// The segments that fill F degrees from 12 o'clock.
std::vector<WheelArcSegment> RingArcSegments(float fillDegrees);
// The alpha of the green dot at the pie's start: it fades out over the last 20 degrees.
BYTE PieStartDotAlpha(float fillDegrees);

// GDI+ matrix elements (m11, m12, m21, m22, dx, dy) of caption i (0..3): squeezed
// horizontally by f about x = m, then turned clockwise about (px, py).
void CaptionTransform(int index, float f, float m, float px, float py, float out[6]);
