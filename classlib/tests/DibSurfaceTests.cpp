/*
 * Checks drawing into 32-bpp DIB pixels by reading them back as 0xAARRGGBB values, with colours
 * premultiplied by alpha. The early tests draw through a Graphics obtained from a surface or a DC
 * and compare chosen pixels. The later ones run the direct routines and GDI+ on twin DIBs with
 * equal backgrounds, origins and clips, then compare them pixel by pixel. A false return from a
 * direct routine means nothing was drawn and GDI+ has to do the work. In each test the GDI+
 * session is declared first, so it outlives the brushes, pictures and Graphics objects made after
 * it.
 */
#include "classlib/DibSurface.h"

#include "classlib/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The cast keeps the low eight bits, so after the shift by 24 only the top byte is left:
// 0x80000080 gives 0x80.
BYTE Alpha(DWORD argb) { return static_cast<BYTE>(argb >> 24); }
BYTE Red(DWORD argb) { return static_cast<BYTE>(argb >> 16); }

TEST(CDibSurface, GdiplusDrawingKeepsAlpha) {
    CGdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.IsOk());
    CDibSurface surface;
    ASSERT_TRUE(surface.Create(64, 32));
    // A new surface starts out fully transparent, which the half-transparent fill below relies on
    // for its expected values.
    EXPECT_EQ(0u, surface.PixelAt(5, 5));
    {
        // The inner scope ends the Graphics before the pixels are read, so no drawing is still
        // pending in it.
        auto g = surface.CreateGraphics();
        ASSERT_TRUE(g);
        Gdiplus::SolidBrush opaque(Gdiplus::Color(255, 255, 0, 0));
        // Blue at alpha 128 over transparent pixels is stored as about 0x80000080: the 255 of blue
        // is scaled down to 128 as well.
        Gdiplus::SolidBrush half(Gdiplus::Color(128, 0, 0, 255));
        EXPECT_EQ(Gdiplus::Ok, g->Get().FillRectangle(&opaque, 0, 0, 32, 32));
        EXPECT_EQ(Gdiplus::Ok, g->Get().FillRectangle(&half, 32, 0, 32, 32));
    }
    const DWORD red = surface.PixelAt(10, 10);
    EXPECT_EQ(255, Alpha(red));
    EXPECT_EQ(255, Red(red));
    const DWORD blue = surface.PixelAt(50, 10);
    EXPECT_NEAR(128, Alpha(blue), 1);
    // Premultiplied: the colour channel never exceeds alpha.
    EXPECT_NEAR(128, static_cast<BYTE>(blue), 1);
    EXPECT_EQ(0, Red(blue));
}

// After a failed Create the surface must still answer calls: no Graphics, and 0 for a pixel
// instead of a read through missing bits.
TEST(CDibSurface, RejectsEmptySizes) {
    CDibSurface surface;
    EXPECT_FALSE(surface.Create(0, 10));
    EXPECT_EQ(nullptr, surface.CreateGraphics());
    EXPECT_EQ(0u, surface.PixelAt(0, 0));
}

}  // namespace

namespace {

// A 32-bpp DIB section, top-down or bottom-up, selected into its own memory DC.
struct DibInDc {
    DibInDc(int width, int height, bool bottomUp) : width(width), height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height asks GDI for rows stored from the top down, a positive one for rows
        // from the bottom up.
        info.bmiHeader.biHeight = bottomUp ? height : -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        dc.CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        // Maps a row counted from the top to its row in memory. With height 6 and bottom-up rows,
        // y = 0 is memory row 5 and y = 5 is row 0.
        rowOfTop = bottomUp ? height - 1 : 0;
        rowStep = bottomUp ? -1 : 1;
    }
    ~DibInDc() {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first. The DC itself is a member and is destroyed after this body has run.
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    // Pixel (x, y) counted from the picture's top.
    DWORD At(int x, int y) const {
        // GDI may batch its drawing, so it is flushed before the memory is read directly.
        GdiFlush();
        // Rows of 32-bit pixels need no padding, so the width is also the row length in DWORDs.
        // There is no range check: x and y must lie inside the picture.
        return bits[(rowOfTop + rowStep * y) * width + x];
    }
    int width, height;
    CDC dc;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // The memory belongs to the bitmap and is valid only until that is deleted.
    DWORD* bits = nullptr;
    int rowOfTop = 0, rowStep = 1;
};

// The Graphics is gone when this returns, so the caller may read the pixels at once. A failed
// ASSERT_TRUE leaves only this helper, not the calling test.
void FillTopLeftQuarter(HDC dc, int width, int height) {
    auto g = CSurfaceGraphics::FromDC(dc);
    ASSERT_TRUE(g);
    Gdiplus::SolidBrush green(Gdiplus::Color(255, 0, 255, 0));
    g->Get().FillRectangle(&green, 0, 0, width / 2, height / 2);
}

TEST(SurfaceGraphicsFromDC, DrawsThroughDibBitsKeepingAlphaAndOrientation) {
    CGdiplusSession gdiplus;
    for (bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        DibInDc dib(8, 6, bottomUp);
        FillTopLeftQuarter(dib.dc, 8, 6);
        // An 8 x 6 picture has a quarter of 4 x 3 pixels, so (3, 2) is its last pixel, and (4, 2)
        // and (3, 3) are the first ones outside. A flipped row order would paint the lower rows
        // instead.
        EXPECT_EQ(0xFF00FF00u, dib.At(0, 0));
        EXPECT_EQ(0xFF00FF00u, dib.At(3, 2));
        EXPECT_EQ(0u, dib.At(4, 2));
        EXPECT_EQ(0u, dib.At(3, 3));
    }
}

TEST(SurfaceGraphicsFromDC, FollowsTheDcOriginAndClipRegion) {
    CGdiplusSession gdiplus;
    DibInDc dib(8, 8, false);
    // Logical (2, 2) lands on device (0, 0); only device x < 3 may be painted.
    SetWindowOrgEx(dib.dc, 2, 2, nullptr);
    // Clip regions are in device units, so the window origin does not shift this one. Its right
    // edge is exclusive: columns 0 to 2 remain.
    HRGN clip = CreateRectRgn(0, 0, 3, 8);
    SelectClipRgn(dib.dc, clip);
    // SelectClipRgn works on a copy, so the region can be deleted right away.
    DeleteObject(clip);
    {
        auto g = CSurfaceGraphics::FromDC(dib.dc);
        ASSERT_TRUE(g);
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
        // Logical 2 to 5 becomes device 0 to 3 in both directions, and the clip then cuts off
        // column 3.
        g->Get().FillRectangle(&red, 2, 2, 4, 4);
    }
    EXPECT_EQ(0xFFFF0000u, dib.At(0, 0));
    EXPECT_EQ(0xFFFF0000u, dib.At(2, 3));
    EXPECT_EQ(0u, dib.At(3, 0));  // clipped
    EXPECT_EQ(0u, dib.At(0, 4));  // below the filled square
}

TEST(SurfaceGraphicsFromDC, OtherDcsGetAPlainGraphicsAndNullGetsNone) {
    CGdiplusSession gdiplus;
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));  // holds the 1 x 1 monochrome stock bitmap
    EXPECT_TRUE(CSurfaceGraphics::FromDC(memory));
    EXPECT_EQ(nullptr, CSurfaceGraphics::FromDC(nullptr));
}

}  // namespace

namespace {

// The DC's window and viewport origins and a clip region of the given parts (none:
// no clip region).
void SetOriginsAndClip(HDC dc, POINT windowOrigin, POINT viewportOrigin, const std::vector<RECT>& parts) {
    SetWindowOrgEx(dc, windowOrigin.x, windowOrigin.y, nullptr);
    SetViewportOrgEx(dc, viewportOrigin.x, viewportOrigin.y, nullptr);
    // Leaving here keeps the DC without any clip region; selecting an empty region would block all
    // drawing instead.
    if (parts.empty()) return;
    // CombineRgn needs an existing region as its target, so the union grows from an empty one. The
    // parts are in device units.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& part : parts) {
        HRGN piece = CreateRectRgnIndirect(&part);
        CombineRgn(clip, clip, piece, RGN_OR);
        DeleteObject(piece);
    }
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
}

// The opaque fill written straight into the DIB leaves every pixel as the same fill
// through GDI+ does, whatever the DC's origin, clip and row order.
TEST(FillOpaqueInDib, FillsThePixelsGdiplusFills) {
    CGdiplusSession gdiplus;
    struct Case {
        const char* name;
        bool bottomUp;
        POINT windowOrigin, viewportOrigin;
        std::vector<RECT> clip;  // none: no clip region
        RECT rect;
    };
    // Device position is logical minus window origin plus viewport origin. In the third case the
    // rectangle {0, 0, 6, 4} becomes {3, -1, 9, 3}, so its first row also falls off the surface.
    const Case cases[] = {
        {"plain", false, {0, 0}, {0, 0}, {}, {3, 2, 9, 7}},
        {"bottom-up rows", true, {0, 0}, {0, 0}, {}, {3, 2, 9, 7}},
        {"window and viewport origins", false, {2, 1}, {5, 0}, {}, {0, 0, 6, 4}},
        {"a clip rectangle", true, {0, 0}, {0, 0}, {{4, 0, 7, 12}}, {2, 2, 10, 10}},
        {"a clip of two parts, with an origin", false, {-1, -2}, {0, 0}, {{0, 0, 3, 3}, {6, 5, 12, 9}},
         {0, 0, 9, 8}},
        {"partly off the surface", true, {0, 0}, {0, 0}, {}, {-4, -3, 5, 40}},
        {"wholly off the surface", false, {0, 0}, {0, 0}, {}, {20, 20, 30, 30}},
        {"empty", false, {0, 0}, {0, 0}, {}, {5, 5, 5, 9}},
    };
    // Three different channels expose a swap of red and blue: the COLORREF is 0x00281EC8, while
    // the DIB pixel must be 0xFFC81E28.
    const COLORREF colour = RGB(200, 30, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibInDc direct(12, 10, c.bottomUp), reference(12, 10, c.bottomUp);
        for (DibInDc* dib : {&direct, &reference}) {
            for (int i = 0; i < dib->width * dib->height; ++i) dib->bits[i] = 0x40102030u;  // something to cover
            SetOriginsAndClip(dib->dc, c.windowOrigin, c.viewportOrigin, c.clip);
        }
        // True is expected for the empty and the off-surface rectangles too: it means that nothing
        // is left for GDI+ to do, not that pixels changed.
        ASSERT_TRUE(FillOpaqueInDib(direct.dc, colour, c.rect));
        {
            auto g = CSurfaceGraphics::FromDC(reference.dc);
            ASSERT_TRUE(g);
            Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            g->Get().FillRectangle(&brush, static_cast<INT>(c.rect.left), static_cast<INT>(c.rect.top),
                                   static_cast<INT>(c.rect.right - c.rect.left),
                                   static_cast<INT>(c.rect.bottom - c.rect.top));
        }
        // The counter goes up only for pixels that differ, since && stops before it otherwise. All
        // of them are counted, but only the first three are printed.
        int differing = 0;
        for (int y = 0; y < direct.height; ++y)
            for (int x = 0; x < direct.width; ++x)
                if (direct.At(x, y) != reference.At(x, y) && differing++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << direct.At(x, y) << " instead of "
                                  << reference.At(x, y);
        EXPECT_EQ(0, differing);
    }
}

// A picture of opaque, transparent and partly transparent pixels, each a different
// colour, in the given GDI+ format.
BYTE MixedAlphaAt(int x, int y, int width) {
    const BYTE alphas[] = {255, 0, 128, 37, 255, 200};
    // The alphas repeat every six pixels in reading order. At width 8, pixel (3, 1) has index 11
    // and so alpha 200.
    return alphas[(y * width + x) % 6];
}

// SetPixel takes colours that are not premultiplied, whatever the format. The casts let large
// values wrap, such as 47 * 13 = 611 to 99, which does no harm as the colours need only vary.
std::unique_ptr<Gdiplus::Bitmap> MixedPicture(int width, int height, Gdiplus::PixelFormat format) {
    auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->SetPixel(x, y, Gdiplus::Color(MixedAlphaAt(x, y, width), static_cast<BYTE>(40 * x + 7),
                                                   static_cast<BYTE>(30 * y + 11), static_cast<BYTE>((y * width + x) * 13)));
    return picture;
}

// Channels become int before the subtraction, as an unsigned difference would wrap below zero.
// 0x80FF0000 and 0x80FC0000 differ by 3.
int LargestChannelDifference(DWORD a, DWORD b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return largest;
}

// The picture blended straight into the DIB lands on the pixels GDI+ draws it on,
// whatever the DC's origin, clip and row order: opaque and transparent pixels exactly
// as GDI+ leaves them, partly transparent ones within GDI+'s rounding.
TEST(DrawPictureInDib, DrawsThePixelsGdiplusDraws) {
    CGdiplusSession gdiplus;
    struct Case {
        const char* name;
        bool bottomUp;
        Gdiplus::PixelFormat format;
        POINT windowOrigin, viewportOrigin;
        std::vector<RECT> clip;  // none: no clip region
        POINT at;
    };
    const Case cases[] = {
        {"plain", false, PixelFormat32bppARGB, {0, 0}, {0, 0}, {}, {3, 2}},
        {"bottom-up rows", true, PixelFormat32bppARGB, {0, 0}, {0, 0}, {}, {3, 2}},
        {"a premultiplied picture", false, PixelFormat32bppPARGB, {0, 0}, {0, 0}, {}, {1, 1}},
        {"window and viewport origins", false, PixelFormat32bppARGB, {2, 1}, {5, 0}, {}, {0, 0}},
        {"a clip rectangle", true, PixelFormat32bppARGB, {0, 0}, {0, 0}, {{4, 0, 7, 12}}, {2, 2}},
        {"a clip of two parts, with an origin", false, PixelFormat32bppARGB, {-1, -2}, {0, 0},
         {{0, 0, 3, 3}, {6, 5, 12, 9}}, {0, 0}},
        {"partly off the surface", true, PixelFormat32bppARGB, {0, 0}, {0, 0}, {}, {-4, -3}},
        {"wholly off the surface", false, PixelFormat32bppARGB, {0, 0}, {0, 0}, {}, {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Gdiplus::Bitmap> picture = MixedPicture(8, 6, c.format);
        DibInDc direct(12, 10, c.bottomUp), reference(12, 10, c.bottomUp);
        for (DibInDc* dib : {&direct, &reference}) {
            // The blue channel varies with the pixel's index, so a background pixel moved to a
            // neighbouring place shows up. The colour channels stay below alpha 0x80, as
            // premultiplied pixels require.
            for (int i = 0; i < dib->width * dib->height; ++i) dib->bits[i] = 0x80402010u + static_cast<DWORD>(i % 5);
            SetOriginsAndClip(dib->dc, c.windowOrigin, c.viewportOrigin, c.clip);
        }
        ASSERT_TRUE(DrawPictureInDib(direct.dc, picture.get(), c.at.x, c.at.y));
        {
            auto g = CSurfaceGraphics::FromDC(reference.dc);
            ASSERT_TRUE(g);
            // The size is given because GDI+ would otherwise scale the picture by its resolution.
            g->Get().DrawImage(picture.get(), static_cast<INT>(c.at.x), static_cast<INT>(c.at.y), 8, 6);
        }
        // The picture's top-left in device pixels.
        const POINT origin = {c.at.x + c.viewportOrigin.x - c.windowOrigin.x, c.at.y + c.viewportOrigin.y - c.windowOrigin.y};
        int differing = 0;
        for (int y = 0; y < direct.height; ++y)
            for (int x = 0; x < direct.width; ++x) {
                const DWORD drawn = direct.At(x, y), expected = reference.At(x, y);
                // GDI+ rounds partly transparent pixels its own way; the rest must match.
                const int px = x - origin.x, py = y - origin.y;
                // Pixels outside the picture count as alpha 0, so the background there must match
                // exactly.
                const bool onPicture = px >= 0 && py >= 0 && px < 8 && py < 6;
                const BYTE alpha = onPicture ? MixedAlphaAt(px, py, 8) : 0;
                const int allowed = alpha == 0 || alpha == 255 ? 0 : 3;
                if (LargestChannelDifference(drawn, expected) > allowed && differing++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << drawn << " instead of " << expected;
            }
        EXPECT_EQ(0, differing);
    }
}

// A partly transparent pixel is its premultiplied colour plus what lay beneath times
// what it leaves through, each channel rounded to the nearest unit.
TEST(DrawPictureInDib, BlendsPartlyTransparentPixelsAsPremultipliedSourceOver) {
    CGdiplusSession gdiplus;
    struct Case {
        DWORD source;  // premultiplied
        DWORD beneath;
    };
    // In the first case 127/255 shows through: alpha is 128 + 127, red 64, green 63.75 rounded to
    // 64 and blue 127, giving 0xFF40407F. The third lets 1/255 through, which puts channels just
    // above a half.
    const Case cases[] = {
        {0x80400000u, 0xFF0080FFu}, {0x01010000u, 0xFFFFFFFFu}, {0xFE7F3F00u, 0x80808080u},
        {0x00000000u, 0x12345678u}, {0xFF102030u, 0x12345678u}, {0x40404040u, 0x00000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.source << " over " << c.beneath);
        // The Bitmap uses the case's own memory without copying it, so the case must outlive it.
        // The stride is 4 bytes, one pixel.
        Gdiplus::Bitmap picture(1, 1, 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(const_cast<DWORD*>(&c.source)));
        DibInDc dib(1, 1, false);
        dib.bits[0] = c.beneath;
        ASSERT_TRUE(DrawPictureInDib(dib.dc, &picture, 0, 0));
        const double through = (255 - (c.source >> 24)) / 255.0;
        for (int shift = 0; shift < 32; shift += 8) {
            const double exact = ((c.source >> shift) & 0xFF) + ((c.beneath >> shift) & 0xFF) * through;
            // The values are not negative, so adding 0.5 and cutting off the fraction rounds to
            // the nearest unit.
            EXPECT_EQ(static_cast<DWORD>(exact + 0.5), (dib.At(0, 0) >> shift) & 0xFF) << "channel at bit " << shift;
        }
    }
}

TEST(DrawPictureInDib, LeavesOtherDcsMappingsAndNoPictureToGdiplus) {
    CGdiplusSession gdiplus;
    Gdiplus::Bitmap picture(2, 2, PixelFormat32bppARGB);
    // An opaque pixel at the corner would show in the DIB if a refused call had drawn anyway.
    picture.SetPixel(0, 0, Gdiplus::Color(255, 1, 2, 3));
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));  // the 1 x 1 monochrome stock bitmap
    EXPECT_FALSE(DrawPictureInDib(memory, &picture, 0, 0));
    EXPECT_FALSE(DrawPictureInDib(nullptr, &picture, 0, 0));
    DibInDc dib(4, 4, false);
    EXPECT_FALSE(DrawPictureInDib(dib.dc, nullptr, 0, 0));
    // In MM_TWIPS a unit is 1/1440 inch and y grows upwards, so logical units are no longer
    // pixels.
    SetMapMode(dib.dc, MM_TWIPS);
    EXPECT_FALSE(DrawPictureInDib(dib.dc, &picture, 0, 0));
    EXPECT_EQ(0u, dib.At(0, 0));
}

// Where the fill cannot go straight into a DIB, the caller is told to use GDI+.
TEST(FillOpaqueInDib, LeavesOtherDcsAndMappingsToGdiplus) {
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));  // the 1 x 1 monochrome stock bitmap
    EXPECT_FALSE(FillOpaqueInDib(memory, RGB(1, 2, 3), RECT{0, 0, 1, 1}));
    EXPECT_FALSE(FillOpaqueInDib(nullptr, RGB(1, 2, 3), RECT{0, 0, 1, 1}));
    DibInDc dib(4, 4, false);
    // Left 3 lies beyond right 1. This is refused, unlike an empty rectangle with equal edges,
    // which counts as done.
    EXPECT_FALSE(FillOpaqueInDib(dib.dc, RGB(1, 2, 3), RECT{3, 0, 1, 2})) << "an inverted rectangle";
    SetMapMode(dib.dc, MM_TWIPS);
    EXPECT_FALSE(FillOpaqueInDib(dib.dc, RGB(1, 2, 3), RECT{0, 0, 1, 1}));
    EXPECT_EQ(0u, dib.At(0, 0));
}

}  // namespace
