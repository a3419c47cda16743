// Edge snapping of a window that is being moved: an edge that comes within 15
// pixels inside a work-area edge is pulled onto it.
#pragma once

#include <windows.h>

// The top-left for a window of size at pos inside work. Only windows narrower and
// lower than the work area minus 30 snap; an edge outside the work area stays.
POINT SnapToWorkArea(POINT pos, SIZE size, const RECT& work);

// The window rectangle a WM_WINDOWPOSCHANGING move gives a top-level window that now
// has current (SWP_NOMOVE and SWP_NOSIZE keep the current position and size).
RECT RectAfterPosChange(const RECT& current, const WINDOWPOS& pos);
