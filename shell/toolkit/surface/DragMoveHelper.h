// CDragMoveHelper: drags a window by touch so that the point grabbed at the start
// follows the touch, keeping the window inside a bounding rectangle. Touch points
// are relative to the bounds' top-left, or to the parent's client area when there
// is a parent (whose window rectangle then becomes the bounds at every drag start).
#pragma once

#include <windows.h>

#include "classlib/Window.h"

class CDragMoveHelper {
public:
    // Bounds in screen coordinates (empty when null) and the window to drag; the
    // parent is left as it is.
    void Attach(const RECT* bounds, CWnd* target);
    // Starts a drag with the touch at (x, y).
    void BeginDrag(int x, int y);
    // Moves the target so the grab point follows (x, y), clamped inside the bounds
    // (on a window larger than the bounds the right and bottom edges win). out, when
    // given, receives the new top-left relative to the bounds' top-left.
    void DragTo(POINT* out, int x, int y);

    const RECT& GetBounds() const { return m_rcBounds; }

    // Set directly by the owner.
    CWnd* m_pParent = nullptr;

private:
    bool HasTarget() const { return m_pTarget && m_pTarget->IsWindow(); }

    RECT m_rcBounds = {};
    CWnd* m_pTarget = nullptr;
    POINT m_ptGrab = {};
};
