/*
 * Stateless rectangle arithmetic shared by layout, hit testing and drawing, so the controls agree
 * on rounding and origin.
 */
#include "controls/ControlGeometry.h"

#include "windowless/WindowlessControlFUI.h"

RECT ScaleDesignRect(const CWindowlessControlFUI& control, const RECT& design) {
    return RECT{control.Scaled(design.left), control.Scaled(design.top), control.Scaled(design.right),
                control.Scaled(design.bottom)};
}

// Left and top subtract, so left 10 with margin 3 becomes 7.
RECT WidenByMargins(const RECT& rect, const RECT& margins) {
    return RECT{rect.left - margins.left, rect.top - margins.top, rect.right + margins.right,
                rect.bottom + margins.bottom};
}

POINT DrawOrigin(const POINT* origin, const RECT& rect) {
    return origin ? *origin : POINT{rect.left, rect.top};
}
