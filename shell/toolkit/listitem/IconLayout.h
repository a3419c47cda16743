// The tile rectangles of the icon control at its scales, and the small decisions of
// its drawing that need no window: the caption colour and the tag badge.
#pragma once

#include <windows.h>

struct IconRects {
    RECT background, icon, stateIcon, caption, mark, tag;
};

struct IconLayout {
    IconRects normal = {};
    IconRects large = {};
    POINT frameInset = {0, 0};
};

// x design units times sx, y times sy (each already multiplied by the layout scale).
// The compact layout replaces the normal icon, state-icon and caption rectangles and
// keeps the rest of `previous`.
IconLayout ComputeIconLayout(double sx, double sy, bool compact, const IconLayout& previous);
// Black on a light background (lightness above 40 of 100), white on a dark one.
COLORREF IconCaptionColour(COLORREF background);
// The badge of an item's tag (1 to 4), 0 for none.
int IconTagImage(int tag);
