#include "calibration/CalibrationLayout.h"

namespace {

int Scaled(int designUnits, double scale) { return static_cast<int>(designUnits * scale + 0.5); }

RECT ScaledRect(const RECT& design, double scale, POINT offset = {0, 0}) {
    return {offset.x + Scaled(design.left, scale), offset.y + Scaled(design.top, scale),
            offset.x + Scaled(design.right, scale), offset.y + Scaled(design.bottom, scale)};
}

constexpr RECT kWheel = {262, 50, 764, 552};
// Relative to the wheel's top-left corner: the number sits in the middle of the ring.
constexpr RECT kNumber = {143, 197, 358, 303};
constexpr RECT kBoxes[3] = {{143, 197, 219, 303}, {212, 197, 288, 303}, {281, 197, 357, 303}};
// Relative to the number control.
constexpr RECT kDigits[3] = {{11, 13, 63, 87}, {80, 13, 132, 87}, {149, 13, 201, 87}};

}  // namespace

CalibrationLayout LayoutCalibrationView(double scale) {
    CalibrationLayout layout = {};
    layout.wheel = ScaledRect(kWheel, scale);
    const POINT wheelCorner = {layout.wheel.left, layout.wheel.top};
    layout.number = ScaledRect(kNumber, scale, wheelCorner);
    for (int i = 0; i < 3; ++i) {
        layout.digits[i] = ScaledRect(kDigits[i], scale);
        layout.boxes[i] = ScaledRect(kBoxes[i], scale, wheelCorner);
    }
    return layout;
}
