/*
 * Turns fixed design coordinates into pixel rectangles, and maps a background to a caption colour
 * and a tag to an image id. The functions keep nothing between calls, so the caller passes its
 * last layout back in.
 */
#include "listitem/IconLayout.h"

#include "classlib/Rounding.h"
#include "sysutil/Luminance.h"

namespace {

RECT Scale(int l, int t, int r, int b, double sx, double sy) {
    // Edges are rounded separately, so a width can be slightly off: at scale 1.25, 27..225 becomes
    // 34..281, 247 wide rather than 247.5.
    return {RoundHalfUp(l * sx), RoundHalfUp(t * sy), RoundHalfUp(r * sx), RoundHalfUp(b * sy)};
}

}  // namespace

IconLayout ComputeIconLayout(double sx, double sy, bool compact, const IconLayout& previous) {
    IconLayout l = previous;
    // With a default `previous`, the background, mark and tag stay empty, so a full layout has to
    // come first.
    if (compact) {
        l.normal.icon = Scale(35, 33, 115, 113, sx, sy);
        l.normal.stateIcon = Scale(163, 11, 223, 71, sx, sy);
        l.normal.caption = Scale(11, 95, 140, 132, sx, sy);
        return l;
    }
    l.normal = {Scale(27, 9, 225, 207, sx, sy),   Scale(42, 25, 152, 135, sx, sy), Scale(163, 11, 223, 71, sx, sy),
                Scale(59, 132, 217, 206, sx, sy), Scale(5, 26, 21, 188, sx, sy),   Scale(0, 0, 81, 82, sx, sy)};
    l.large = {Scale(67, 44, 325, 302, sx, sy),  Scale(89, 66, 231, 208, sx, sy), Scale(244, 47, 322, 125, sx, sy),
               Scale(85, 201, 312, 299, sx, sy), Scale(38, 65, 59, 279, sx, sy),  Scale(33, 33, 139, 140, sx, sy)};
    l.frameInset = {RoundHalfUp(14 * sx), RoundHalfUp(14 * sy)};
    return l;
}

COLORREF IconCaptionColour(COLORREF background) {
    return GetRelativeLuminance(background) > 40 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

int IconTagImage(int tag) {
    switch (tag) {
    case 1: return 20016;
    case 2: return 20015;
    case 3: return 20018;
    case 4: return 20017;
    default: return 0;
    }
}
