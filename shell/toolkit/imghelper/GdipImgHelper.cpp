/*
 * Owns one GDI+ bitmap, with the handle it may have been built from, and paints it on a device
 * context. Loading, setting and taking over a handle first go through Free, so an old picture is
 * gone before the new one is stored. Drawing tries DrawPictureInDib first for an unaltered picture
 * at its own size, then falls back to a GDI+ graphics. Without a picture the size is 0 and drawing
 * does nothing.
 */
#include "imghelper/GdipImgHelper.h"

#include "classlib/DibSurface.h"
#include "classlib/Rounding.h"
#include "pictures/PictureDecode.h"

CGdipImgHelper::~CGdipImgHelper() {
    Free();
}

void CGdipImgHelper::Free() {
    delete m_pImage;
    m_pImage = nullptr;
    if (m_hBitmap) DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
}

void CGdipImgHelper::SetImage(Gdiplus::Bitmap* image) {
    // The old bitmap is deleted before the new pointer is stored, so image must not be the bitmap
    // already held. Null simply empties the picture.
    Free();
    m_pImage = image;
}

BOOL CGdipImgHelper::LoadFromFile(LPCWSTR path) {
    // Stored whatever the load gives, so a path here does not mean that there is a picture.
    m_strPath = path;
    Free();
    // Decoded only within the bounds its bytes tell; anything else, like a file that
    // cannot be read or decoded, leaves no picture (size 0).
    m_pImage = LoadBoundedPicture(path).release();
    return TRUE;
}

BOOL CGdipImgHelper::SetFromHBitmap(HBITMAP bitmap) {
    Free();
    // Ownership passes before the conversion is tried. On FALSE the handle is still held and is
    // deleted by the next Free, so the caller must not delete it.
    m_hBitmap = bitmap;
    m_pImage = CreatePArgbBitmapFromHBitmap(bitmap);
    return m_pImage != nullptr;
}

UINT CGdipImgHelper::GetWidth() const {
    return m_pImage ? m_pImage->GetWidth() : 0;
}

UINT CGdipImgHelper::GetHeight() const {
    return m_pImage ? m_pImage->GetHeight() : 0;
}

void CGdipImgHelper::Draw(CDC* dc, int x, int y, int width, int height, BOOL highQuality, BOOL grey) const {
    if (!m_pImage) return;
    // At its own size a picture's pixels land one to one, whatever the interpolation.
    const bool ownSize = width == static_cast<int>(GetWidth()) && height == static_cast<int>(GetHeight());
    // Key, alpha and grey need image attributes, so the shortcut is for unaltered pictures. When
    // it returns false the GDI+ path below draws instead.
    if (ownSize && m_colorKey == kNoColorKey && m_nAlpha == 255 && !grey &&
        DrawPictureInDib(dc ? dc->GetSafeHdc() : nullptr, m_pImage, x, y))
        return;
    auto graphics = CSurfaceGraphics::FromDC(dc ? dc->GetSafeHdc() : nullptr);
    if (!graphics) return;
    Gdiplus::Graphics& g = graphics->Get();
    if (highQuality) g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    const bool plain = m_colorKey == kNoColorKey && m_nAlpha == 255;
    if (plain && !grey) {
        if (width > 0 && height > 0) g.DrawImage(m_pImage, x, y, width, height);
        return;
    }
    Gdiplus::ImageAttributes attributes;
    SetupImageAttributes(m_colorKey, &attributes, m_nAlpha, grey);
    g.DrawImage(m_pImage, Gdiplus::Rect(x, y, width, height), 0, 0, static_cast<INT>(GetWidth()),
                static_cast<INT>(GetHeight()), Gdiplus::UnitPixel, &attributes);
}

void CGdipImgHelper::DrawAt(CDC* dc, int x, int y, BOOL highQuality) const {
    if (!m_pImage) return;
    if (DrawPictureInDib(dc ? dc->GetSafeHdc() : nullptr, m_pImage, x, y)) return;  // one to one: no interpolation
    auto graphics = CSurfaceGraphics::FromDC(dc ? dc->GetSafeHdc() : nullptr);
    if (!graphics) return;
    if (highQuality) graphics->Get().SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    // The pixel size, not the size the file's resolution would give.
    graphics->Get().DrawImage(m_pImage, x, y, static_cast<INT>(GetWidth()), static_cast<INT>(GetHeight()));
}

void CGdipImgHelper::DrawFitCentered(CDC* dc, int width, int height) const {
    const UINT imageWidth = GetWidth();
    const UINT imageHeight = GetHeight();
    // A zero image side or box width would become a divisor below.
    if (!imageWidth || !imageHeight || !width || !height) return;
    const double ratio = static_cast<double>(imageHeight) / imageWidth;
    int x = 0, y = 0, drawnWidth = width, drawnHeight = height;
    // A 200x100 picture in a 100x100 box has ratio 0.5; the box has 1, so the height becomes 50
    // and y 25.
    if (static_cast<double>(height) / width > ratio) {  // the box is relatively taller
        drawnHeight = RoundHalfUp(ratio * width);
        y = (height - drawnHeight) / 2;
    } else {
        drawnWidth = RoundHalfUp(height / ratio);
        x = (width - drawnWidth) / 2;
    }
    Draw(dc, x, y, drawnWidth, drawnHeight, FALSE, FALSE);
}
