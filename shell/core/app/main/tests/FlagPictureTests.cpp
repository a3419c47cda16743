// A language's flag: drawn fitted from its file, decoded once, and a file that is
// no picture never answers as drawn.
#include <gtest/gtest.h>

#include "FlagPicture.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "imagecache/ImageCache.h"

namespace {

class FlagPictureTest : public GdiplusTest {
protected:
    CString FlagPath() const { return folder / L"de.png"; }

    CTempFolder folder;
    CImageCache cache{folder.Path()};
};

TEST_F(FlagPictureTest, AFlagIsDrawnFittedAndDecodedOnceForEveryLaterDrawing) {
    ASSERT_TRUE(SolidPng(FlagPath(), 40, 20, 0xFF112233));
    SurfaceDC first(20, 20);
    ASSERT_TRUE(DrawFlagPicture(&cache, FlagPath(), first.dc()->GetSafeHdc(), 20, 20));
    EXPECT_EQ((RECT{0, 5, 20, 15}), first.InkBounds());  // 2:1, centred
    // The file is changed: the row's next redraws still show what was decoded.
    ASSERT_TRUE(SolidPng(FlagPath(), 40, 20, 0xFF445566));
    SurfaceDC again(20, 20);
    ASSERT_TRUE(DrawFlagPicture(&cache, FlagPath(), again.dc()->GetSafeHdc(), 20, 20));
    EXPECT_EQ(first.At(10, 10), again.At(10, 10));
    EXPECT_EQ(1u, cache.GetPathEntryCount());
    // Without a cache it is read at each drawing.
    SurfaceDC uncached(20, 20);
    ASSERT_TRUE(DrawFlagPicture(nullptr, FlagPath(), uncached.dc()->GetSafeHdc(), 20, 20));
    EXPECT_NE(first.At(10, 10), uncached.At(10, 10));
}

TEST_F(FlagPictureTest, AMissingFileOrOneThatIsNoPictureIsNotDrawn) {
    const char text[] = "not a picture";
    CTempFolder::WriteBytes(folder / L"fr.png", text, sizeof(text) - 1);
    struct Case {
        const wchar_t* name;
    } cases[] = {{L"fr.png"}, {L"it.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceDC target(20, 20);
        for (CImageCache* with : {&cache, static_cast<CImageCache*>(nullptr)})
            EXPECT_FALSE(DrawFlagPicture(with, folder / c.name, target.dc()->GetSafeHdc(), 20, 20));
        EXPECT_EQ((RECT{0, 0, 0, 0}), target.InkBounds());
    }
    EXPECT_EQ(0u, cache.GetPathEntryCount());
}

}  // namespace
