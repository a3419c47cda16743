/*
 * Intersects the page with the clip in screen coordinates and turns the overlap into a window and
 * a source part.
 */
#include "pseudochild/PseudoChildPlacement.h"

PseudoChildPlacement PlaceInClip(const RECT& clip, const RECT& logical) {
    RECT onScreen = logical;
    OffsetRect(&onScreen, clip.left, clip.top);
    RECT visible = {};
    if (!IntersectRect(&visible, &onScreen, &clip)) return {{0, 0, 0, 0}, {0, 0}, {1, 1}};
    if (EqualRect(&visible, &onScreen)) return {onScreen, {0, 0}, {-1, -1}};
    const LONG width = visible.right - visible.left, height = visible.bottom - visible.top;
    // With clip.left 100 and logical.left -50, the source starts at 100 - 100 + 50 = 50.
    return {visible,
            {visible.left - clip.left - logical.left, visible.top - clip.top - logical.top},
            {width ? width : 1, height ? height : 1}};
}
