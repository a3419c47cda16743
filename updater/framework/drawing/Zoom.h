// Scaling of the updaters' design sizes by a zoom percent.
#pragma once

#include <windows.h>

namespace wizet {

// value x zoom / 100, rounded to nearest: (int)(value x zoom / 100.0 + 0.5), with
// value x zoom an integer product.
inline int ScaleByZoom(int value, int zoom) { return static_cast<int>(value * zoom / 100.0 + 0.5); }

// The zoom that shows a design drawn for 96 DPI as large at the screen's DPI: the DPI
// in percent of 96 (120 -> 125, 144 -> 150), never below 100.
inline int ZoomForDpi(int dpi) { return dpi > 96 ? MulDiv(dpi, 100, 96) : 100; }

// That zoom for the system DPI, which a system DPI aware program is told.
inline int SystemDpiZoom() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    return ZoomForDpi(dpi);
}

}  // namespace wizet
