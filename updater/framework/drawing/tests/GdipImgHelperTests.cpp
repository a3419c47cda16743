/*
 * These tests draw pictures onto a small memory surface and read the pixels back. Each test fills
 * a picture from a resource, a file or a memory block, draws it onto a surface and checks its
 * size, the bounds of what was painted or single pixels. An empty bounds rectangle means that
 * nothing was painted, which is how a failed load shows. Alpha and colour key are plain fields
 * read at drawing time, so they are set before the draw they should affect.
 */
#include "framework/drawing/GdipImgHelper.h"

#include <gtest/gtest.h>

#include "PictureSamples.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "UiTestImageIds.h"

using wizet::CGdipImgHelper;

namespace {

class UpdImgHelperTest : public GdiplusTest {};

// A failed load must leave an object that can still be asked for its size and drawn. Both bad rows
// therefore run through the same calls as the good one and expect 0 x 0 and no ink.
TEST_F(UpdImgHelperTest, PngResourcesLoadAndBadOnesLeaveNoPicture) {
    struct Case {
        UINT id;
        BOOL loaded;
        int width, height;
    } cases[] = {
        {IDP_TEST_RED_8X4, TRUE, 8, 4},
        {IDP_TEST_MISSING, FALSE, 0, 0},
        {IDP_TEST_NOT_A_PICTURE, FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CGdipImgHelper picture;
        EXPECT_EQ(c.loaded, picture.LoadFromResource(c.id, L"PNG"));
        EXPECT_EQ(c.width, picture.GetWidth());
        EXPECT_EQ(c.height, picture.GetHeight());
        SurfaceDC target(20, 20);
        picture.Draw(target.dc(), 0, 0, 20, 20);
        // The 8 x 4 picture is stretched over the whole 20 x 20 surface, so a good load inks every
        // edge of it.
        EXPECT_EQ(c.loaded ? (RECT{0, 0, 20, 20}) : (RECT{0, 0, 0, 0}), target.InkBounds());
    }
}

TEST_F(UpdImgHelperTest, ALoadReplacesThePreviousPictureEvenWhenItFails) {
    CGdipImgHelper picture;
    ASSERT_TRUE(picture.LoadFromResource(IDP_TEST_RED_8X4));
    EXPECT_FALSE(picture.LoadFromResource(IDP_TEST_MISSING));
    // Width 0 rather than 8 shows that the red picture was let go before the new load was known to
    // fail.
    EXPECT_EQ(0, picture.GetWidth());
}

TEST_F(UpdImgHelperTest, DrawStretchesWithTheOverallAlpha) {
    CGdipImgHelper picture;
    ASSERT_TRUE(picture.LoadFromResource(IDP_TEST_RED_8X4));
    SurfaceDC opaque(30, 20);
    picture.Draw(opaque.dc(), 2, 3, 20, 10);
    const RECT ink = opaque.InkBounds();  // edges may blend by a pixel
    // Target x 2 with width 20 ends at 22, and y 3 with height 10 ends at 13; right and bottom are
    // exclusive.
    EXPECT_NEAR(2, ink.left, 1);
    EXPECT_NEAR(3, ink.top, 1);
    EXPECT_NEAR(22, ink.right, 1);
    EXPECT_NEAR(13, ink.bottom, 1);
    // The point (12, 8) is the middle of the target, far from the blended edges, so its colour
    // must be exact.
    EXPECT_EQ(0xFFFF0000u, opaque.At(12, 8));

    picture.m_nAlpha = 128;
    SurfaceDC faded(30, 20);
    picture.Draw(faded.dc(), 2, 3, 20, 10);
    EXPECT_NEAR(128, AlphaOf(faded.At(12, 8)), 1);
    // In premultiplied form full red at alpha 128 is stored as 255 x 128 / 255 = 128, not as 255.
    EXPECT_NEAR(128, RedOf(faded.At(12, 8)), 1);  // premultiplied
    EXPECT_EQ(0, GreenOf(faded.At(12, 8)));

    picture.Draw(nullptr, 0, 0, 10, 10);  // no device context: nothing happens
}

TEST_F(UpdImgHelperTest, PicturePixelsKeepTheirOwnAlpha) {
    CGdipImgHelper picture;
    ASSERT_TRUE(picture.LoadFromResource(IDP_TEST_HALFBLUE_4X4));
    SurfaceDC target(4, 4);
    picture.Draw(target.dc(), 0, 0, 4, 4);
    // The overall alpha is left at its default here, so the half transparency can come only from
    // the picture's own pixels.
    EXPECT_NEAR(128, AlphaOf(target.At(1, 1)), 1);
    EXPECT_NEAR(128, BlueOf(target.At(1, 1)), 1);
}

TEST_F(UpdImgHelperTest, ColourKeyRemovesItsColour) {
    CGdipImgHelper picture;
    ASSERT_TRUE(picture.LoadFromResource(IDP_TEST_RED_8X4));
    // The key equals the colour of the whole picture, so removing it leaves nothing to paint.
    picture.m_colorKey = RGB(255, 0, 0);
    SurfaceDC target(8, 4);
    picture.Draw(target.dc(), 0, 0, 8, 4);
    EXPECT_EQ((RECT{0, 0, 0, 0}), target.InkBounds());
}

TEST_F(UpdImgHelperTest, FilesLoadByAnsiPathAndDrawPartTakesTheSourceRectangle) {
    CTempFolder folder;
    const CString path = folder / L"stripes.png";
    // Columns 0 to 9 are red and columns 10 to 19 blue, so a wrong source rectangle shows up as
    // red.
    ASSERT_TRUE(SavePng(path, 20, 10, [](int x, int) { return x < 10 ? 0xFFFF0000u : 0xFF0000FFu; }));
    CGdipImgHelper picture;
    ASSERT_TRUE(picture.LoadFromFile(CStringA(path).GetString()));
    EXPECT_EQ(CStringA(path), picture.m_strPath);
    EXPECT_EQ(20, picture.GetWidth());

    SurfaceDC target(40, 10);
    picture.DrawPart(target.dc(), 0, 0, 40, 10, 10, 0, 10, 10);  // the blue half, stretched
    // Both ends are probed: drawing the whole picture would put source column 1, a red one, at x =
    // 3.
    EXPECT_EQ(0xFF0000FFu, target.At(3, 5));
    EXPECT_EQ(0xFF0000FFu, target.At(36, 5));
}

TEST_F(UpdImgHelperTest, AMissingFileStillMakesAPictureThatDrawsNothing) {
    CGdipImgHelper picture;
    // The result is TRUE although the file does not exist, so a caller learns of the failure from
    // the width, not from the return value.
    EXPECT_TRUE(picture.LoadFromFile("C:\\no such folder\\none.png"));
    EXPECT_EQ(0, picture.GetWidth());
    SurfaceDC target(10, 10);
    picture.Draw(target.dc(), 0, 0, 10, 10);
    EXPECT_EQ((RECT{0, 0, 0, 0}), target.InkBounds());
}

// Banner pictures come from the network: whatever their format, one that claims
// more pixels than any picture may have is never decoded, from a file or from memory.
TEST_F(UpdImgHelperTest, EachFormatIsDecodedOnlyWithinTheBounds) {
    CTempFolder folder;
    for (const PictureSample& sample : PictureSamples()) {
        SCOPED_TRACE(sample.name);
        const int width = sample.decodable ? sample.width : 0;
        const int height = sample.decodable ? sample.height : 0;
        // The name has no extension, so only the bytes tell the format, and each sample overwrites
        // the one before.
        const CString path = folder / L"banner";
        ASSERT_TRUE(WritePictureFile(path, sample.bytes));
        CGdipImgHelper fromFile;
        EXPECT_TRUE(fromFile.LoadFromFile(path));
        EXPECT_EQ(width, fromFile.GetWidth());
        EXPECT_EQ(height, fromFile.GetHeight());

        CGdipImgHelper fromMemory;
        // Loading from memory reports a refused picture by its result, while loading from a file
        // returns TRUE and shows it only as size 0.
        EXPECT_EQ(sample.decodable ? TRUE : FALSE, fromMemory.LoadFromMemory(sample.bytes.data(), sample.bytes.size()));
        EXPECT_EQ(width, fromMemory.GetWidth());
        EXPECT_EQ(height, fromMemory.GetHeight());
        SurfaceDC target(10, 10);
        fromMemory.Draw(target.dc(), 0, 0, 10, 10);
        EXPECT_EQ(sample.decodable, target.InkBounds() == (RECT{0, 0, 10, 10}));
    }
}

TEST_F(UpdImgHelperTest, ResizeMakesANewPictureOnlyForANewValidSize) {
    CGdipImgHelper picture;
    ASSERT_TRUE(picture.LoadFromResource(IDP_TEST_WHITE_20X10));
    // The pointer serves only for comparison: the same address after a call means that no new
    // bitmap was made.
    Gdiplus::Bitmap* original = picture.GetImage();
    picture.Resize(20, 10);
    EXPECT_EQ(original, picture.GetImage());
    picture.Resize(-1, 5);
    EXPECT_EQ(original, picture.GetImage());

    // 20 x 150 / 100 = 30 and 10 x 150 / 100 = 15.
    picture.ResizeByZoom(150);  // 30 x 15
    EXPECT_EQ(30, picture.GetWidth());
    EXPECT_EQ(15, picture.GetHeight());
    SurfaceDC target(30, 15);
    picture.Draw(target.dc(), 0, 0, 30, 15);
    EXPECT_EQ(0xFFFFFFFFu, target.At(15, 7));

    picture.Free();
    picture.Resize(5, 5);  // no picture: nothing
    EXPECT_EQ(0, picture.GetWidth());
}

}  // namespace
