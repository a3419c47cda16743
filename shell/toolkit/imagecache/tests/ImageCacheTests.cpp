#include "imagecache/ImageCache.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "ToolkitTestSupport.h"

namespace {

struct PictureSize {
    int width, height;
    bool operator==(const PictureSize& other) const { return width == other.width && height == other.height; }
};
void PrintTo(const PictureSize& s, std::ostream* out) { *out << s.width << " x " << s.height; }

constexpr int kIvg = 10000;          // \Img\IVG.png
constexpr int kIvgAgain = 10005;     // the same file
constexpr int kPicturePlus = 1045;   // \Img\PicturePlus.png, HD-scaled
constexpr int kLvign = 10100;        // \Img\LVIGN.png, not written

// A program folder with two pictures of 100 x 50.
class ImageCacheTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        CreateDirectoryW(folder / L"Img", nullptr);
        ASSERT_TRUE(SolidPng(IvgPath(), 100, 50, 0xFF336699));
        ASSERT_TRUE(SolidPng(folder / L"Img\\PicturePlus.png", 100, 50, 0xFF996633));
    }
    CString IvgPath() const { return folder / L"Img\\IVG.png"; }
    static PictureSize SizeOf(const CGdipImgHelper* image) {
        return image ? PictureSize{static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight())} : PictureSize{-1, -1};
    }

    CTempFolder folder;
    CImageCache cache{folder.Path()};
};

TEST_F(ImageCacheTest, PicturesAreScaledByTheirScaleAndFactors) {
    cache.SetScale(1.8, 1.0);
    struct Case {
        int id;
        double factorX, factorY;
        PictureSize size;
    } cases[] = {
        {kIvg, 1.0, 1.0, {180, 90}},
        {kPicturePlus, 1.0, 1.0, {100, 50}},  // the HD scale
        {kIvg, 0.5, 1.0, {90, 90}},           // only horizontally
        {kPicturePlus, 1.0, 0.25, {100, 13}}, // 12.5 rounds up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CGdipImgHelper* image = cache.GetImage(c.id, c.factorX, c.factorY);
        ASSERT_TRUE(image);
        EXPECT_EQ(c.size, SizeOf(image));
        EXPECT_EQ(c.id == kIvg ? 0xFF336699u : 0xFF996633u, BitmapPixel(image->GetImage(), 5, 5));
    }
}

TEST_F(ImageCacheTest, SameFactorsReuseThePictureWithoutReadingTheFile) {
    cache.SetScale(2.0, 1.0);  // a scaled copy: GDI+ no longer holds the file open
    CGdipImgHelper* first = cache.GetImage(kIvg);
    ASSERT_TRUE(first);
    Gdiplus::Bitmap* bitmap = first->GetImage();
    ASSERT_TRUE(DeleteFileW(IvgPath()));  // a second read would now find nothing
    EXPECT_EQ(first, cache.GetImage(kIvg));
    EXPECT_EQ(bitmap, first->GetImage());
    EXPECT_EQ((PictureSize{200, 100}), SizeOf(first));
    // Another factor reloads inside the same object: the file is gone, so it is empty.
    EXPECT_EQ(first, cache.GetImage(kIvg, 0.5, 0.5));
    EXPECT_EQ((PictureSize{0, 0}), SizeOf(first));
}

TEST_F(ImageCacheTest, IdsSharingAFileKeepTheirOwnEntries) {
    CGdipImgHelper* a = cache.GetImage(kIvg, 1.0, 1.0);
    CGdipImgHelper* b = cache.GetImage(kIvgAgain, 0.5, 0.5);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ((PictureSize{100, 50}), SizeOf(a));
    EXPECT_EQ((PictureSize{50, 25}), SizeOf(b));
    EXPECT_EQ(2u, cache.GetIdEntryCount());
}

TEST_F(ImageCacheTest, SizedRequestsResizeExactlyAndSwitchingReloads) {
    CGdipImgHelper* sized = cache.GetImageSized(kIvg, 64, 64);
    ASSERT_TRUE(sized);
    EXPECT_EQ((PictureSize{64, 64}), SizeOf(sized));
    Gdiplus::Bitmap* bitmap = sized->GetImage();
    EXPECT_EQ(sized, cache.GetImageSized(kIvg, 64, 64));
    EXPECT_EQ(bitmap, sized->GetImage());
    ASSERT_TRUE(DeleteFileW(IvgPath()));
    // Switching between the sized and the scaled request reads the file again.
    CGdipImgHelper* scaled = cache.GetImage(kIvg, 1.0, 1.0);
    EXPECT_EQ(sized, scaled);
    EXPECT_EQ((PictureSize{0, 0}), SizeOf(scaled));
    EXPECT_EQ(1u, cache.GetIdEntryCount());
}

TEST_F(ImageCacheTest, ScaleChangesDropOnlyTheIdPictures) {
    cache.SetScale(1.5, 1.0);
    CGdipImgHelper* image = cache.GetImage(kIvg);
    Gdiplus::Bitmap* bitmap = image->GetImage();
    auto* stored = new CGdipImgHelper;
    cache.AddByPath(stored, L"C:\\pics\\a.jpg", 64, 64, 1);
    cache.SetScale(1.5, 1.0);
    EXPECT_EQ(1u, cache.GetIdEntryCount());
    EXPECT_EQ(bitmap, cache.GetImage(kIvg)->GetImage());
    cache.SetScale(1.5, 0.5);
    EXPECT_EQ(0u, cache.GetIdEntryCount());
    EXPECT_EQ(stored, cache.FindByPath(L"C:\\pics\\a.jpg", 64, 64, 1));
    EXPECT_EQ(0.5, cache.GetHdScale());
    cache.ClearAll();
    EXPECT_EQ(0u, cache.GetPathEntryCount());
    EXPECT_EQ(nullptr, cache.FindByPath(L"C:\\pics\\a.jpg", 64, 64, 1));
}

TEST_F(ImageCacheTest, PathEntriesMatchAnyCaseButExactKeys) {
    auto* first = new CGdipImgHelper;
    cache.AddByPath(first, L"C:\\Pics\\Holiday.JPG", 120, 90, 0);
    EXPECT_EQ(first, cache.FindByPath(L"c:\\pics\\holiday.jpg", 120, 90, 0));
    EXPECT_EQ(nullptr, cache.FindByPath(L"c:\\pics\\holiday.jpg", 120, 90, 1));
    EXPECT_EQ(nullptr, cache.FindByPath(L"c:\\pics\\holiday.jpg", 90, 120, 0));
    EXPECT_EQ(nullptr, cache.FindByPath(nullptr, 120, 90, 0));

    // The same path and keys: the new picture takes the old one's place; the old one
    // stays usable for a drawer that found it before, until the cache is cleared.
    ASSERT_TRUE(first->LoadFromFile(IvgPath()));
    auto* second = new CGdipImgHelper;
    cache.AddByPath(second, L"C:\\PICS\\holiday.jpg", 120, 90, 0);
    EXPECT_EQ(second, cache.FindByPath(L"C:\\Pics\\Holiday.JPG", 120, 90, 0));
    EXPECT_EQ((PictureSize{100, 50}), SizeOf(first));
    EXPECT_EQ(1u, cache.GetPathEntryCount());
    cache.AddByPath(second, L"C:\\PICS\\holiday.jpg", 120, 90, 0);  // again: kept, not deleted
    EXPECT_EQ(second, cache.FindByPath(L"C:\\Pics\\Holiday.JPG", 120, 90, 0));
    cache.AddByPath(new CGdipImgHelper, L"C:\\PICS\\holiday.jpg", 120, 90, 2);
    EXPECT_EQ(2u, cache.GetPathEntryCount());
}

TEST_F(ImageCacheTest, UnknownIdsGiveNothingAndPicturelessIdsGiveEmptyPictures) {
    for (int id : {12000, 10118, 30139}) {
        EXPECT_EQ(nullptr, cache.GetImage(id)) << id;
        EXPECT_EQ(nullptr, cache.GetImageSized(id, 10, 10)) << id;
    }
    EXPECT_EQ(0u, cache.GetIdEntryCount());
    for (int id : {1047, kLvign}) {  // a bare extension; a file that is not there
        CGdipImgHelper* image = cache.GetImage(id);
        ASSERT_TRUE(image) << id;
        EXPECT_EQ((PictureSize{0, 0}), SizeOf(image));
        SurfaceDC target(10, 10);
        image->Draw(target.dc(), 0, 0, 10, 10);
        EXPECT_EQ((RECT{0, 0, 0, 0}), target.InkBounds());
    }
    // Each missing file is reported once, however often its picture is asked for.
    cache.SetScale(2.0, 2.0);
    cache.GetImage(kLvign);
    cache.GetImageSized(kLvign, 8, 8);
    CString lvign, bare;
    ASSERT_TRUE(cache.GetImagePath(kLvign, &lvign, nullptr));
    ASSERT_TRUE(cache.GetImagePath(1047, &bare, nullptr));
    EXPECT_EQ((std::vector<CString>{bare, lvign}), cache.GetMissingFiles());
    cache.GetImage(kIvg);
    EXPECT_EQ(2u, cache.GetMissingFiles().size());
}

TEST_F(ImageCacheTest, PathsComeFromTheBaseFolderAndTheTable) {
    CString path;
    BOOL hd = -1;
    ASSERT_TRUE(cache.GetImagePath(kPicturePlus, &path, &hd));
    EXPECT_EQ(folder.Path() + L"\\Img\\PicturePlus.png", path);
    EXPECT_TRUE(hd);
    EXPECT_FALSE(cache.GetImagePath(12000, &path, &hd));

    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path()));
    CImageCache fromCurrent;
    SetCurrentDirectoryW(before);
    EXPECT_EQ(0, fromCurrent.GetBaseFolder().CompareNoCase(folder.Path()));
    EXPECT_EQ((PictureSize{100, 50}), SizeOf(fromCurrent.GetImage(kIvg)));
}

TEST(ImageCacheInstance, IsCreatedOnceAndReplaceable) {
    CImageCache* first = CImageCache::Instance();
    EXPECT_EQ(first, CImageCache::Instance());
    EXPECT_EQ(1.0, first->GetStandardScale());
    auto* replacement = new CImageCache(L"C:\\");
    CImageCache::SetInstance(replacement);
    EXPECT_EQ(replacement, CImageCache::Instance());
    CImageCache::SetInstance(nullptr);
}

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(PumpOneMessage, DispatchesOneMessageAndLeavesQuitForTheMainLoop) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PumpOneMessageTest";
    RegisterClassW(&wc);
    HWND window = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(window);
    int received = 0;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&received));
    PumpOneMessage();  // empty queue: nothing
    PostMessageW(window, WM_APP, 0, 0);
    PostMessageW(window, WM_APP, 0, 0);
    PumpOneMessage();
    EXPECT_EQ(1, received);
    PumpOneMessage();
    EXPECT_EQ(2, received);

    PostQuitMessage(7);
    PumpOneMessage();
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
    EXPECT_EQ(7u, msg.wParam);
    DestroyWindow(window);
}

}  // namespace
