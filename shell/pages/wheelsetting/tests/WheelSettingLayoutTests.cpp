/*
 * Checks the layout at two scales against rectangles worked out by hand, then the speed conversion
 * and the clamping, including an empty range.
 */
#include <gtest/gtest.h>

#include "wheelsetting/WheelSettingLayout.h"

// Kept in the global namespace, where RECT lives, so that lookup from inside GoogleTest's
// templates finds it.
inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
inline void PrintTo(const RECT& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

TEST(WheelSettingLayout, PanelCentredAndControlsFromTheWheelCorner) {
    const WheelSettingLayout one = LayoutWheelSetting(1024, 600, 1.0);
    EXPECT_EQ(one.panel.x, 237);
    EXPECT_EQ(one.panel.y, 39);
    EXPECT_EQ(one.wheel, (RECT{237, 39, 828, 561}));
    // The wheel corner (237, 39) plus the design offsets: 237 - 31 = 206 and 39 + 33 = 72.
    EXPECT_EQ(one.slider, (RECT{206, 72, 374, 535}));
    EXPECT_EQ(one.tabs[0], (RECT{646, 53, 782, 189}));
    EXPECT_EQ(one.tabs[3], (RECT{646, 409, 782, 545}));
    EXPECT_EQ(one.tabMargins[0], (RECT{-45, 45, 45, -45}));

    // 768 / 600: every design value is scaled and rounded by adding a half.
    const WheelSettingLayout big = LayoutWheelSetting(1024, 768, 1.28);
    EXPECT_EQ(big.panel.x, 160);
    EXPECT_EQ(big.panel.y, 50);  // 49.92
    // 591 * 1.28 = 756.48 and 522 * 1.28 = 668.16, both rounded down.
    EXPECT_EQ(big.wheel, (RECT{160, 50, 160 + 756, 50 + 668}));
    // 60 * 1.28 = 76.8 becomes 77, and -76.8 becomes -77.
    EXPECT_EQ(big.tabMargins[1], (RECT{-77, 0, 77, 0}));  // both sides round to nearest
}

TEST(WheelSettingLayout, SpeedSliderAndClamping) {
    EXPECT_EQ(SliderValueForSpeed(4.5), 55);
    EXPECT_EQ(SliderValueForSpeed(10), 0);
    EXPECT_DOUBLE_EQ(SpeedForSliderValue(55), 4.5);
    EXPECT_DOUBLE_EQ(SpeedForSliderValue(20), 8.0);
    struct {
        int value, minimum, maximum, expected;
    } cases[] = {{50, 0, 100, 50}, {130, 0, 100, 100}, {-5, 0, 100, 0}, {7, 10, 5, 10}};
    for (const auto& c : cases) EXPECT_EQ(ClampWheelValue(c.value, c.minimum, c.maximum), c.expected);
}

}  // namespace
