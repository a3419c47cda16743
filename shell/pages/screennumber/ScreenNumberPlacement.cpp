#include "screennumber/ScreenNumberPlacement.h"

namespace {

// A position given in tenths of a pixel, truncated toward zero to whole pixels.
LONG FromTenths(long long tenths) { return static_cast<LONG>(tenths / 10); }

}  // namespace

// In integers, so that no corner depends on the processor's floating point: 70 % of
// 1920 is 1344 exactly, where the x87 unit's 0.7 x 1920 was a hair below and truncated
// to 1343. Each corner is the screen's corner plus its share, truncated toward zero.
ScreenNumberPlacement PlaceScreenNumber(const RECT& screen) {
    const long long width = static_cast<long long>(screen.right) - screen.left;
    const long long height = static_cast<long long>(screen.bottom) - screen.top;
    const long long side = height / 2;
    const long long left = 10LL * screen.left + 7 * width;
    const long long top = 10LL * screen.top + 2 * height;
    ScreenNumberPlacement placement;
    placement.window = {FromTenths(left), FromTenths(top), FromTenths(left + 10 * side), FromTenths(top + 10 * side)};
    placement.fontSize = static_cast<float>(2 * height) / 5.0f;
    return placement;
}
