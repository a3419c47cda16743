// CGdipImgHelper: one drawable picture (a GDI+ bitmap) with the settings it is drawn
// with: a colour key, an overall alpha and, on request, a grey rendering. Every skin
// picture, icon and item image of the main program is held as one of these.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "classlib/Gdi.h"
#include "classlib/String.h"

// No colour key: every pixel is drawn.
constexpr COLORREF kNoColorKey = static_cast<COLORREF>(-1);

class CGdipImgHelper {
public:
    CGdipImgHelper() = default;
    virtual ~CGdipImgHelper();
    CGdipImgHelper(const CGdipImgHelper&) = delete;
    CGdipImgHelper& operator=(const CGdipImgHelper&) = delete;

    // Drops the picture and the bitmap handle it was built from.
    void Free();
    // Loads a PNG, JPEG, GIF, BMP, TIFF or icon file, read whole and decoded from
    // memory only when its sizes are within the bounds (pictures/PictureDecode.h). A
    // file that cannot be read or decoded, or is too large to decode, still gives
    // TRUE and no picture (size 0): test the size when it matters.
    BOOL LoadFromFile(LPCWSTR path);
    // Takes over a 32-bit DIB section with premultiplied pixels and builds the picture
    // from it; the handle is deleted with the picture.
    BOOL SetFromHBitmap(HBITMAP bitmap);

    UINT GetWidth() const;
    UINT GetHeight() const;

    // The whole picture stretched into (x, y, width, height), with the colour key,
    // the alpha and, when grey is set, a grey rendering.
    void Draw(CDC* dc, int x, int y, int width, int height, BOOL highQuality = FALSE, BOOL grey = FALSE) const;
    // The picture at its own size at (x, y); key, alpha and grey are not applied.
    void DrawAt(CDC* dc, int x, int y, BOOL highQuality = FALSE) const;
    // The picture as large as fits into (0, 0, width, height), aspect kept, centred.
    void DrawFitCentered(CDC* dc, int width, int height) const;

    Gdiplus::Bitmap* GetImage() const { return m_pImage; }
    // Replaces the picture by another bitmap (owned from now on); the bitmap handle is dropped.
    void SetImage(Gdiplus::Bitmap* image);

    Gdiplus::Bitmap* m_pImage = nullptr;
    HBITMAP m_hBitmap = nullptr;
    COLORREF m_colorKey = kNoColorKey;  // pixels of exactly this RGB are transparent
    int m_nAlpha = 255;                 // overall opacity, 255 opaque
    CString m_strPath;                  // the file last loaded
};

// Fills image attributes with the colour key (kNoColorKey for none), the overall
// alpha and the grey rendering, as the picture drawing functions use them.
void SetupImageAttributes(COLORREF colorKey, Gdiplus::ImageAttributes* attributes, int alpha, BOOL grey);

// Replaces the picture by a copy of exactly width x height pixels. Nothing happens
// without a picture, for a negative size or when it already has that size.
void ResizeImage(CGdipImgHelper* picture, int width, int height, BOOL highQuality);
// Replaces the picture by its centred square crop stretched to width x height.
void CropResizeImage(CGdipImgHelper* picture, int width, int height);
// Holds the picture's pixels premultiplied (32-bpp PARGB) unless they are already: a
// surface blends such pixels at each drawing without converting them first. A picture
// GDI+ cannot convert is left as it is.
void KeepPremultiplied(CGdipImgHelper* picture);
// The same for a bitmap of one's own: the bitmap itself when its pixels are
// premultiplied already or GDI+ cannot convert them, else its premultiplied copy.
std::unique_ptr<Gdiplus::Bitmap> KeepPremultiplied(std::unique_ptr<Gdiplus::Bitmap> picture);
// A new 32-bpp premultiplied ARGB bitmap with the pixels of a bottom-up 32-bit DIB
// section, upright; null when the handle is no 32-bit DIB section or GDI+ fails.
Gdiplus::Bitmap* CreatePArgbBitmapFromHBitmap(HBITMAP bitmap);

