/*
 * Computes fade alphas and snapped window corners from plain numbers, without touching a window.
 */
#include "framework/wizetdlg/WizetDlgRules.h"

namespace wizet {

BYTE FadeAlpha(BYTE target, int step, bool fadeIn) {
    // Truncates: target 255 at step 5 gives 106, so a fade-out shows 149.
    const int value = target * step / kFadeSteps;
    return static_cast<BYTE>(fadeIn ? value : target - value);
}

POINT SnapToWorkAreaEdges(POINT pos, int width, int height, const RECT& work) {
    if (work.left < pos.x && pos.x < work.left + kSnapDistance) pos.x = work.left;
    // Sees the x already moved above, so for a window nearly as wide as the work area the right
    // edge wins.
    if (work.right - kSnapDistance < pos.x + width && pos.x + width < work.right) pos.x = work.right - width;
    if (work.top < pos.y && pos.y < work.top + kSnapDistance) pos.y = work.top;
    if (work.bottom - kSnapDistance < pos.y + height && pos.y + height < work.bottom) pos.y = work.bottom - height;
    return pos;
}

}  // namespace wizet
