/*
 * Turns an item kind, a wheel form and a scale into the rects of the digit display, and picks the
 * picture numbers for it. Design rects are adjusted in unscaled units first and then scaled, digit
 * rects by Scale alone and wheel-relative ones by ScaleWheelRect. The functions keep no state, so
 * the same arguments give the same layout.
 */
#include "wheeldigits/WheelDigitLayout.h"

#include "classlib/Rounding.h"
#include "wheel/WheelGeometry.h"

namespace {

// Rounds the edges, not the sizes, so neighbours that share an edge still meet. At s = 1.1 the
// clock digits 0..36 and 36..72 become 0..40 and 40..79: one pixel apart in width, but without a
// gap.
RECT Scale(const RECT& r, double s) {
    return {RoundHalfUp(r.left * s), RoundHalfUp(r.top * s), RoundHalfUp(r.right * s), RoundHalfUp(r.bottom * s)};
}

bool IsClock(int kind) { return kind == 7; }

}  // namespace

int WheelDigitCount(int kind) {
    switch (kind) {
    case 1:
    case 2:
    case 3: return kind;
    case 4: return 2;
    case 5:
    case 6:
    case 13:
    case 14: return 3;
    case 7: return 6;
    default: return 0;
    }
}

WheelDigitLayout ComputeWheelDigitLayout(int kind, int form, double s) {
    WheelDigitLayout l;
    l.count = WheelDigitCount(kind);
    // Wheel-relative rects move with the dial form before scaling; digit rects are
    // relative to the number flip and do not.
    auto place = [&](const RECT& design) { return ScaleWheelRect(design, form, s); };

    if (IsClock(kind)) {
        // These are the cells below minus the item rect's corner (132, 225), so digits and cells
        // coincide once the flip stands at the item rect. The gaps, such as 72..83, hold the
        // colons.
        static const RECT kDigits[6] = {{0, 0, 36, 53},     {36, 0, 72, 53},   {83, 0, 119, 53},
                                        {119, 0, 155, 53},  {166, 0, 202, 53}, {202, 0, 238, 53}};
        static const RECT kCells[6] = {{132, 225, 168, 278}, {168, 225, 204, 278}, {215, 225, 251, 278},
                                       {251, 225, 287, 278}, {298, 225, 334, 278}, {334, 225, 370, 278}};
        for (int i = 0; i < 6; ++i) {
            l.digitRects[i] = Scale(kDigits[i], s);
            l.cellRects[i] = place(kCells[i]);
        }
        l.colonRects[0] = place({204, 237, 215, 264});
        l.colonRects[1] = place({287, 237, 298, 264});
        l.itemRect = place({132, 225, 370, 278});
        return l;
    }
    if (l.count == 0) return l;

    static const RECT kA[3] = {{11, 13, 63, 87}, {80, 13, 132, 87}, {149, 13, 201, 87}};
    static const RECT kB[3] = {{143, 197, 219, 303}, {212, 197, 288, 303}, {281, 197, 357, 303}};
    RECT a[3], b[3];
    // The used cells stay centred; room is left for the separator.
    const int shift = l.count == 3 ? 0 : (l.count == 2 ? 38 : 76);
    // Unspread cells overlap by 7 units (76 wide, 69 apart). Moving the two sides 10 units apart
    // each way leaves 13 for the separator. Both a and b get the same offset, which keeps a digit
    // inside its cell.
    int spread[3] = {0, 0, 0};
    if (kind == 4) spread[0] = -10, spread[1] = 10;
    else if (kind == 6) spread[0] = -10, spread[1] = spread[2] = 10;
    else if (kind == 5 || kind == 13) spread[0] = spread[1] = -10, spread[2] = 10;
    for (int i = 0; i < 3; ++i) {
        a[i] = kA[i];
        b[i] = kB[i];
        OffsetRect(&a[i], shift + spread[i], 0);
        OffsetRect(&b[i], shift + spread[i], 0);
    }
    if (WheelKindHasSeparator(kind)) {
        // The cell left of the separator, already shifted and spread. For kind 5 it ends at 278,
        // so the separator spans 273..293.
        const RECT& cell = (kind == 4 || kind == 6) ? b[0] : b[1];
        l.separatorRect = place({cell.right - 5, cell.top + 68, cell.right + 15, cell.top + 88});
    }
    for (int i = 0; i < l.count; ++i) {
        l.digitRects[i] = Scale(a[i], s);
        l.cellRects[i] = place(b[i]);
    }
    // Taken from the design rects without shift or spread, and filled for all three places
    // whatever the count.
    for (int i = 0; i < 3; ++i) {
        l.placeholderDigitRects[i] = Scale(kA[i], s);
        l.placeholderCellRects[i] = place(kB[i]);
    }
    // The same for these kinds, so the flip's frame does not depend on the digit count. Even
    // spread digits fit its 215 units: those of kind 5 run from 1 to 211.
    l.itemRect = place({143, 197, 358, 303});
    return l;
}

int WheelDigitImageBase(int kind, BOOL alternateImages) {
    const bool number = kind != 7 && WheelDigitCount(kind) > 0;
    if (alternateImages) return number ? 10733 : 10722;
    if (number) return 10756;
    return kind == 7 ? 10744 : 10722;
}

int WheelCellImage(int kind, BOOL alternateImages) {
    if (kind == 7) return alternateImages ? 10732 : 10754;
    return alternateImages ? 10743 : 10766;
}

int WheelColonImage(BOOL alternateImages) { return alternateImages ? 10720 : 10755; }
