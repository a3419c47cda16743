#include "classlib/DibSurface.h"

#include <gtest/gtest.h>

namespace {

BYTE Alpha(DWORD argb) { return static_cast<BYTE>(argb >> 24); }
BYTE Red(DWORD argb) { return static_cast<BYTE>(argb >> 16); }

TEST(CDibSurface, GdiplusDrawingKeepsAlpha) {
    CGdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.IsOk());
    CDibSurface surface;
    ASSERT_TRUE(surface.Create(64, 32));
    EXPECT_EQ(0u, surface.PixelAt(5, 5));
    {
        auto g = surface.CreateGraphics();
        ASSERT_TRUE(g);
        Gdiplus::SolidBrush opaque(Gdiplus::Color(255, 255, 0, 0));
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

TEST(CDibSurface, RejectsEmptySizes) {
    CDibSurface surface;
    EXPECT_FALSE(surface.Create(0, 10));
    EXPECT_EQ(nullptr, surface.CreateGraphics());
    EXPECT_EQ(0u, surface.PixelAt(0, 0));
}

}  // namespace
