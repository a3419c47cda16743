// Geometry the image-built controls share: design rectangles at the layout scale,
// touch areas widened by margins, and where a drawing starts.
#pragma once

#include <windows.h>

class CWindowlessControlFUI;

// The message a control posts to its host when its look changed, unless the host
// gives it another (WM_APP+2535).
constexpr UINT kDefaultControlNotifyMessage = WM_APP + 2535;

// Each side of a design-unit rectangle at the control's layout scale, halves up.
RECT ScaleDesignRect(const CWindowlessControlFUI& control, const RECT& design);
// The rectangle widened on each side by that side's margin.
RECT WidenByMargins(const RECT& rect, const RECT& margins);
// The given drawing origin, or the rectangle's top-left corner when there is none.
POINT DrawOrigin(const POINT* origin, const RECT& rect);
