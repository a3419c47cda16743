#include <gtest/gtest.h>

#include <array>

#include "screennumber/ScreenNumberPlacement.h"

namespace {

std::array<LONG, 4> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(ScreenNumberPlacement, SquareSeventyPercentAcrossTwentyDown) {
    const struct {
        RECT screen;
        RECT window;
        float fontSize;
    } cases[] = {
        // 70 % of 1920 and of 800 are whole pixels, and stay whole in every build.
        {{0, 0, 1920, 1080}, {1344, 216, 1884, 756}, 432.0f},
        {{1024, 0, 1824, 480}, {1584, 96, 1824, 336}, 192.0f},
        // Left of the primary: the corners are truncated toward zero, not floored.
        {{-1001, 0, 0, 601}, {-300, 120, 0, 420}, 240.4f},
        {{-1001, -601, 0, 0}, {-300, -480, 0, -180}, 240.4f},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f},
    };
    for (const auto& c : cases) {
        const ScreenNumberPlacement p = PlaceScreenNumber(c.screen);
        EXPECT_EQ(Corners(c.window), Corners(p.window)) << c.screen.left << "," << c.screen.top;
        EXPECT_FLOAT_EQ(c.fontSize, p.fontSize);
    }
}

}  // namespace
