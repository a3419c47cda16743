/*
 * Checks loading, drawing, resizing and handle conversion by looking at the pixels that come out.
 * Most tests build a small bitmap from a colour function, hand it to a helper, draw it on an
 * off-screen surface and then compare single pixels or the bounds of the painted area. The loading
 * tests write files to a temporary folder and judge the result by the picture's size, because
 * LoadFromFile returns TRUE even on failure.
 */
#include "imghelper/GdipImgHelper.h"

#include <gtest/gtest.h>

#include "classlib/DibSurface.h"

#include "PictureSamples.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"

namespace {

// Written as ARGB with alpha in the top byte and colours not premultiplied. A COLORREF made by
// RGB() has red in its lowest byte, so the two forms are not interchangeable.
constexpr DWORD kMagenta = 0xFFFF00FF;
constexpr DWORD kHalfMagenta = 0x80FF00FF;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;

class ImgHelperTest : public GdiplusTest {};

// Every format the decoder takes: an ordinary picture loads at its size; one whose
// bytes claim more pixels than any picture may have, or hide their size where a
// careless reader does not look, is never decoded and loads as one that cannot be.
TEST_F(ImgHelperTest, EachFormatIsDecodedOnlyWithinTheBounds) {
    CTempFolder folder;
    for (const PictureSample& sample : PictureSamples()) {
        SCOPED_TRACE(sample.name);
        // The samples share one name without an extension, so nothing in the path hints at the
        // format.
        const CString path = folder / L"picture";
        ASSERT_TRUE(WritePictureFile(path, sample.bytes));
        CGdipImgHelper picture;
        // TRUE is expected for undecodable samples too; the size of 0 below is what sets them
        // apart.
        EXPECT_TRUE(picture.LoadFromFile(path));
        EXPECT_EQ(sample.decodable ? static_cast<UINT>(sample.width) : 0u, picture.GetWidth());
        EXPECT_EQ(sample.decodable ? static_cast<UINT>(sample.height) : 0u, picture.GetHeight());
    }
}

// Four 10-pixel-wide stripes: magenta, half-transparent magenta, red, blue.
CGdipImgHelper* StripedPicture(CGdipImgHelper* picture) {
    const DWORD stripes[4] = {kMagenta, kHalfMagenta, kRed, kBlue};
    // Integer division picks the stripe: x = 15 gives index 1, the half-transparent magenta. The
    // helper owns the new bitmap from here on.
    picture->SetImage(MakeBitmap(40, 10, [&](int x, int) { return stripes[x / 10]; }));
    return picture;
}

TEST_F(ImgHelperTest, ColourKeyRemovesEveryPixelOfItsColourWhateverTheirAlpha) {
    CGdipImgHelper picture;
    // The key carries no alpha, so it has to match the opaque and the half-transparent magenta
    // stripe alike.
    StripedPicture(&picture)->m_colorKey = RGB(255, 0, 255);
    SurfaceDC target(40, 10);
    picture.Draw(target.dc(), 0, 0, 40, 10);
    // The probes at 5, 15, 25 and 35 sit mid-stripe, away from the colour borders.
    EXPECT_EQ(0u, target.At(5, 5));
    EXPECT_EQ(0u, target.At(15, 5));
    EXPECT_EQ(kRed, target.At(25, 5));
    EXPECT_EQ(kBlue, target.At(35, 5));
}

TEST_F(ImgHelperTest, OverallAlphaScalesOpacity) {
    CGdipImgHelper picture;
    picture.SetImage(MakeBitmap(10, 10, [](int, int) { return kRed; }));
    // The picture is drawn at its own size, but an alpha other than 255 rules out the direct copy,
    // so this goes through the image attributes.
    picture.m_nAlpha = 128;
    SurfaceDC target(10, 10);
    picture.Draw(target.dc(), 0, 0, 10, 10);
    const DWORD pixel = target.At(5, 5);
    // Opaque red scaled by 128/255 has alpha 128, and its premultiplied red falls from 255 to 128
    // as well. One step either way is left for rounding.
    EXPECT_NEAR(128, AlphaOf(pixel), 1);
    EXPECT_NEAR(128, RedOf(pixel), 1);  // premultiplied
    EXPECT_EQ(0, GreenOf(pixel));
}

TEST_F(ImgHelperTest, GreyRenderingWeighsTheChannels) {
    CGdipImgHelper picture;
    picture.SetImage(MakeBitmap(10, 10, [](int, int) { return 0xFFC86432; }));  // 200, 100, 50
    SurfaceDC target(10, 10);
    picture.Draw(target.dc(), 0, 0, 10, 10, FALSE, TRUE);
    const DWORD pixel = target.At(5, 5);
    // 60 + 59 + 5.5 = 124.5, so the tolerance of 1 accepts rounding in either direction.
    const double grey = 0.3 * 200 + 0.59 * 100 + 0.11 * 50;
    EXPECT_EQ(255, AlphaOf(pixel));
    EXPECT_NEAR(grey, RedOf(pixel), 1.0);
    EXPECT_NEAR(grey, GreenOf(pixel), 1.0);
    EXPECT_NEAR(grey, BlueOf(pixel), 1.0);
}

TEST_F(ImgHelperTest, DrawStretchesIntoTheRectangleAndSkipsEmptyOnes) {
    CGdipImgHelper picture;
    picture.SetImage(MakeBitmap(10, 10, [](int, int) { return kGreen; }));
    SurfaceDC target(60, 40);
    // A width of 0 must leave the surface untouched, so the bounds below are still empty for the
    // next drawing.
    picture.Draw(target.dc(), 10, 5, 0, 20);
    EXPECT_EQ((RECT{0, 0, 0, 0}), target.InkBounds());
    picture.Draw(target.dc(), 10, 5, 40, 20, TRUE);
    // Right and bottom are exclusive: 10 + 40 = 50 and 5 + 20 = 25.
    EXPECT_EQ((RECT{10, 5, 50, 25}), target.InkBounds());
    picture.Draw(nullptr, 0, 0, 10, 10);  // no device context: nothing, no crash
}

TEST_F(ImgHelperTest, DrawAtUsesTheOwnSizeAndIgnoresKeyAndAlpha) {
    CGdipImgHelper picture;
    picture.SetImage(MakeBitmap(12, 7, [](int, int) { return kMagenta; }));
    // With this key Draw would remove the whole picture, and with this alpha it would nearly fade
    // out, so full magenta below proves that DrawAt applies neither.
    picture.m_colorKey = RGB(255, 0, 255);
    picture.m_nAlpha = 10;
    SurfaceDC target(40, 40);
    picture.DrawAt(target.dc(), 3, 4);
    // The 12x7 picture at (3, 4) ends at 3 + 12 = 15 and 4 + 7 = 11.
    EXPECT_EQ((RECT{3, 4, 15, 11}), target.InkBounds(127));
    EXPECT_EQ(kMagenta, target.At(8, 8));
}

// At its own size a picture's pixels land one to one: drawn with the high-quality
// interpolation or without, by Draw or DrawAt, it leaves the pixels GDI+ leaves.
TEST_F(ImgHelperTest, AtItsOwnSizeAPictureGivesGdiplusPixelsWhateverTheInterpolation) {
    CGdipImgHelper picture;
    StripedPicture(&picture);
    // Larger than the 40x10 picture, so the comparison also catches pixels painted outside its
    // rectangle.
    SurfaceDC reference(50, 20);
    {
        // Drawn by GDI+ directly, without the helper's shortcut, as the yardstick. The enclosing
        // block destroys the graphics before the surface is read.
        auto g = CSurfaceGraphics::FromDC(reference.dc()->GetSafeHdc());
        ASSERT_TRUE(g);
        g->Get().SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g->Get().DrawImage(picture.GetImage(), 5, 6, 40, 10);
    }
    // Both methods run with both qualities, each on a fresh surface. The half-transparent stripe
    // makes the test cover blending as well as plain copying.
    for (BOOL highQuality : {FALSE, TRUE})
        for (bool drawAt : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (drawAt ? "DrawAt" : "Draw") << (highQuality ? ", high quality" : ""));
            SurfaceDC target(50, 20);
            if (drawAt) picture.DrawAt(target.dc(), 5, 6, highQuality);
            else picture.Draw(target.dc(), 5, 6, 40, 10, highQuality);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 50; ++x)
                    ASSERT_EQ(reference.At(x, y), target.At(x, y)) << "at " << x << "," << y;
        }
}

TEST_F(ImgHelperTest, DrawFitCenteredKeepsTheAspectRatio) {
    // The third case is a square picture in a wide box: ratio 1 against 60/90, so the height of 60
    // decides, the width becomes 60 and x is (90 - 60) / 2 = 15.
    struct Case {
        int imageWidth, imageHeight, boxWidth, boxHeight;
        RECT drawn;
    } cases[] = {
        {200, 100, 100, 100, {0, 25, 100, 75}},  // wide picture: full width, centred vertically
        {50, 100, 100, 100, {25, 0, 75, 100}},   // tall picture: full height, centred horizontally
        {30, 30, 90, 60, {15, 0, 75, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.imageWidth << "x" << c.imageHeight);
        CGdipImgHelper picture;
        picture.SetImage(MakeBitmap(c.imageWidth, c.imageHeight, [](int, int) { return kBlue; }));
        SurfaceDC target(c.boxWidth, c.boxHeight);
        picture.DrawFitCentered(target.dc(), c.boxWidth, c.boxHeight);
        // The blue fills the whole picture, so the painted bounds are exactly the rectangle that
        // was computed.
        EXPECT_EQ(c.drawn, target.InkBounds());
    }
}

TEST_F(ImgHelperTest, CropResizeTakesTheCentredSquare) {
    // Red up to x = 50, green from 50 to 250, blue beyond: the centred square is all green.
    CGdipImgHelper wide;
    // The crop starts at (300 - 200) / 2 = 50 and is 200 wide, which is exactly the green band. A
    // crop off by more than a little would bring in red or blue.
    wide.SetImage(MakeBitmap(300, 200, [](int x, int) { return x < 50 ? kRed : x < 250 ? kGreen : kBlue; }));
    CropResizeImage(&wide, 64, 64);
    ASSERT_EQ(64u, wide.GetWidth());
    ASSERT_EQ(64u, wide.GetHeight());
    // The probes keep one pixel away from the edges, where interpolation may mix in the
    // neighbouring band.
    for (int x : {1, 32, 62}) EXPECT_EQ(kGreen, BitmapPixel(wide.GetImage(), x, 32)) << x;

    CGdipImgHelper tall;
    // The same check for the other axis: the square covers y from 100 to 200.
    tall.SetImage(MakeBitmap(100, 300, [](int, int y) { return y < 100 ? kRed : y < 200 ? kGreen : kBlue; }));
    CropResizeImage(&tall, 20, 20);
    for (int y : {1, 10, 18}) EXPECT_EQ(kGreen, BitmapPixel(tall.GetImage(), 10, y)) << y;
}

TEST_F(ImgHelperTest, ResizeReplacesThePictureUnlessTheSizeIsCurrent) {
    CGdipImgHelper picture;
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 30, 20, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The helper owns the section from here on, so the test never deletes it itself.
    ASSERT_TRUE(picture.SetFromHBitmap(dib));
    Gdiplus::Bitmap* original = picture.GetImage();

    ResizeImage(&picture, 30, 20, TRUE);
    // Comparing pointers shows that the very same bitmap was kept, not an equal copy, and the
    // handle with it.
    EXPECT_EQ(original, picture.GetImage());
    EXPECT_EQ(dib, picture.m_hBitmap);
    // A negative size is ignored, even though it differs from the current one.
    ResizeImage(&picture, -1, 20, TRUE);
    EXPECT_EQ(original, picture.GetImage());

    ResizeImage(&picture, 60, 10, FALSE);
    EXPECT_EQ(60u, picture.GetWidth());
    EXPECT_EQ(10u, picture.GetHeight());
    EXPECT_EQ(nullptr, picture.m_hBitmap);  // dropped (and deleted) with the old picture
    // GetObjectType gives 0 for a handle that is no longer valid, which shows that the section was
    // deleted and not merely forgotten.
    EXPECT_EQ(0, GetObjectType(dib));

    CGdipImgHelper empty;
    // Without a picture there is nothing to scale, so no blank 10x10 bitmap may appear.
    ResizeImage(&empty, 10, 10, FALSE);
    EXPECT_EQ(nullptr, empty.GetImage());
}

TEST_F(ImgHelperTest, SetFromHBitmapTurnsBottomUpRowsUpright) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 3, 1, 32, BI_RGB};  // positive height: bottom-up
    DWORD* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_TRUE(dib);
    // Rows are four pixels wide and start at indexes 0, 4 and 8. The middle row is not written,
    // and the test does not look at it.
    for (int i = 0; i < 4; ++i) {
        bits[i] = 0xFF0000FF;      // first row in memory: the picture's bottom row, blue
        bits[8 + i] = 0x80800000;  // last row in memory: the top row, half-transparent red (premultiplied)
    }
    CGdipImgHelper picture;
    ASSERT_TRUE(picture.SetFromHBitmap(dib));
    EXPECT_EQ(Gdiplus::PixelFormat(PixelFormat32bppPARGB), picture.GetImage()->GetPixelFormat());
    const DWORD top = BitmapPixel(picture.GetImage(), 1, 0);
    EXPECT_NEAR(0x80, AlphaOf(top), 1);
    // The colour reads back without premultiplication: 0x80 red at alpha 0x80 is full red, 255.
    EXPECT_EQ(255, RedOf(top));
    EXPECT_EQ(kBlue, BitmapPixel(picture.GetImage(), 1, 2));

    HBITMAP mono = CreateBitmap(4, 4, 1, 1, nullptr);  // not a 32-bit DIB: refused
    CGdipImgHelper other;
    // The refused handle still belongs to the helper, which deletes it on destruction, so there is
    // no cleanup here.
    EXPECT_FALSE(other.SetFromHBitmap(mono));
    EXPECT_EQ(0u, other.GetWidth());
}

TEST_F(ImgHelperTest, LoadFromFileOfAMissingOrBrokenFileGivesAnEmptyPicture) {
    CTempFolder folder;
    // The length of 13 covers the text without its closing zero.
    CTempFolder::WriteBytes(folder / L"broken.png", "not a picture", 13);
    // Unequal sides, so that swapped width and height would show below.
    ASSERT_TRUE(SolidPng(folder / L"good.png", 7, 5, kRed));
    for (LPCWSTR name : {L"missing.png", L"broken.png"}) {
        CGdipImgHelper picture;
        EXPECT_TRUE(picture.LoadFromFile(folder / name)) << name;
        EXPECT_EQ(0u, picture.GetWidth());
        EXPECT_EQ(0u, picture.GetHeight());
        SurfaceDC target(10, 10);
        // Drawing an empty picture must be harmless, since callers get TRUE from the load and may
        // draw without testing the size.
        picture.Draw(target.dc(), 0, 0, 10, 10);
        EXPECT_EQ((RECT{0, 0, 0, 0}), target.InkBounds());
    }
    CGdipImgHelper picture;
    EXPECT_TRUE(picture.LoadFromFile(folder / L"good.png"));
    EXPECT_EQ(7u, picture.GetWidth());
    EXPECT_EQ(5u, picture.GetHeight());
    EXPECT_EQ(CString(folder / L"good.png"), picture.m_strPath);
}

}  // namespace
