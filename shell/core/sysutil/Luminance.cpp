#include "sysutil/Luminance.h"

#include <cmath>

namespace {

// sRGB channel (0..1) to linear light.
double Linear(BYTE channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double GetRelativeLuminance(COLORREF colour) {
    const double r = Linear(GetRValue(colour));
    const double g = Linear(GetGValue(colour));
    const double b = Linear(GetBValue(colour));
    const double y = (0.2126 * 100 * r + 0.7152 * 100 * g + 0.0722 * 100 * b) / 100;
    // CIE L* from relative luminance, with the linear segment near black.
    const double f = y > 0.008856 ? std::cbrt(y) : 7.787 * y + 0.13793103448275862;
    return 116 * f - 16;
}
