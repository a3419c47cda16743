/*
 * Checks the drawing surfaces by reading pixels back and by asking GDI whether handles are still
 * alive. CMemBitmapDC serves as the canvas for the fill and frame tests, while PaintTarget stands
 * in for a window DC with a clip box in the CMemDC tests. The layered-window helper is tried
 * against libraries that differ in what they export.
 */
#include <gtest/gtest.h>

#include "classlib/DibSurface.h"
#include "surface/FillRectOpaque.h"
#include "surface/LayeredWindowHelperST.h"
#include "surface/MemBitmapDC.h"
#include "surface/MemDC.h"
#include "surface/PresentedFrame.h"

namespace {

class Surfaces : public ::testing::Test {
protected:
    // Starts before the test body and ends after it, so GDI+ is up for as long as the test's own
    // surfaces exist.
    CGdiplusSession m_gdiplus;
};

// GetObjectType gives 0 for a handle that names no object, which is how a deleted bitmap shows.
bool IsGdiObject(HGDIOBJ object) { return GetObjectType(object) != 0; }

TEST_F(Surfaces, MemBitmapDCKeepsItsDCAndMakesBitmapsOnlyForNewSizes) {
    CMemBitmapDC surface;
    ASSERT_NE(nullptr, surface.GetSafeHdc());
    EXPECT_EQ(surface.GetSafeHdc(), surface.GetDC()->GetSafeHdc());
    EXPECT_FALSE(surface.HasBitmap());
    BITMAP info = {};
    info.bmWidth = 77;
    surface.GetBitmapInfo(&info);
    EXPECT_EQ(77, info.bmWidth);  // untouched without a bitmap

    ASSERT_TRUE(surface.Resize(40, 30));
    surface.GetBitmapInfo(&info);
    EXPECT_EQ(40, info.bmWidth);
    EXPECT_EQ(30, info.bmHeight);
    EXPECT_EQ(32, info.bmBitsPixel);
    const HBITMAP first = surface.Surface().GetBitmap();
    EXPECT_TRUE(surface.Resize(40, 30));
    // The same handle means that no new bitmap was made for an unchanged size.
    EXPECT_EQ(first, surface.Surface().GetBitmap());

    const HDC dc = surface.GetSafeHdc();
    EXPECT_TRUE(surface.Resize(50, 30));
    // The old bitmap must be deleted, not just replaced, while the DC that held it stays the same.
    EXPECT_FALSE(IsGdiObject(first));
    EXPECT_EQ(dc, surface.GetSafeHdc());

    const HBITMAP second = surface.Surface().GetBitmap();
    // A side of 0 or less drops the bitmap, so the result is FALSE although nothing failed.
    EXPECT_FALSE(surface.Resize(0, 30));
    EXPECT_FALSE(IsGdiObject(second));
    EXPECT_FALSE(surface.Resize(20, -1));
    EXPECT_EQ(dc, surface.GetSafeHdc());
}

// A layered dialog resets its surface before every frame: the new frame starts
// transparent, on the same bitmap while the size stays (no bitmap made or leaked per
// frame), on a new one once the size changes.
TEST_F(Surfaces, ResetThenResizeGivesATransparentFrame) {
    CMemBitmapDC surface;
    RECT all = {0, 0, 16, 16};
    ASSERT_TRUE(surface.Resize(16, 16));
    const HBITMAP first = surface.Surface().GetBitmap();
    for (int frame = 0; frame < 200; ++frame) {
        surface.Reset();
        ASSERT_TRUE(surface.Resize(16, 16));
        ASSERT_EQ(first, surface.Surface().GetBitmap());
        ASSERT_EQ(0u, surface.Surface().PixelAt(3, 3)) << "frame " << frame;
        // Leaves the bitmap opaque at the end of each pass, so the check for 0 in the next pass
        // fails if the clearing is left out.
        FillRectOpaque(surface.GetDC(), RGB(1, 2, 3), &all);
    }
    surface.Reset();
    ASSERT_TRUE(surface.Resize(20, 16));
    EXPECT_FALSE(IsGdiObject(first));
    EXPECT_EQ(0u, surface.Surface().PixelAt(3, 3));
    EXPECT_EQ(20, surface.Width());
}

TEST_F(Surfaces, FillRectOpaqueGivesFullAlphaInsideOnly) {
    CMemBitmapDC surface;
    ASSERT_TRUE(surface.Resize(20, 20));
    const RECT rect = {5, 6, 10, 12};
    FillRectOpaque(surface.GetDC(), RGB(0x12, 0x34, 0x56), &rect);
    // The rectangle's right and bottom are exclusive: x = 9 and y = 11 are the last filled, and 10
    // and 12 stay transparent.
    EXPECT_EQ(0xFF123456u, surface.Surface().PixelAt(5, 6));
    EXPECT_EQ(0xFF123456u, surface.Surface().PixelAt(9, 11));
    EXPECT_EQ(0u, surface.Surface().PixelAt(10, 11));
    EXPECT_EQ(0u, surface.Surface().PixelAt(9, 12));
    EXPECT_EQ(0u, surface.Surface().PixelAt(4, 6));

    // Both calls must return without drawing, and the null DC without being dereferenced.
    FillRectOpaque(surface.GetDC(), RGB(255, 255, 255), nullptr);
    FillRectOpaque(nullptr, RGB(255, 255, 255), &rect);
    EXPECT_EQ(0u, surface.Surface().PixelAt(0, 0));
}

// A target DC over a 32-bpp DIB whose clip box is a part of it.
class PaintTarget {
public:
    PaintTarget() {
        m_surface.Create(40, 30);
        m_dc.Attach(m_surface.GetDC());
        // Gives a clip box of 10 to 30 by 5 to 25 inside the 40 by 30 surface, so there are pixels
        // on every side that painting must not reach.
        HRGN clip = CreateRectRgn(10, 5, 30, 25);
        SelectClipRgn(m_surface.GetDC(), clip);
        // SelectClipRgn works on a copy of the region, so the handle can go at once.
        DeleteObject(clip);
        SetBkColor(m_surface.GetDC(), RGB(0, 0, 0xFF));
    }
    // The DC belongs to m_surface; without the detach, m_dc's destructor would delete it as well.
    ~PaintTarget() { m_dc.Detach(); }
    CDC& DC() { return m_dc; }
    // Alpha is masked off because plain GDI drawing does not keep it; only the colour is compared.
    DWORD Pixel(int x, int y) const { return m_surface.PixelAt(x, y) & 0xFFFFFF; }

private:
    CDibSurface m_surface;
    CDC m_dc;
};

TEST_F(Surfaces, MemDCPaintsOffScreenAndCopiesTheClipBoxBackAtTheEnd) {
    PaintTarget target;
    {
        // The inner block ends the CMemDC's life, and its destructor does the copy that the checks
        // after the block look for.
        CMemDC paint(&target.DC());
        ASSERT_TRUE(paint.IsOffScreen());
        EXPECT_EQ(10, paint.GetRect().left);
        EXPECT_EQ(25, paint.GetRect().bottom);
        // These coordinates work unchanged only because the off-screen DC's origin is set to the
        // clip box's corner.
        const RECT square = {12, 7, 14, 9};  // target coordinates
        paint.FillSolidRect(&square, RGB(0xFF, 0, 0));
        EXPECT_EQ(0u, target.Pixel(12, 7));  // nothing reaches the target yet
    }
    EXPECT_EQ(0xFF0000u, target.Pixel(12, 7));
    EXPECT_EQ(0x0000FFu, target.Pixel(20, 20));  // the background colour fills the rest
    EXPECT_EQ(0u, target.Pixel(5, 5));           // outside the clip box
}

TEST_F(Surfaces, MemDCOnAPrinterDrawsStraightThroughAndLeavesTheDC) {
    PaintTarget target;
    // Only the flag is set; the DC is still a memory DC, so the pixels can be read back.
    target.DC().m_bPrinting = TRUE;
    {
        CMemDC paint(&target.DC());
        EXPECT_FALSE(paint.IsOffScreen());
        EXPECT_TRUE(paint.IsPrinting());
        const RECT square = {12, 7, 14, 9};
        paint.FillSolidRect(&square, RGB(0xFF, 0, 0));
        // Checked while paint is still alive: the drawing has already reached the target without a
        // copy.
        EXPECT_EQ(0xFF0000u, target.Pixel(12, 7));
    }
    // The borrowed handle must survive the CMemDC; GetObjectType would give 0 had the DC been
    // deleted with it.
    EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(target.DC().GetSafeHdc()));
    EXPECT_EQ(0xFF0000u, target.Pixel(12, 7));
}

TEST(LayeredWindowHelper, AnswersByWhatTheLibraryOffers) {
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    struct Case {
        LPCWSTR library;
        BOOL expected;
    } cases[] = {
        {L"no-such-library.dll", TRUE},  // nothing to call: nothing done
        {L"kernel32.dll", FALSE},        // no such entry
        {L"USER32.dll", FALSE},          // the real call, refused for a null window
    };
    for (const Case& c : cases) {
        CLayeredWindowHelperST helper(c.library);
        EXPECT_EQ(c.expected, helper.UpdateLayeredWindow(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                                         &blend, ULW_ALPHA))
            << c.library;
    }
}

// A frame is the one presented last only when its pixels, the surface's size, where it
// goes, the part shown and the alpha are all the same.
TEST_F(Surfaces, APresentedFrameIsTheSameOnlyWithTheSamePixelsPlaceAndAlpha) {
    CMemBitmapDC surface;
    ASSERT_TRUE(surface.Resize(40, 30));
    const RECT all = {0, 0, 40, 30};
    FillRectOpaque(surface.GetDC(), RGB(10, 20, 30), &all);
    // Fetches the bitmap's description on every call, so each frame hashes the pixels as they are
    // at that moment.
    const auto frameNow = [&](POINT destination, SIZE size, POINT source, BYTE alpha) {
        BITMAP bitmap = {};
        surface.GetBitmapInfo(&bitmap);
        return PresentedFrame::Of(bitmap, destination, size, source, alpha);
    };
    const POINT at = {100, 50}, origin = {0, 0};
    const SIZE whole = {40, 30};
    const PresentedFrame first = frameNow(at, whole, origin, 255);
    EXPECT_EQ(first, frameNow(at, whole, origin, 255));
    EXPECT_NE(first, frameNow({101, 50}, whole, origin, 255)) << "moved";
    EXPECT_NE(first, frameNow(at, {40, 29}, origin, 255)) << "another size shown";
    EXPECT_NE(first, frameNow(at, whole, {0, 1}, 255)) << "another part shown";
    EXPECT_NE(first, frameNow(at, whole, origin, 254)) << "another alpha";

    // The very last pixel of the surface, and blue changes only from 30 to 31, so the hash has to
    // cover the bits to their end.
    const RECT pixel = {39, 29, 40, 30};
    FillRectOpaque(surface.GetDC(), RGB(10, 20, 31), &pixel);
    EXPECT_NE(first, frameNow(at, whole, origin, 255)) << "one pixel changed";
    FillRectOpaque(surface.GetDC(), RGB(10, 20, 30), &pixel);
    // The hash depends on the bits alone, not on how often they were written, so restoring the
    // pixel restores equality.
    EXPECT_EQ(first, frameNow(at, whole, origin, 255)) << "the pixel back";

    // 30 by 40 holds the same 1200 pixels, or 4800 bytes, as 40 by 30, so the number of bytes
    // cannot tell the two apart.
    ASSERT_TRUE(surface.Resize(30, 40));
    FillRectOpaque(surface.GetDC(), RGB(10, 20, 30), &all);
    EXPECT_NE(first, frameNow(at, whole, origin, 255)) << "a surface of other sides";
}

}  // namespace
