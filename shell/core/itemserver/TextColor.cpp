#include "itemserver/TextColor.h"

#include <cmath>

namespace {

double Linearize(BYTE channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double CieLightness(COLORREF color) {
    const double y = 0.2126 * Linearize(GetRValue(color)) + 0.7152 * Linearize(GetGValue(color)) +
                     0.0722 * Linearize(GetBValue(color));
    // CIE 1976: the cube root above the linear toe near black.
    const double f = y > 216.0 / 24389.0 ? std::cbrt(y) : (24389.0 / 27.0 * y + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

COLORREF TextColorForBackground(COLORREF background) {
    return CieLightness(background) < 40.0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}
