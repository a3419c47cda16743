// The text colour that reads on a background: white when the background's CIE
// lightness L* is below 40, else black.
#pragma once

#include <windows.h>

COLORREF TextColorForBackground(COLORREF background);
// CIE L* (0..100) of an sRGB colour.
double CieLightness(COLORREF color);
