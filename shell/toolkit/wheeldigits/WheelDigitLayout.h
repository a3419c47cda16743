// Where the wheel's digit display goes for each numeric item kind: the digit places
// (relative to the number flip), the cell backgrounds, the placeholder places, the
// separator (a decimal point) and the clock's colons (relative to the wheel), and the
// pictures each kind uses.
#pragma once

#include <windows.h>

struct WheelDigitLayout {
    int count = 0;                  // digits of the kind
    RECT digitRects[6] = {};        // relative to the number flip
    RECT cellRects[6] = {};         // relative to the wheel
    RECT placeholderDigitRects[3] = {};
    RECT placeholderCellRects[3] = {};
    RECT separatorRect = {};
    RECT colonRects[2] = {};
    RECT itemRect = {};
};

// 1..3 for kinds 1..3, 2 for kind 4, 3 for kinds 5, 6, 13 and 14, 6 for the clock
// (kind 7), 0 for the other kinds.
int WheelDigitCount(int kind);
// form: the wheel's form (the dial form moves the wheel-relative rects by (39, 9)
// design units); s: layout scale.
WheelDigitLayout ComputeWheelDigitLayout(int kind, int form, double s);
// Kinds with a decimal point between their cells.
inline bool WheelKindHasSeparator(int kind) { return kind == 4 || kind == 5 || kind == 6 || kind == 13; }

// Pictures: digit 0 (digit d is this + d), the cell background, the clock's colon.
int WheelDigitImageBase(int kind, BOOL alternateImages);
int WheelCellImage(int kind, BOOL alternateImages);
int WheelColonImage(BOOL alternateImages);
constexpr int kWheelSeparatorImage = 10796;
constexpr int kWheelPlaceholderFirstImage = 10797;
constexpr int kWheelPlaceholderOtherImage = 10798;
constexpr int kWheelMinusImage = 10799;
constexpr int kWheelUnitImage = 11999;
