// Where a screen's number goes on that screen: a square about half the screen's
// height, 70 % across and 20 % down; the font is 40 % of the screen's height.
#pragma once

#include <windows.h>

struct ScreenNumberPlacement {
    RECT window;
    float fontSize;
};
ScreenNumberPlacement PlaceScreenNumber(const RECT& screen);
