/*
 * Computes positions for a window being moved, as plain arithmetic on the values passed in,
 * without touching a window.
 */
#include "layereddlg/WorkAreaSnap.h"

namespace {

const LONG kSnapDistance = 15;

// One axis: the low edge first, then the high edge.
LONG SnapAxis(LONG pos, LONG length, LONG low, LONG high) {
    // Both tests are strict: with low 0, position 14 becomes 0 while 15 stays. With high 1000 and
    // length 64, position 928 ends at 992 and becomes 936.
    if (low < pos && pos < low + kSnapDistance) pos = low;
    const LONG end = pos + length;
    if (high - kSnapDistance < end && end < high) pos = high - length;
    return pos;
}

}  // namespace

POINT SnapToWorkArea(POINT pos, SIZE size, const RECT& work) {
    const LONG workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    // Being too large in one dimension stops both axes. The margin also means one axis cannot snap
    // to both edges.
    if (size.cx >= workWidth - 2 * kSnapDistance || size.cy >= workHeight - 2 * kSnapDistance) return pos;
    pos.x = SnapAxis(pos.x, size.cx, work.left, work.right);
    pos.y = SnapAxis(pos.y, size.cy, work.top, work.bottom);
    return pos;
}

RECT RectAfterPosChange(const RECT& current, const WINDOWPOS& pos) {
    const bool move = !(pos.flags & SWP_NOMOVE);
    const bool size = !(pos.flags & SWP_NOSIZE);
    const LONG left = move ? pos.x : current.left;
    const LONG top = move ? pos.y : current.top;
    const LONG width = size ? pos.cx : current.right - current.left;
    const LONG height = size ? pos.cy : current.bottom - current.top;
    return {left, top, left + width, top + height};
}
