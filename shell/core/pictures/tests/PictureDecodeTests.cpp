#include "pictures/PictureDecode.h"

#include <gtest/gtest.h>

#include "PictureSamples.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"

namespace {

class PictureDecode : public GdiplusTest {};

// Every format the decoder takes: the ordinary pictures decode at their size, the
// crafted ones never reach the decoder.
TEST_F(PictureDecode, EachFormatIsDecodedOnlyWithinTheBounds) {
    for (const PictureSample& sample : PictureSamples()) {
        SCOPED_TRACE(sample.name);
        PictureFacts facts;
        const std::unique_ptr<Gdiplus::Bitmap> bitmap =
            DecodeBoundedPicture(sample.bytes.data(), sample.bytes.size(), &facts);
        ASSERT_EQ(sample.decodable, bitmap != nullptr);
        if (!bitmap) continue;
        EXPECT_EQ(static_cast<UINT>(sample.width), bitmap->GetWidth());
        EXPECT_EQ(static_cast<UINT>(sample.height), bitmap->GetHeight());
        // The bitmap keeps its own copy of the bytes: it still draws once they are gone.
        Gdiplus::Bitmap target(8, 8, PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&target);
        EXPECT_EQ(Gdiplus::Ok, graphics.DrawImage(bitmap.get(), 0, 0, 8, 8));
    }
}

TEST_F(PictureDecode, AFileIsReadWholeAndDecodedFromWhatWasRead) {
    CTempFolder folder;
    const CString path = folder / L"picture.gif";
    ASSERT_TRUE(WritePictureFile(path, GifPicture(false, 30, 20)));
    PictureFacts facts;
    std::unique_ptr<Gdiplus::Bitmap> bitmap = LoadBoundedPicture(path, &facts);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(PictureFormat::gif, facts.format);
    // Nothing holds the file: it can be replaced while the picture lives, and the
    // picture stays the one that was read.
    ASSERT_TRUE(WritePictureFile(folder / L"other.gif", GifPicture(false, 40000, 2)));
    EXPECT_TRUE(MoveFileExW(folder / L"other.gif", path, MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(30u, bitmap->GetWidth());
    Gdiplus::Bitmap target(8, 8, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&target);
    EXPECT_EQ(Gdiplus::Ok, graphics.DrawImage(bitmap.get(), 0, 0, 8, 8));
    EXPECT_FALSE(LoadBoundedPicture(path));
}

TEST(PictureFile, FailuresSayWhy) {
    CTempFolder folder;
    std::vector<uint8_t> bytes = {1, 2, 3};
    EXPECT_EQ(PictureFileStatus::notFound, ReadPictureFile(folder / L"missing.png", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(PictureFileStatus::notFound, ReadPictureFile(nullptr, bytes));
    EXPECT_EQ(PictureFileStatus::unreadable, ReadPictureFile(folder.Path(), bytes));  // a folder

    const CString empty = folder / L"empty.png";
    CTempFolder::WriteBytes(empty, "", 0);
    EXPECT_EQ(PictureFileStatus::unreadable, ReadPictureFile(empty, bytes));

    // Longer than any picture within the bounds needs: refused before it is read.
    const CString huge = folder / L"huge.bmp";
    HANDLE file = CreateFileW(huge, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(kMaxPictureFileBytes) + 1;
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    EXPECT_EQ(PictureFileStatus::tooLarge, ReadPictureFile(huge, bytes));
    EXPECT_TRUE(bytes.empty());

    const CString small = folder / L"small.png";
    CTempFolder::WriteBytes(small, "12345", 5);
    const volatile LONG stop = 1;
    EXPECT_EQ(PictureFileStatus::stopped, ReadPictureFile(small, bytes, &stop));
    EXPECT_EQ(PictureFileStatus::ok, ReadPictureFile(small, bytes));
    EXPECT_EQ(5u, bytes.size());
}

}  // namespace
