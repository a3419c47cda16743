/*
 * Turns a scale, a form and an item kind into the pixel positions of the dial, and a fill angle
 * into arcs and a dot's opacity. The functions keep no state apart from a sine and cosine table
 * built on first use. Each edge, centre and radius is rounded once from design units, so rounding
 * does not build up.
 */
#include "wheel/WheelGeometry.h"

#include <cmath>

#include "classlib/Rounding.h"

namespace {

// Kind 7 counts as a digit kind, yet it shares the flatter rectangle of kinds 8 and 9, so the
// first test has to exclude it.
RECT ItemRectDesign(int kind) {
    if (IsWheelDigitKind(kind) && kind != 7) return {143, 197, 358, 303};
    if (kind == 7 || kind == 8 || kind == 9) return {132, 225, 370, 278};
    if (kind >= 10 && kind <= 12) return {175, 175, 325, 325};
    return {141, 197, 360, 303};
}

// The caption angles around the dial, 46.03, 75.34, 104.66 and 133.97 degrees.
const double kCaptionAngles[4] = {0.803375040988889, 1.3149310360222224, 1.8266615639777777, 2.3382175590111114};

struct CaptionTrig {
    double sine[4];
    double cosine[4];
    CaptionTrig() {
        for (int i = 0; i < 4; ++i) {
            sine[i] = std::sin(kCaptionAngles[i]);
            cosine[i] = std::cos(kCaptionAngles[i]);
        }
    }
};

}  // namespace

RECT ScaleWheelRect(const RECT& design, int form, double s) {
    RECT r = design;
    if (form == kWheelDialForm) OffsetRect(&r, 39, 9);
    return {RoundHalfUp(r.left * s), RoundHalfUp(r.top * s), RoundHalfUp(r.right * s), RoundHalfUp(r.bottom * s)};
}

WheelLayout ComputeWheelLayout(int form, int kind, double s, double sy, int width, int height) {
    WheelLayout l = {};
    if (form == kWheelDialForm) l.drawCentre = {RoundHalfUp(290 * s), RoundHalfUp(260 * s)};
    else l.drawCentre = {width / 2, height / 2};
    // Radii take both scales while the centre takes only s: with s = 1 and sy = 0.5 the knob
    // radius is 97 (96.5 rounded up).
    l.knobRadius = RoundHalfUp(193 * sy * s);
    l.dotDiameter = RoundHalfUp(70 * sy * s);
    l.hubRadius = RoundHalfUp(133 * sy * s);
    l.outerRadius = RoundHalfUp(250 * sy * s);
    l.itemRect = ScaleWheelRect(ItemRectDesign(kind), form, s);
    return l;
}

// A fill of 200 gives 105 and 30 degrees in full, then 65 of the third span, starting at 45. A
// fill of 0 still gives one segment with no sweep.
std::vector<WheelArcSegment> RingArcSegments(float fill) {
    static const float kSpans[6] = {105, 30, 90, 30, 75, 45};
    std::vector<WheelArcSegment> segments;
    float start = -90;
    for (int pen = 0; pen < 6; ++pen) {
        if (kSpans[pen] < fill) {
            segments.push_back({start, kSpans[pen], pen});
            start += kSpans[pen];
            fill -= kSpans[pen];
        } else {
            segments.push_back({start, fill, pen});
            break;
        }
    }
    return segments;
}

BYTE PieStartDotAlpha(float fill) {
    if (fill <= 340) return 255;
    if (fill >= 360) return 0;
    // Below 20 remaining degrees the product stays under 240 and fits a byte; 350 gives 120.
    return static_cast<BYTE>(static_cast<int>((360 - fill) * 12));
}

void CaptionTransform(int index, float f, float m, float px, float py, float out[6]) {
    static const CaptionTrig trig;  // once per process
    // The mask keeps the index within the four table entries.
    const double c = trig.cosine[index & 3], s = trig.sine[index & 3];
    out[0] = static_cast<float>(f * c);
    out[1] = static_cast<float>(f * s);
    out[2] = static_cast<float>(-s);
    out[3] = static_cast<float>(c);
    out[4] = static_cast<float>(px + (1 - f) * m * c - px * c + py * s);
    out[5] = static_cast<float>(py + (1 - f) * m * s - px * s - py * c);
}
