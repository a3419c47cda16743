/*
 * Places the ring wheel on the page from fixed design rectangles, then hangs the number and its
 * background cells on the wheel's scaled corner; the digits stay relative to the number control.
 */
#include "calibration/CalibrationLayout.h"

#include "bottompage/PageStrip.h"

namespace {

constexpr RECT kWheel = {262, 50, 764, 552};
// Relative to the wheel's top-left corner: the number sits in the middle of the ring.
constexpr RECT kNumber = {143, 197, 358, 303};
// Neighbouring cells overlap by 7 units (212 to 219, 281 to 288).
constexpr RECT kBoxes[3] = {{143, 197, 219, 303}, {212, 197, 288, 303}, {281, 197, 357, 303}};
// Relative to the number control.
constexpr RECT kDigits[3] = {{11, 13, 63, 87}, {80, 13, 132, 87}, {149, 13, 201, 87}};

RECT Scaled(const RECT& design, double scale) {
    return ScaleDesignRect(design.left, design.top, design.right, design.bottom, scale);
}

// The corner is already in pixels, so it is added after scaling: at 0.8, 143 becomes 114, plus 210
// gives 324.
RECT ScaledFrom(POINT corner, const RECT& design, double scale) {
    RECT r = Scaled(design, scale);
    OffsetRect(&r, corner.x, corner.y);
    return r;
}

}  // namespace

CalibrationLayout LayoutCalibrationView(double scale) {
    CalibrationLayout layout = {};
    layout.wheel = Scaled(kWheel, scale);
    const POINT wheelCorner = {layout.wheel.left, layout.wheel.top};
    layout.number = ScaledFrom(wheelCorner, kNumber, scale);
    for (int i = 0; i < 3; ++i) {
        layout.digits[i] = Scaled(kDigits[i], scale);
        layout.boxes[i] = ScaledFrom(wheelCorner, kBoxes[i], scale);
    }
    return layout;
}
