// The table of named text styles.
#pragma once

#include <windows.h>

struct FontStyle {
    int id;
    double baseSize;     // design pixels before scaling
    double minimumSize;  // 0: none
    bool bold;
    COLORREF color;
    bool fixedColor;     // the colour override does not apply
    bool shadow;
    COLORREF shadowColor;
    int shadowAlpha;
    int shadowOffset;
    int shadowBlur;
};

// The style of that id, or null.
const FontStyle* FindFontStyle(int id);
