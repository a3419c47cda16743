// Resizing, square cropping and building pictures from DIB sections.
#include <cstring>

#include "classlib/Rounding.h"
#include "imghelper/GdipImgHelper.h"

namespace {

// Draws the source part of the picture into a new width x height ARGB bitmap and
// makes that the picture. A bitmap GDI+ cannot make (a size of 0) leaves no picture.
void ReplaceByDrawing(CGdipImgHelper* picture, int width, int height, const Gdiplus::Rect& source,
                      Gdiplus::InterpolationMode mode) {
    Gdiplus::Bitmap* result = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    // A GDI+ constructor reports failure through its status, so a non-null pointer alone does not
    // mean a usable bitmap.
    if (result && result->GetLastStatus() == Gdiplus::Ok) {
        Gdiplus::Graphics g(result);
        if (mode != Gdiplus::InterpolationModeDefault) g.SetInterpolationMode(mode);
        g.DrawImage(picture->m_pImage, Gdiplus::Rect(0, 0, width, height), source.X, source.Y, source.Width,
                    source.Height, Gdiplus::UnitPixel);
    } else {
        delete result;
        result = nullptr;
    }
    // Must come last: SetImage deletes the old picture, which the drawing above still reads. It
    // also drops the bitmap handle, and a null result leaves the helper empty.
    picture->SetImage(result);
}

bool NeedsNewSize(const CGdipImgHelper* picture, int width, int height) {
    // Negative sizes are refused before the casts below, where -1 would turn into a huge unsigned
    // number. A size of 0 passes and ends in an empty picture.
    if (!picture || !picture->m_pImage || width < 0 || height < 0) return false;
    return picture->GetWidth() != static_cast<UINT>(width) || picture->GetHeight() != static_cast<UINT>(height);
}

// The bitmap's premultiplied copy; null when GDI+ cannot make it.
Gdiplus::Bitmap* PremultipliedCopy(Gdiplus::Bitmap* bitmap) {
    // Clone with a pixel format converts while copying. The source is left untouched and the
    // caller owns the copy.
    Gdiplus::Bitmap* copy = bitmap->Clone(0, 0, static_cast<INT>(bitmap->GetWidth()),
                                          static_cast<INT>(bitmap->GetHeight()), PixelFormat32bppPARGB);
    if (copy && copy->GetLastStatus() == Gdiplus::Ok) return copy;
    delete copy;
    return nullptr;
}

}  // namespace

void ResizeImage(CGdipImgHelper* picture, int width, int height, BOOL highQuality) {
    if (!NeedsNewSize(picture, width, height)) return;
    const Gdiplus::Rect whole(0, 0, static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()));
    ReplaceByDrawing(picture, width, height, whole,
                     highQuality ? Gdiplus::InterpolationModeHighQualityBicubic : Gdiplus::InterpolationModeDefault);
}

void CropResizeImage(CGdipImgHelper* picture, int width, int height) {
    // A picture already of the requested size stays as it is, square or not.
    if (!NeedsNewSize(picture, width, height)) return;
    const int w = static_cast<int>(picture->GetWidth());
    const int h = static_cast<int>(picture->GetHeight());
    Gdiplus::Rect source(0, 0, w, h);
    // The longer side loses the same amount at both ends: 300x200 gives a 200-pixel square
    // starting at x = 50, and 100x300 a 100-pixel square starting at y = 100.
    if (w > h)
        source = Gdiplus::Rect(RoundHalfUp((w - h) * 0.5), 0, h, h);
    else if (w < h)
        source = Gdiplus::Rect(0, RoundHalfUp((h - w) * 0.5), w, w);
    ReplaceByDrawing(picture, width, height, source, Gdiplus::InterpolationModeDefault);
}

void KeepPremultiplied(CGdipImgHelper* picture) {
    if (!picture || !picture->m_pImage || picture->m_pImage->GetPixelFormat() == PixelFormat32bppPARGB) return;
    // SetImage also deletes the handle the picture came from; the copy has its own pixels and does
    // not need it. Without a copy, picture and handle both stay.
    if (Gdiplus::Bitmap* copy = PremultipliedCopy(picture->m_pImage)) picture->SetImage(copy);
}

std::unique_ptr<Gdiplus::Bitmap> KeepPremultiplied(std::unique_ptr<Gdiplus::Bitmap> picture) {
    if (!picture || picture->GetPixelFormat() == PixelFormat32bppPARGB) return picture;
    std::unique_ptr<Gdiplus::Bitmap> copy(PremultipliedCopy(picture.get()));
    // When the copy is returned, the original is freed with the parameter; otherwise the original
    // goes back to the caller.
    return copy ? std::move(copy) : std::move(picture);
}

Gdiplus::Bitmap* CreatePArgbBitmapFromHBitmap(HBITMAP bitmap) {
    DIBSECTION dib = {};
    // GetObject fills a whole DIBSECTION only for a DIB section. For other bitmaps it returns a
    // smaller size, so this comparison turns them away.
    if (!bitmap || GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib)) return nullptr;
    const BITMAP& bm = dib.dsBm;
    if (bm.bmBitsPixel != 32 || !bm.bmBits || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
    Gdiplus::Bitmap* result = new Gdiplus::Bitmap(bm.bmWidth, bm.bmHeight, PixelFormat32bppPARGB);
    if (!result) return nullptr;
    Gdiplus::Rect all(0, 0, bm.bmWidth, bm.bmHeight);
    Gdiplus::BitmapData data = {};
    if (result->GetLastStatus() != Gdiplus::Ok ||
        result->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
        delete result;
        return nullptr;
    }
    // GDI may still hold batched drawing for the section; it has to land before the bits are read
    // directly.
    GdiFlush();
    const BYTE* source = static_cast<const BYTE*>(bm.bmBits);
    const size_t rowBytes = static_cast<size_t>(bm.bmWidth) * 4;
    for (int row = 0; row < bm.bmHeight; ++row) {
        // Bottom-up DIB: the picture's top row is the last one in memory.
        const BYTE* from = source + static_cast<size_t>(bm.bmHeight - 1 - row) * static_cast<size_t>(bm.bmWidthBytes);
        // For a 4x3 section, row 0 is read from byte 32, the third row of 16 bytes. The signed
        // offset keeps the arithmetic right if Stride is negative.
        memcpy(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(row) * data.Stride, from, rowBytes);
    }
    // The bitmap cannot be drawn or read normally until the lock is released.
    result->UnlockBits(&data);
    return result;
}
