/*
 * Holds the bar's design geometry as constants and turns it into pixel positions. No function
 * keeps state; the scale comes from the caller and rounding goes through ScaleBarValue. Shifts
 * between tab slots or discs are made in design units before scaling, while centring is done
 * afterwards on rounded sizes. Schemes, indicators and disc positions are brought into range, but
 * tab slots are not.
 */
#include "bars/BarGeometry.h"

#include <algorithm>

#include "classlib/Rounding.h"

namespace {

const BarScheme kSchemes[kBarSchemeCount] = {
    {0xF54BB1, 30022, {30062, 30052}},  // violet
    {0xB7BE00, 30016, {30061, 30051}},  // blue-green
    {0x2DA1FF, 30028, {30063, 30053}},  // yellow
    {0xFF8661, 30010, {30060, 30050}},  // blue
    {0x0072A4, 30034, {30064, 30054}},  // dark yellow
    {0x0A23BF, 30040, {30065, 30055}},  // red
};

// Design geometry.
const int kBarWidth = 1456;
const int kOneRowTop = 490, kOneRowHeight = 503;
const int kTwoRowsTop = 150, kTwoRowsBottom = 1074;
const int kTopRowTop = 61, kTopRowHeight = 503;
const int kFoldedWidth = 120, kFoldedHeight = 102;
const RECT kRows[2] = {{23, 170, 1433, 414}, {23, 510, 1433, 754}};
const RECT kFirstTab = {220, 13, 512, 94};
const int kTabStep = 295;
const int kTabSlots = 4;
const RECT kTvLabel = {60, 13, 217, 94};
const RECT kMonitorLabel = {60, 830, 217, 911};
const RECT kIndicatorBackground = {63, 38, 413, 94};
const RECT kIndicators[3] = {{72, 49, 172, 83}, {188, 49, 288, 83}, {304, 49, 404, 83}};
const int kShadowY[2] = {124, 464};
const int kBottomEdgeBelowShadow = 331;
const RECT kFirstDisc = {46, 15, 118, 87};
const int kDiscStep = 10;
const POINT kFocusRing = {3, 18};

}  // namespace

const BarScheme& GetBarScheme(int scheme) { return kSchemes[scheme >= 0 && scheme < kBarSchemeCount ? scheme : 0]; }

int ScaleBarValue(double value, double scale) { return RoundHalfUp(value * scale); }

RECT ScaleBarRect(const RECT& d, double s) {
    return {ScaleBarValue(d.left, s), ScaleBarValue(d.top, s), ScaleBarValue(d.right, s), ScaleBarValue(d.bottom, s)};
}

RECT ComputeBarRect(int mode, int layerWidth, double scale) {
    const int width = ScaleBarValue(kBarWidth, scale);
    const int left = (layerWidth - width) / 2;
    int top = 0, height = 0;
    switch (mode) {
    case 2:
        top = ScaleBarValue(kTwoRowsTop, scale);
        // Both edges are rounded and then subtracted, so the bottom lands exactly on the rounded
        // 1074: at scale 0.5 the top is 75, the bottom 537 and the height 462.
        height = ScaleBarValue(kTwoRowsBottom, scale) - top;
        break;
    case 3:
        top = ScaleBarValue(kTopRowTop, scale);
        height = ScaleBarValue(kTopRowHeight, scale);
        break;
    // Any mode other than 2 and 3 gets the one-row rectangle, mode 0 included.
    default:
        top = ScaleBarValue(kOneRowTop, scale);
        height = ScaleBarValue(kOneRowHeight, scale);
        break;
    }
    return {left, top, left + width, top + height};
}

RECT ComputeFoldedRect(POINT at, double uiScale) {
    return {at.x, at.y, at.x + ScaleBarValue(kFoldedWidth, uiScale), at.y + ScaleBarValue(kFoldedHeight, uiScale)};
}

POINT InitialFoldedPosition(const RECT& layer, double uiScale) {
    const int width = ScaleBarValue(kFoldedWidth, uiScale), height = ScaleBarValue(kFoldedHeight, uiScale);
    return {layer.left + (layer.right - layer.left - width) / 2, layer.top + (layer.bottom - layer.top - height) / 2};
}

RECT BarRowRect(int row, double scale) { return ScaleBarRect(kRows[row ? 1 : 0], scale); }

RECT BarTabButtonRect(int slot, double scale) {
    RECT r = kFirstTab;
    // At scale 1, slot 2 runs from 220 + 590 = 810 to 1102. Shifting before scaling keeps the
    // rounding error of the step from growing with the slot.
    OffsetRect(&r, kTabStep * slot, 0);
    return ScaleBarRect(r, scale);
}

// Two choices take slots 2 and 3, four take 0 to 3; with more than four the shift stays 0, so the
// slot is the choice itself.
int BarTabSlot(int choice, int count) { return choice + std::max(kTabSlots - count, 0); }

RECT BarTvLabelRect(double scale) { return ScaleBarRect(kTvLabel, scale); }
RECT BarMonitorLabelRect(double scale) { return ScaleBarRect(kMonitorLabel, scale); }
RECT BarIndicatorBackgroundRect(double scale) { return ScaleBarRect(kIndicatorBackground, scale); }
RECT BarIndicatorRect(int index, double scale) { return ScaleBarRect(kIndicators[std::clamp(index, 0, 2)], scale); }

int BarShadowY(int row, double scale) { return ScaleBarValue(kShadowY[row ? 1 : 0], scale); }

int BarBottomEdgeY(bool twoRows, double scale) {
    return ScaleBarValue(kBottomEdgeBelowShadow, scale) + BarShadowY(twoRows ? 1 : 0, scale);
}

RECT FoldedDiscRect(int position, double uiScale) {
    RECT r = kFirstDisc;
    OffsetRect(&r, -kDiscStep * std::clamp(position, 0, 3), 0);
    return ScaleBarRect(r, uiScale);
}

POINT FoldedFocusRingPosition(double uiScale) {
    return {ScaleBarValue(kFocusRing.x, uiScale), ScaleBarValue(kFocusRing.y, uiScale)};
}

int DropRowAt(POINT p, const RECT& row0, const RECT& row1, POINT* clamped) {
    // With the rows at scale 1 the midpoint is (414 + 510) / 2 = 462: y 461 drops into row 0 and y
    // 462 into row 1.
    const LONG middle = (row0.bottom + row1.top) / 2;
    const int row = p.y < middle ? 0 : 1;
    const RECT& r = row ? row1 : row0;
    if (clamped) {
        // Into the row itself: a point in the extended half between the rows, or
        // beyond the outer edge, counts where it lies along the row.
        clamped->x = std::clamp<LONG>(p.x, r.left, r.right - 1);
        // The right and bottom sides are exclusive, hence the - 1: in row 0 at scale 1, y 440
        // becomes 413. std::clamp needs its low bound not above the high one, so the rows must not
        // be empty.
        clamped->y = std::clamp<LONG>(p.y, r.top, r.bottom - 1);
    }
    return row;
}
