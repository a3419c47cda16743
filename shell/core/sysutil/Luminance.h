// How light a colour looks, to choose dark or light text on it.
#pragma once

#include <windows.h>

// The colour's CIE lightness L*: 0 for black, 100 for white.
double GetRelativeLuminance(COLORREF colour);
