/*
 * Turns the layer's size and the UI scale into pixel rectangles, and converts between wheel speeds
 * and slider positions. The panel is centred first, the wheel starts at its corner, and the slider
 * and tabs are offset from the wheel.
 */
#include "wheelsetting/WheelSettingLayout.h"

#include "bottompage/PageStrip.h"
#include "classlib/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounded to nearest: the negative offsets of the slider and the tab margins too, so
// a margin stays as wide on both sides.
RECT ScaledRect(const RECT& design, double scale, POINT offset) {
    RECT r = ScaleDesignRect(design.left, design.top, design.right, design.bottom, scale);
    OffsetRect(&r, offset.x, offset.y);
    return r;
}

const RECT kTabDesign[4] = {
    {409, 14, 545, 150}, {455, 124, 591, 260}, {455, 260, 591, 396}, {409, 370, 545, 506}};
const RECT kTabMarginDesign[4] = {{-45, 45, 45, -45}, {-60, 0, 60, 0}, {-60, 0, 60, 0}, {-45, -45, 45, 45}};

}  // namespace

WheelSettingLayout LayoutWheelSetting(int layerWidth, int layerHeight, double scale) {
    WheelSettingLayout layout;
    // At 1024 x 768 and scale 1.28 the top is (768 - 668.16) / 2 = 49.92, rounded to 50. The
    // wheel's 591 units reach past the 550 used for centring.
    layout.panel = {RoundHalfUp((layerWidth - 550 * scale) / 2), RoundHalfUp((layerHeight - 522 * scale) / 2)};
    layout.wheel = ScaledRect({0, 0, 591, 522}, scale, layout.panel);
    const POINT wheelOrigin = {layout.wheel.left, layout.wheel.top};
    layout.slider = ScaledRect({-31, 33, 137, 496}, scale, wheelOrigin);
    for (int i = 0; i < 4; ++i) {
        layout.tabs[i] = ScaledRect(kTabDesign[i], scale, wheelOrigin);
        layout.tabMargins[i] = ScaledRect(kTabMarginDesign[i], scale, {0, 0});
    }
    return layout;
}

int SliderValueForSpeed(double speed) { return 100 - static_cast<int>(std::lround(StoredDouble(speed * 10))); }

double SpeedForSliderValue(int sliderValue) { return (100 - sliderValue) / 10.0; }

int ClampWheelValue(int value, int minimum, int maximum) {
    // The minimum is applied last, so 7 in the empty range 10..5 becomes 5 and then 10.
    return std::max(minimum, std::min(value, maximum));
}
