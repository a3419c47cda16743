/*
 * Checks PngOutlineText by drawing text into bitmaps and reading single pixels back, and by
 * comparing measured sizes. The fixture supplies a font family, a graphics that carries only the
 * settings, and output bitmaps that live until the test ends. Most drawing tests first find where
 * the bare block glyph lies and then sample at offsets from its edges, so they do not depend on
 * the font's exact metrics. The later tests cover measuring, LOGFONTW fonts and drawing without an
 * output.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ToolkitTestSupport.h"
#include "outlinetext/PngOutlineText.h"

using namespace TextDesign;

namespace {

constexpr wchar_t kBlock[] = L"\x2588";  // a full block: clean vertical edges
constexpr int kEm = 40;
constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kRed = 0xFFFF0000;
constexpr Gdiplus::ARGB kBlue = 0xFF0000FF;
constexpr Gdiplus::ARGB kGreen = 0xFF00FF00;

class OutlineTextTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        // The font must be installed on the test machine; if it is not, the assertion below fails
        // in SetUp and the test body does not run.
        family.reset(new Gdiplus::FontFamily(L"DejaVu Sans"));
        ASSERT_EQ(Gdiplus::Ok, family->GetLastStatus());
        // One pixel is enough, because the tests look for the ink in m_pPngBitmap and not here.
        settingsBitmap.reset(new Gdiplus::Bitmap(1, 1, PixelFormat32bppARGB));
        settings.reset(new Gdiplus::Graphics(settingsBitmap.get()));
        settings->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        settings->SetPageUnit(Gdiplus::UnitPixel);
    }
    // A fresh output bitmap of the size, filled with the colour.
    Gdiplus::Bitmap* Output(int width, int height, Gdiplus::ARGB fill = 0) {
        // The vector holds pointers, so when it grows the bitmaps stay where they are and the
        // addresses returned earlier remain valid. Tests rely on this when they compare two
        // outputs.
        outputs.emplace_back(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
        // The graphics is a temporary that is gone at the end of the statement, before the caller
        // draws into the bitmap. The default fill of 0 is fully transparent, so later alpha shows
        // only what was drawn.
        Gdiplus::Graphics(outputs.back().get()).Clear(Gdiplus::Color(fill));
        return outputs.back().get();
    }
    // Draws the block at (20, 10) into a new 120 x 80 output.
    Gdiplus::Bitmap* DrawBlock(PngOutlineText& text, Gdiplus::ARGB fill = 0) {
        text.m_pPngBitmap = Output(120, 80, fill);
        EXPECT_TRUE(text.DrawString(settings.get(), family.get(), Gdiplus::FontStyleRegular, kEm, kBlock, 20, 10, nullptr));
        return text.m_pPngBitmap;
    }
    // Where the block's letters alone lie (no decoration).
    RECT LetterBounds() {
        PngOutlineText plain;
        // An outline of colour 0 is fully transparent, so its stroke leaves no ink and only the
        // white fill is found.
        plain.TextOutline(kWhite, 0, 0);
        // The limit of 127 leaves out faint antialiased edge pixels, so the bounds follow the
        // solid part of the glyph.
        return InkBounds(DrawBlock(plain), 127);
    }
    static RECT InkBounds(Gdiplus::Bitmap* bitmap, int alphaAbove = 0) { return BitmapInkBounds(bitmap, alphaAbove); }

    std::unique_ptr<Gdiplus::FontFamily> family;
    std::unique_ptr<Gdiplus::Bitmap> settingsBitmap;
    // Declared after settingsBitmap and therefore destroyed before it, while the bitmap it draws
    // on still exists.
    std::unique_ptr<Gdiplus::Graphics> settings;
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> outputs;
};

TEST_F(OutlineTextTest, WithoutAStyleDrawingSucceedsAndChangesNothing) {
    PngOutlineText text;
    Gdiplus::Bitmap* output = DrawBlock(text, kBlue);
    EXPECT_EQ(kBlue, BitmapPixel(output, 30, 30));
    // The opaque blue fill counts as ink, so the bounds cover the whole bitmap.
    EXPECT_EQ((RECT{0, 0, 120, 80}), InkBounds(output));
    // A missing graphics fails even where a missing style does not.
    EXPECT_FALSE(text.DrawString(nullptr, family.get(), Gdiplus::FontStyleRegular, kEm, kBlock, 0, 0, nullptr));
}

TEST_F(OutlineTextTest, GlowPilesUpOneStrokePerPixelOfThickness) {
    const RECT letters = LetterBounds();
    // The tests sample several pixels inside the block, which needs a glyph wide enough for that.
    ASSERT_GT(letters.right - letters.left, 15);
    const int midY = (letters.top + letters.bottom) / 2;

    PngOutlineText none;
    none.TextGlow(kWhite, 0x18000000, 0);  // the fill alone
    EXPECT_EQ(letters, InkBounds(DrawBlock(none), 127));
    EXPECT_EQ(0, AlphaOf(BitmapPixel(none.m_pPngBitmap, letters.left - 2, midY)));

    PngOutlineText glow;
    glow.TextGlow(kWhite, 0x18000000, 12);
    Gdiplus::Bitmap* output = DrawBlock(glow);
    EXPECT_EQ(kWhite, BitmapPixel(output, (letters.left + letters.right) / 2, midY));
    // Twelve strokes of alpha 24 overlap at the edge, the widest two 5 to 6 pixels out.
    const int nearAlpha = AlphaOf(BitmapPixel(output, letters.left - 1, midY));
    // This pixel lies 5 to 6 out: the pen of width 12 covers it and that of width 11 about half of
    // it, giving an alpha near 24 + 11 = 35. The pixel next to the letter gets at least eleven
    // full strokes, and 1 - (231/255)^11 of 255 is about 169. The limits below leave room for
    // antialiasing.
    const int farAlpha = AlphaOf(BitmapPixel(output, letters.left - 6, midY));
    EXPECT_GT(nearAlpha, 140);
    EXPECT_GT(farAlpha, 10);
    EXPECT_LT(farAlpha, 70);
    // The widest pen reaches 6 pixels, so nothing may be left here.
    EXPECT_EQ(0, AlphaOf(BitmapPixel(output, letters.left - 9, midY)));
}

TEST_F(OutlineTextTest, OutlinesLieAroundTheLetters) {
    const RECT letters = LetterBounds();
    const int midY = (letters.top + letters.bottom) / 2;
    PngOutlineText single;
    single.TextOutline(kRed, kBlue, 6);
    Gdiplus::Bitmap* output = DrawBlock(single);
    EXPECT_EQ(kRed, BitmapPixel(output, letters.left + 5, midY));
    // A pen of width 6 reaches 3 pixels out: this pixel lies inside that band, and the one at 5
    // beyond it.
    EXPECT_EQ(kBlue, BitmapPixel(output, letters.left - 2, midY));
    EXPECT_EQ(0, AlphaOf(BitmapPixel(output, letters.left - 5, midY)));

    PngOutlineText twice;
    twice.TextDblOutline(kRed, kGreen, kBlue, 4, 4);  // inner band 2 pixels, outer to 4
    output = DrawBlock(twice);
    EXPECT_EQ(kRed, BitmapPixel(output, letters.left + 5, midY));
    EXPECT_EQ(kGreen, BitmapPixel(output, letters.left - 1, midY));
    EXPECT_EQ(kBlue, BitmapPixel(output, letters.left - 3, midY));
    EXPECT_EQ(0, AlphaOf(BitmapPixel(output, letters.left - 6, midY)));

    // A zero thickness still strokes, with a pen of the thinnest width.
    PngOutlineText hairline;
    // The text colour is fully transparent, so any ink found must come from the stroke.
    hairline.TextOutline(0x00000000, kBlue, 0);
    output = DrawBlock(hairline);
    EXPECT_GT(AlphaOf(BitmapPixel(output, letters.left, midY)), 0);
}

TEST_F(OutlineTextTest, ShadowReplacesTheOutputPixelsAtItsOffset) {
    const RECT letters = LetterBounds();
    const int midY = (letters.top + letters.bottom) / 2;
    PngOutlineText text;
    text.TextOutline(kWhite, 0, 0);
    text.Shadow(kRed, 2, 6, 6);
    text.SetPngImage(0, 120, 80);
    text.EnableShadow(true);
    Gdiplus::Bitmap* output = DrawBlock(text, kBlue);
    EXPECT_EQ(kWhite, BitmapPixel(output, letters.left + 4, midY));
    // The shifted letters span left + 6 to right + 6, so this point is inside the shadow yet
    // outside the text.
    EXPECT_EQ(kRed, BitmapPixel(output, letters.right + 3, midY + 6));  // beside the text, shifted
    EXPECT_EQ(kBlue, BitmapPixel(output, letters.right + 12, midY));    // beyond the shadow
    // Its x lies within the shadow, so only the downward shift of 6 keeps this pixel blue.
    EXPECT_EQ(kBlue, BitmapPixel(output, letters.right + 3, letters.top + 2));  // above the shadow's top
}

TEST_F(OutlineTextTest, AHalfTransparentShadowIsWrittenNotBlended) {
    const RECT letters = LetterBounds();
    const int midY = (letters.top + letters.bottom) / 2;
    PngOutlineText text;
    text.TextOutline(kWhite, 0, 0);
    text.Shadow(0x80FF0000, 2, 6, 6);
    text.SetPngImage(0, 120, 80);
    text.EnableShadow(true);
    // Blending over opaque blue would keep the alpha at 0xFF and mix in blue; the expected
    // 0x80FF0000 shows that the old pixel was replaced.
    Gdiplus::Bitmap* output = DrawBlock(text, kBlue);
    // The shadow colour with the density as alpha, in place of the opaque blue.
    EXPECT_EQ(0x80FF0000u, BitmapPixel(output, letters.right + 3, midY + 6));
    EXPECT_EQ(kWhite, BitmapPixel(output, letters.right - 3, midY + 6));  // the text drawn over it
    EXPECT_EQ(kBlue, BitmapPixel(output, letters.right + 12, midY + 6));
}

TEST_F(OutlineTextTest, ShadowNeedsItsAreaAndStyle) {
    PngOutlineText plain;
    plain.TextOutline(kWhite, 0, 0);
    Gdiplus::Bitmap* expected = DrawBlock(plain, kBlue);

    PngOutlineText noArea;  // enabled, but neither SetPngImage nor SetBitmap
    noArea.TextOutline(kWhite, 0, 0);
    noArea.Shadow(kRed, 2, 6, 6);
    noArea.EnableShadow(true);
    PngOutlineText noStyle;  // an area, but the shadow style was dropped
    noStyle.TextOutline(kWhite, 0, 0);
    noStyle.Shadow(kRed, 2, 6, 6);
    Gdiplus::Bitmap area(120, 80, PixelFormat32bppARGB);
    noStyle.SetBitmap(&area);
    // Comes after SetBitmap, so the area is still set and the dropped style is the only thing
    // missing.
    noStyle.SetNullShadow();
    noStyle.EnableShadow(true);
    for (PngOutlineText* text : {&noArea, &noStyle}) {
        Gdiplus::Bitmap* output = DrawBlock(*text, kBlue);
        // Every third pixel in both directions gives 40 x 27 samples, enough to catch a shadow
        // without reading the whole bitmap.
        for (int y = 0; y < 80; y += 3)
            for (int x = 0; x < 120; x += 3) ASSERT_EQ(BitmapPixel(expected, x, y), BitmapPixel(output, x, y));
    }
}

TEST_F(OutlineTextTest, MeasuringCountsTheDecorationAndTheShadow) {
    auto measure = [&](PngOutlineText& text, float* width, float* height) {
        return text.MeasureString(settings.get(), family.get(), Gdiplus::FontStyleRegular, kEm, L"Wheel", 0, 0,
                                  nullptr, width, height);
    };
    PngOutlineText thin, thick;
    thin.TextOutline(kWhite, kBlue, 2);
    thick.TextOutline(kWhite, kBlue, 4);
    float thinWidth = 0, thinHeight = 0, thickWidth = 0, thickHeight = 0;
    ASSERT_TRUE(measure(thin, &thinWidth, &thinHeight));
    ASSERT_TRUE(measure(thick, &thickWidth, &thickHeight));
    // Same text and origin, so the sizes differ only by the decoration: 4 - 2 = 2 on each axis.
    EXPECT_FLOAT_EQ(thinWidth + 2, thickWidth);
    EXPECT_FLOAT_EQ(thinHeight + 2, thickHeight);

    // A shadow of thickness 4 at (5, 5) covers the text: its size plus the offset.
    PngOutlineText shadowed;
    shadowed.TextOutline(kWhite, kBlue, 2);
    shadowed.Shadow(kRed, 4, 5, 5);
    shadowed.EnableShadow(true);
    float width = 0, height = 0;
    ASSERT_TRUE(measure(shadowed, &width, &height));
    // The thick outline has the shadow's thickness of 4, so its size stands for the shadow's own
    // extent before the offset of 5.
    EXPECT_FLOAT_EQ(thickWidth + 5, width);
    EXPECT_FLOAT_EQ(thickHeight + 5, height);

    // A shadow smaller than the text's glow: the text's own size.
    PngOutlineText glow;
    glow.TextGlow(kWhite, 0x18000000, 12);
    glow.Shadow(kRed, 0, 5, 5);
    glow.EnableShadow(true);
    ASSERT_TRUE(measure(glow, &width, &height));
    // The shadow needs 0 + 5 beyond the letters and the glow 12, so the larger one wins: 12 - 2 =
    // 10 more than the thin outline.
    EXPECT_FLOAT_EQ(thinWidth + 10, width);
    EXPECT_FLOAT_EQ(thinHeight + 10, height);

    PngOutlineText none;
    // Measuring without a style fails, whereas drawing without one succeeds.
    EXPECT_FALSE(measure(none, &width, &height));
    EXPECT_FALSE(thin.MeasureString(nullptr, family.get(), Gdiplus::FontStyleRegular, kEm, L"x", 0, 0, nullptr,
                                    &width, &height));
}

TEST_F(OutlineTextTest, AMeasuredBitmapHoldsTheWholeGlow) {
    // How the wheel uses it: measure at (0, 0), make the bitmap, draw.
    PngOutlineText text;
    text.TextGlow(kWhite, 0x18000000, 12);
    float width = 0, height = 0;
    ASSERT_TRUE(text.MeasureString(settings.get(), family.get(), Gdiplus::FontStyleBold, kEm, L"42", 0, 0, nullptr,
                                   &width, &height));
    // The 40 spare pixels keep ink that runs past the measured size visible to the check; an exact
    // bitmap would cut it off unnoticed.
    text.m_pPngBitmap = Output(static_cast<int>(width) + 40, static_cast<int>(height) + 40);
    ASSERT_TRUE(text.DrawString(settings.get(), family.get(), Gdiplus::FontStyleBold, kEm, L"42", 0, 0, nullptr));
    const RECT ink = InkBounds(text.m_pPngBitmap);
    EXPECT_LE(ink.right, static_cast<int>(width) + 1);
    EXPECT_LE(ink.bottom, static_cast<int>(height) + 1);
    // The measured width includes all 12 of the thickness while the glow reaches only 6 to the
    // right, so the ink ends a little short of it. This limit catches a measurement that is far
    // too large.
    EXPECT_GT(ink.right, static_cast<int>(width) - 12);
}

TEST_F(OutlineTextTest, GdiFontsDrawAndMeasureLikeFontFamilies) {
    LOGFONTW font = {};
    // A negative height asks GDI for the character height instead of the cell height, which
    // matches the em size given to GDI+.
    font.lfHeight = -kEm;
    wcscpy(font.lfFaceName, L"DejaVu Sans");
    PngOutlineText text;
    text.TextOutline(kRed, kBlue, 2);
    float gdiWidth = 0, gdiHeight = 0;
    ASSERT_TRUE(text.GdiMeasureString(settings.get(), &font, L"Wheel", 0, 0, &gdiWidth, &gdiHeight));
    float width = 0, height = 0;
    ASSERT_TRUE(text.MeasureString(settings.get(), family.get(), Gdiplus::FontStyleRegular, kEm, L"Wheel", 0, 0,
                                   nullptr, &width, &height));
    // GDI and GDI+ lay text out with different spacing, so the widths only have to be close.
    EXPECT_NEAR(width, gdiWidth, 10);
    float tightWidth = 0, tightHeight = 0;
    ASSERT_TRUE(text.GdiMeasureTightSize(settings.get(), &font, L"Wheel", 0, 0, &tightWidth, &tightHeight));
    EXPECT_LT(tightWidth, gdiWidth);  // without the space before the first letter
    EXPECT_LT(tightHeight, gdiHeight);

    text.m_pPngBitmap = Output(160, 80);
    ASSERT_TRUE(text.GdiDrawString(settings.get(), &font, L"Wheel", 10, 10));
    const RECT ink = InkBounds(text.m_pPngBitmap, 127);
    EXPECT_GE(ink.left, 8);
    // Taking off the outline's 2 leaves the distance from the origin to the right edge of the
    // letters; the ink is counted from the drawing position, 10.
    EXPECT_NEAR(gdiWidth - 2, ink.right - 10, 6);
    // Empty text yields no path, which is reported as a failure.
    EXPECT_FALSE(text.GdiDrawString(settings.get(), &font, L"", 10, 10));
}

TEST_F(OutlineTextTest, DrawingWithoutAnOutputImageFails) {
    PngOutlineText text;
    // With a style, a graphics and a text all present, the unset m_pPngBitmap is the only cause
    // left for the failure.
    text.TextGlow(kWhite, 0x18000000, 2);
    EXPECT_FALSE(text.DrawString(settings.get(), family.get(), Gdiplus::FontStyleRegular, kEm, L"x", 0, 0, nullptr));
}

}  // namespace
