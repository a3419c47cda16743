// Test helpers for drawing code: a GDI+ session per test, a 32-bpp surface to draw
// into through a CDC, pixel channels and PNG fixtures.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "classlib/Gdi.h"
#include "classlib/DibSurface.h"
#include "classlib/String.h"

inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
inline void PrintTo(const RECT& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// Base of every test that uses GDI+.
class GdiplusTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_gdiplus.IsOk()); }

private:
    CGdiplusSession m_gdiplus;
};

// A transparent 32-bpp surface and a CDC on it (not owning the surface's DC).
class SurfaceDC {
public:
    SurfaceDC(int width, int height) {
        m_surface.Create(width, height);
        m_dc.Attach(m_surface.GetDC());
    }
    ~SurfaceDC() { m_dc.Detach(); }
    CDC* dc() { return &m_dc; }
    CDibSurface& surface() { return m_surface; }
    // 0xAARRGGBB, premultiplied.
    DWORD At(int x, int y) const { return m_surface.PixelAt(x, y); }
    // The smallest rectangle holding every pixel with alpha above the threshold;
    // empty when there is none.
    RECT InkBounds(BYTE alphaAbove = 0) const {
        RECT r = {m_surface.Width(), m_surface.Height(), 0, 0};
        for (int y = 0; y < m_surface.Height(); ++y)
            for (int x = 0; x < m_surface.Width(); ++x)
                if ((At(x, y) >> 24) > alphaAbove) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        if (r.right == 0) r = RECT{0, 0, 0, 0};
        return r;
    }

private:
    CDibSurface m_surface;
    CDC m_dc;
};

inline int AlphaOf(DWORD argb) { return static_cast<int>(argb >> 24); }
inline int RedOf(DWORD argb) { return static_cast<int>((argb >> 16) & 0xFF); }
inline int GreenOf(DWORD argb) { return static_cast<int>((argb >> 8) & 0xFF); }
inline int BlueOf(DWORD argb) { return static_cast<int>(argb & 0xFF); }

// Pixel of a GDI+ bitmap as 0xAARRGGBB (not premultiplied).
inline DWORD BitmapPixel(Gdiplus::Bitmap* bitmap, int x, int y) {
    Gdiplus::Color c;
    if (!bitmap || bitmap->GetPixel(x, y, &c) != Gdiplus::Ok) return 0;
    return c.GetValue();
}

// The smallest rectangle holding every pixel of the bitmap with alpha above the
// threshold; empty when there is none.
inline RECT BitmapInkBounds(Gdiplus::Bitmap* bitmap, int alphaAbove = 0) {
    RECT r = {LONG_MAX, LONG_MAX, 0, 0};
    if (!bitmap) return RECT{0, 0, 0, 0};
    for (UINT y = 0; y < bitmap->GetHeight(); ++y)
        for (UINT x = 0; x < bitmap->GetWidth(); ++x)
            if (static_cast<int>(BitmapPixel(bitmap, x, y) >> 24) > alphaAbove) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r.right ? r : RECT{0, 0, 0, 0};
}

// A width x height ARGB bitmap coloured by the function (x, y) -> 0xAARRGGBB.
inline Gdiplus::Bitmap* MakeBitmap(int width, int height, const std::function<DWORD(int, int)>& colour) {
    auto* bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap->SetPixel(x, y, Gdiplus::Color(colour(x, y)));
    return bitmap;
}

// Writes a PNG of the given size and colours; false when GDI+ cannot.
inline bool SavePng(LPCWSTR path, int width, int height, const std::function<DWORD(int, int)>& colour) {
    static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    Gdiplus::Bitmap* bitmap = MakeBitmap(width, height, colour);
    const bool ok = bitmap->Save(path, &kPngEncoder, nullptr) == Gdiplus::Ok;
    delete bitmap;
    return ok;
}

inline bool SolidPng(LPCWSTR path, int width, int height, DWORD argb) {
    return SavePng(path, width, height, [argb](int, int) { return argb; });
}
