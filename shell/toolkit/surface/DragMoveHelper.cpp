/*
 * Moves a window under a touch while keeping it inside a rectangle. BeginDrag stores the offset of
 * the touch from the window's top-left, and each DragTo rebuilds the window's position from that
 * offset, clamps it and moves the window. Attach must come first, since both do nothing without a
 * live target.
 */
#include "surface/DragMoveHelper.h"

void CDragMoveHelper::Attach(const RECT* bounds, CWnd* target) {
    m_pTarget = target;
    if (bounds) m_rcBounds = *bounds;
    else SetRectEmpty(&m_rcBounds);
}

void CDragMoveHelper::BeginDrag(int x, int y) {
    if (!HasTarget()) return;
    RECT target = {};
    if (m_pParent && m_pParent->IsWindow()) {
        m_pTarget->GetWindowRect(&target);
        // The touch comes in the parent's client coordinates, so the target's screen rectangle is
        // converted to match before the offset is taken.
        MapWindowPoints(nullptr, m_pParent->m_hWnd, reinterpret_cast<POINT*>(&target), 2);
        m_pParent->GetWindowRect(&m_rcBounds);
    } else {
        if (IsRectEmpty(&m_rcBounds)) return;
        m_pTarget->GetWindowRect(&target);
        OffsetRect(&target, -m_rcBounds.left, -m_rcBounds.top);
    }
    m_ptGrab.x = x - target.left;
    m_ptGrab.y = y - target.top;
}

namespace {

// Shifts [low, high) into [min, max); the high edge wins when it is too long.
void ClampSpan(LONG& low, LONG& high, LONG min, LONG max) {
    // The low edge is corrected first so that the high edge has the last word: a span of 90 to 690
    // in 100 to 500 becomes 100 to 700, then -100 to 500.
    if (low < min) {
        high += min - low;
        low = min;
    }
    if (high > max) {
        low -= high - max;
        high = max;
    }
}

}  // namespace

void CDragMoveHelper::DragTo(POINT* out, int x, int y) {
    // Empty bounds: no drag has started with a parent, and none can without one.
    if (!HasTarget() || IsRectEmpty(&m_rcBounds)) return;
    RECT window = {};
    // The size is read afresh at each move, so the window keeps whatever size it has now.
    m_pTarget->GetWindowRect(&window);
    const LONG width = window.right - window.left, height = window.bottom - window.top;
    RECT moved = {m_rcBounds.left - m_ptGrab.x + x, m_rcBounds.top - m_ptGrab.y + y, 0, 0};
    moved.right = moved.left + width;
    moved.bottom = moved.top + height;
    ClampSpan(moved.left, moved.right, m_rcBounds.left, m_rcBounds.right);
    ClampSpan(moved.top, moved.bottom, m_rcBounds.top, m_rcBounds.bottom);
    m_pTarget->MoveWindow(moved.left, moved.top, width, height, TRUE);
    if (out) {
        out->x = moved.left - m_rcBounds.left;
        out->y = moved.top - m_rcBounds.top;
    }
}
