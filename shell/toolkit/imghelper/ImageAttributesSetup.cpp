/*
 * Translates a colour key, an opacity and a grey switch into the GDI+ attributes that are applied
 * while a picture is drawn.
 */
#include "imghelper/GdipImgHelper.h"

void SetupImageAttributes(COLORREF colorKey, Gdiplus::ImageAttributes* attributes, int alpha, BOOL grey) {
    if (!attributes) return;
    if (colorKey != kNoColorKey) {
        const BYTE r = GetRValue(colorKey), g = GetGValue(colorKey), b = GetBValue(colorKey);
        // Low and high alpha bounds, so the key removes its colour whatever the pixel's alpha.
        attributes->SetColorKey(Gdiplus::Color(0, r, g, b), Gdiplus::Color(255, r, g, b), Gdiplus::ColorAdjustTypeBitmap);
    }
    // Scales the alpha channel: 128 gives about 0.502, 255 leaves it unchanged.
    const Gdiplus::REAL a = static_cast<Gdiplus::REAL>(alpha / 255.0);
    Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, a, 0}, {0, 0, 0, 0, 1}}};
    if (grey) {
        const Gdiplus::REAL weights[3] = {0.3f, 0.59f, 0.11f};
        // Rows are input channels and columns output channels, so red, green and blue receive the
        // same weighted sum: 200, 100, 50 gives 124.5 in each.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) matrix.m[row][column] = weights[row];
    }
    attributes->SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
}
