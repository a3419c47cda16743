// The arithmetic of the skinned dialog, apart from any window: fade alphas and edge
// snapping.
#pragma once

#include <windows.h>

namespace wizet {

// A fade runs this many timer ticks.
constexpr int kFadeSteps = 12;

// The alpha presented at a fade tick of step 1..11: a fade-in rises to the target,
// a fade-out falls from it. (At step 12 a fade-in shows the target and a fade-out
// presents nothing more.)
BYTE FadeAlpha(BYTE target, int step, bool fadeIn);

// Distance from a work-area edge within which a moved window is pulled onto it.
constexpr int kSnapDistance = 15;

// The top-left corner for a window of size (width, height) being moved to (x, y):
// an edge strictly inside the work area and less than 15 pixels from its edge lands
// on it; the left edge is tested before the right, the top before the bottom.
POINT SnapToWorkAreaEdges(POINT pos, int width, int height, const RECT& work);

}  // namespace wizet
