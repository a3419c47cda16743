// Where the parts of a bar and its icon rows go: the design geometry (units of a
// 1920 x 1080 screen) at a scale, each value rounded half up, and the bar's six
// colour schemes. Pure functions, no window.
#pragma once

#include <windows.h>

// One colour scheme: the colour given to the rows, the first of its four tab
// pictures (its bottom edge is + 4) and the focus-frame pair of the highlighted entry.
struct BarScheme {
    COLORREF colour;
    int firstTabImage;
    int highlightImages[2];
};
constexpr int kBarSchemeCount = 6;
// Schemes outside 0..5 fall back to scheme 0.
const BarScheme& GetBarScheme(int scheme);

// value x scale, halves up.
int ScaleBarValue(double value, double scale);
// Each side of a design rectangle at the scale.
RECT ScaleBarRect(const RECT& design, double scale);

// The bar's rectangle relative to the layer rectangle's top-left for modes 1..3,
// centred horizontally in a layer of layerWidth.
RECT ComputeBarRect(int mode, int layerWidth, double scale);
// The folded button (mode 0) at foldedAt (relative to the layer), at the UI scale of
// the 600-line design (monitor height / 600).
RECT ComputeFoldedRect(POINT foldedAt, double uiScale);
// Where the folded button starts: centred in the layer, in screen coordinates.
POINT InitialFoldedPosition(const RECT& layerRect, double uiScale);

// Rectangles relative to the bar.
RECT BarRowRect(int row, double scale);
// The tab button in slot 0..3; choices fill the right-hand slots.
RECT BarTabButtonRect(int slot, double scale);
// The slot of choice i of count choices.
int BarTabSlot(int choice, int count);
RECT BarTvLabelRect(double scale);
RECT BarMonitorLabelRect(double scale);
RECT BarIndicatorBackgroundRect(double scale);
RECT BarIndicatorRect(int index, double scale);
// The y of the shadow under the first (0) or second (1) row, and of the bottom edge
// below the lower shadow.
int BarShadowY(int row, double scale);
int BarBottomEdgeY(bool twoRows, double scale);
// The disc of the folded button at position 0..3, and its focus ring's top-left.
RECT FoldedDiscRect(int position, double uiScale);
POINT FoldedFocusRingPosition(double uiScale);

// The row an entry dragged between the two rows would drop into: each row's
// rectangle is extended to the midpoint between them; a point outside both belongs
// to the nearer half. *clamped receives the point moved into that row's rectangle.
int DropRowAt(POINT point, const RECT& row0, const RECT& row1, POINT* clamped);
