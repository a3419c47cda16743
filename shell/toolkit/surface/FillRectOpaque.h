// Fills a rectangle of a device context with an opaque colour through GDI+, so a
// 32-bpp surface gets alpha 255 where plain GDI would leave 0.
#pragma once

#include <windows.h>

#include "classlib/Gdi.h"

// Nothing when dc or rect is null.
void FillRectOpaque(CDC* dc, COLORREF colour, const RECT* rect);
