/*
 * Tests the picture cache, its decoding ahead and PumpOneMessage against real PNG files, windows
 * and messages. The fixture gives each test its own program folder and cache; a second fixture
 * adds a hidden window to which the worker posts its message. Many tests delete a picture file
 * midway: a later request that still gives the right size was served from memory, and one that
 * gives 0 x 0 went back to the file. The last two tests need no fixture and work on the
 * process-wide cache and the thread's message queue.
 */
#include "imagecache/ImageCache.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "imghelper/GdiplusWork.h"
#include "ToolkitTestSupport.h"

namespace {

struct PictureSize {
    int width, height;
    bool operator==(const PictureSize& other) const { return width == other.width && height == other.height; }
};
// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints sizes such as
// "100 x 50" instead of raw bytes.
void PrintTo(const PictureSize& s, std::ostream* out) { *out << s.width << " x " << s.height; }

constexpr int kIvg = 10000;          // \Img\IVG.png
constexpr int kIvgAgain = 10005;     // the same file
constexpr int kPicturePlus = 1045;   // \Img\PicturePlus.png, HD-scaled
constexpr int kLvign = 10100;        // \Img\LVIGN.png, not written

// A program folder with two pictures of 100 x 50.
class ImageCacheTest : public GdiplusTest {
protected:
    // The Img folder has to exist before the pictures are written into it. The two colours differ
    // so that a test can tell from a pixel which file a picture came from.
    void SetUp() override {
        GdiplusTest::SetUp();
        CreateDirectoryW(folder / L"Img", nullptr);
        ASSERT_TRUE(SolidPng(IvgPath(), 100, 50, 0xFF336699));
        ASSERT_TRUE(SolidPng(folder / L"Img\\PicturePlus.png", 100, 50, 0xFF996633));
    }
    CString IvgPath() const { return folder / L"Img\\IVG.png"; }
    // A null picture gives -1 x -1, which keeps it apart from an empty picture of 0 x 0.
    static PictureSize SizeOf(const CGdipImgHelper* image) {
        return image ? PictureSize{static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight())} : PictureSize{-1, -1};
    }

    // Must stay declared before the cache: the cache's initializer reads folder.Path(), and
    // members are destroyed in reverse order, so the cache lets go of its pictures before the
    // folder goes.
    CTempFolder folder;
    CImageCache cache{folder.Path()};
};

TEST_F(ImageCacheTest, PicturesAreScaledByTheirScaleAndFactors) {
    // Unequal scales show which one was applied: 100 x 50 becomes 180 x 90 at the standard scale
    // of 1.8 and stays 100 x 50 at the HD scale of 1.0.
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
        // The point (5, 5) lies inside even the smallest result, 100 x 13.
        EXPECT_EQ(c.id == kIvg ? 0xFF336699u : 0xFF996633u, BitmapPixel(image->GetImage(), 5, 5));
    }
}

TEST_F(ImageCacheTest, SameFactorsReuseThePictureWithoutReadingTheFile) {
    cache.SetScale(2.0, 1.0);  // a scaled copy: GDI+ no longer holds the file open
    CGdipImgHelper* first = cache.GetImage(kIvg);
    ASSERT_TRUE(first);
    // A reload happens inside the same object, so comparing object pointers would not reveal one;
    // an unchanged bitmap pointer does.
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
    // The entry is found by id and not by file, so the factor of 0.5 here must not shrink the
    // picture already handed out for the other id.
    CGdipImgHelper* b = cache.GetImage(kIvgAgain, 0.5, 0.5);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ((PictureSize{100, 50}), SizeOf(a));
    EXPECT_EQ((PictureSize{50, 25}), SizeOf(b));
    EXPECT_EQ(2u, cache.GetIdEntryCount());
}

TEST_F(ImageCacheTest, SizedRequestsResizeExactlyAndSwitchingReloads) {
    // The file's 2:1 shape is not kept: the result has exactly the size asked for.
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
    // Empty because the file is gone, which shows that the 64 x 64 picture was not simply
    // rescaled.
    EXPECT_EQ((PictureSize{0, 0}), SizeOf(scaled));
    // Both kinds of request share the id's one entry, so the pointer from the first now shows the
    // result of the second.
    EXPECT_EQ(1u, cache.GetIdEntryCount());
}

TEST_F(ImageCacheTest, ScaleChangesDropOnlyTheIdPictures) {
    cache.SetScale(1.5, 1.0);
    CGdipImgHelper* image = cache.GetImage(kIvg);
    Gdiplus::Bitmap* bitmap = image->GetImage();
    // The cache owns this object once it is added, so the test never deletes it.
    auto* stored = new CGdipImgHelper;
    cache.AddByPath(stored, L"C:\\pics\\a.jpg", 64, 64, 1);
    // Setting the scales already in force is no change and must keep the entry and its bitmap.
    cache.SetScale(1.5, 1.0);
    EXPECT_EQ(1u, cache.GetIdEntryCount());
    EXPECT_EQ(bitmap, cache.GetImage(kIvg)->GetImage());
    // Changing the HD scale alone also drops pictures of the standard scale. From here on image
    // and bitmap point to freed objects and must not be used.
    cache.SetScale(1.5, 0.5);
    EXPECT_EQ(0u, cache.GetIdEntryCount());
    EXPECT_EQ(stored, cache.FindByPath(L"C:\\pics\\a.jpg", 64, 64, 1));
    EXPECT_EQ(0.5, cache.GetHdScale());
    // This frees stored as well, so afterwards the lookup is compared with null and not with the
    // old pointer.
    cache.ClearAll();
    EXPECT_EQ(0u, cache.GetPathEntryCount());
    EXPECT_EQ(nullptr, cache.FindByPath(L"C:\\pics\\a.jpg", 64, 64, 1));
}

TEST_F(ImageCacheTest, PathEntriesMatchAnyCaseButExactKeys) {
    auto* first = new CGdipImgHelper;
    cache.AddByPath(first, L"C:\\Pics\\Holiday.JPG", 120, 90, 0);
    EXPECT_EQ(first, cache.FindByPath(L"c:\\pics\\holiday.jpg", 120, 90, 0));
    EXPECT_EQ(nullptr, cache.FindByPath(L"c:\\pics\\holiday.jpg", 120, 90, 1));
    // The same numbers in another order do not match: keys are compared position by position.
    EXPECT_EQ(nullptr, cache.FindByPath(L"c:\\pics\\holiday.jpg", 90, 120, 0));
    // A null path is a permitted lookup that finds nothing.
    EXPECT_EQ(nullptr, cache.FindByPath(nullptr, 120, 90, 0));

    // The same path and keys: the new picture takes the old one's place; the old one
    // stays usable for a drawer that found it before, until the cache is cleared.
    ASSERT_TRUE(first->LoadFromFile(IvgPath()));
    auto* second = new CGdipImgHelper;
    cache.AddByPath(second, L"C:\\PICS\\holiday.jpg", 120, 90, 0);
    EXPECT_EQ(second, cache.FindByPath(L"C:\\Pics\\Holiday.JPG", 120, 90, 0));
    // Reading the size touches the replaced object itself, which would fail if the replacement had
    // destroyed it. The picture was loaded into it beforehand so that there is a size to
    // recognise.
    EXPECT_EQ((PictureSize{100, 50}), SizeOf(first));
    EXPECT_EQ(1u, cache.GetPathEntryCount());
    cache.AddByPath(second, L"C:\\PICS\\holiday.jpg", 120, 90, 0);  // again: kept, not deleted
    EXPECT_EQ(second, cache.FindByPath(L"C:\\Pics\\Holiday.JPG", 120, 90, 0));
    // A different third key makes a second entry beside the first instead of replacing it.
    cache.AddByPath(new CGdipImgHelper, L"C:\\PICS\\holiday.jpg", 120, 90, 2);
    EXPECT_EQ(2u, cache.GetPathEntryCount());
}

TEST_F(ImageCacheTest, UnknownIdsGiveNothingAndPicturelessIdsGiveEmptyPictures) {
    for (int id : {12000, 10118, 30139}) {
        EXPECT_EQ(nullptr, cache.GetImage(id)) << id;
        EXPECT_EQ(nullptr, cache.GetImageSized(id, 10, 10)) << id;
    }
    // A failed load must take back the entry it began, or unknown ids would pile up.
    EXPECT_EQ(0u, cache.GetIdEntryCount());
    for (int id : {1047, kLvign}) {  // a bare extension; a file that is not there
        CGdipImgHelper* image = cache.GetImage(id);
        ASSERT_TRUE(image) << id;
        EXPECT_EQ((PictureSize{0, 0}), SizeOf(image));
        // Drawing an empty picture must leave the target untouched, so callers need not test for
        // one.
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
    // The order is that of the first misses: 1047 was asked for before kLvign.
    EXPECT_EQ((std::vector<CString>{bare, lvign}), cache.GetMissingFiles());
    // A picture whose file exists adds nothing to the list.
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
    // The constructor reads the current directory once. The old directory is restored before the
    // checks, so the load below also shows that the cache kept its base folder.
    CImageCache fromCurrent;
    SetCurrentDirectoryW(before);
    EXPECT_EQ(0, fromCurrent.GetBaseFolder().CompareNoCase(folder.Path()));
    EXPECT_EQ((PictureSize{100, 50}), SizeOf(fromCurrent.GetImage(kIvg)));
}

// Decoding ahead: the cache's worker has gone through its ids when its message comes.
class ImageCacheAheadTest : public ImageCacheTest {
protected:
    static constexpr UINT kAheadDone = WM_APP + 7;

    // A message-only window is enough to receive the worker's posted message and is never shown.
    // From the second test on, RegisterClassW fails because the class exists already, so the
    // window is what gets checked.
    void SetUp() override {
        ImageCacheTest::SetUp();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ImageCacheAheadOwner";
        RegisterClassW(&wc);
        owner = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ASSERT_TRUE(owner);
    }
    void TearDown() override {
        DestroyWindow(owner);
        ImageCacheTest::TearDown();
    }
    // The worker's message, posted once it has gone through its requests (within a
    // minute, however slow the machine); false when it never comes.
    bool AheadMessageCame() {
        MSG msg;
        // The filter takes this window's kAheadDone and nothing else. The message is removed
        // without being dispatched, so one posting satisfies one wait.
        for (const DWORD start = GetTickCount(); !PeekMessageW(&msg, owner, kAheadDone, kAheadDone, PM_REMOVE);) {
            // The unsigned difference stays right when the tick counter wraps round to 0.
            if (GetTickCount() - start > 60000) return false;
            // Sleeps until a message is posted, but for 100 ms at most, so that the time limit is
            // checked again.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
        }
        return true;
    }

    // True once the worker said it is through.
    bool WaitUntilAheadIsDone() { return AheadMessageCame() && cache.IsDecodingAheadFinished(); }

    HWND owner = nullptr;
};

TEST_F(ImageCacheAheadTest, PicturesDecodedAheadAreTakenAsGetImageWouldLoadThemWithoutReadingTheFiles) {
    // The expected sizes follow from 100 x 50: 180 x 90 at 1.8, and 50 x 25 at the HD scale of
    // 0.5.
    cache.SetScale(1.8, 0.5);
    cache.DecodeAhead({{kPicturePlus, true}, {kIvg, true}, {kIvg, true}}, owner, kAheadDone);
    ASSERT_TRUE(WaitUntilAheadIsDone());
    EXPECT_EQ(2, cache.GetDecodedAheadCount());  // an id named twice is decoded once
    // Read now, the files would give nothing.
    ASSERT_TRUE(DeleteFileW(IvgPath()));
    ASSERT_TRUE(DeleteFileW(folder / L"Img\\PicturePlus.png"));
    CGdipImgHelper* ivg = cache.GetImage(kIvg);
    ASSERT_TRUE(ivg);
    EXPECT_EQ((PictureSize{180, 90}), SizeOf(ivg));
    EXPECT_EQ(0xFF336699u, BitmapPixel(ivg->GetImage(), 5, 5));
    CGdipImgHelper* hd = cache.GetImage(kPicturePlus);
    ASSERT_TRUE(hd);
    EXPECT_EQ((PictureSize{50, 25}), SizeOf(hd));  // the HD scale
    EXPECT_EQ(0xFF996633u, BitmapPixel(hd->GetImage(), 5, 5));
    // The picture decoded ahead has become an ordinary entry, so asking again returns the same
    // object.
    EXPECT_EQ(ivg, cache.GetImage(kIvg));
    // Other factors are a new load, as for a picture the cache loaded itself.
    EXPECT_EQ((PictureSize{0, 0}), SizeOf(cache.GetImage(kIvg, 0.5, 0.5)));
    EXPECT_EQ(2u, cache.GetIdEntryCount());
}

TEST_F(ImageCacheAheadTest, PicturesOnlyDecodedAheadAreResizedForEachSizeWithoutReadingTheFile) {
    cache.SetScale(2.0, 1.0);
    // What the file gives, for comparison.
    CGdipImgHelper fromFile;
    // Has to be loaded before the file is deleted below.
    ASSERT_TRUE(cache.LoadSized(&fromFile, kIvg, 30, 20, nullptr, nullptr));
    cache.DecodeAhead({{kIvg, false}}, owner, kAheadDone);
    ASSERT_TRUE(WaitUntilAheadIsDone());
    EXPECT_EQ(1, cache.GetDecodedAheadCount());
    ASSERT_TRUE(DeleteFileW(IvgPath()));
    struct Case {
        PictureSize size;
    } cases[] = {{{30, 20}}, {{64, 64}}, {{30, 20}}};  // a switch of sizes resizes again
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width);
        CGdipImgHelper* sized = cache.GetImageSized(kIvg, c.size.width, c.size.height);
        ASSERT_TRUE(sized);
        EXPECT_EQ(c.size, SizeOf(sized));
        EXPECT_EQ(0xFF336699u, BitmapPixel(sized->GetImage(), 5, 5));
        // Compares a whole row, including both edges, where a different way of resizing would show
        // first.
        if (c.size.width == 30)
            for (int x = 0; x < 30; ++x)
                EXPECT_EQ(BitmapPixel(fromFile.GetImage(), x, 10), BitmapPixel(sized->GetImage(), x, 10)) << x;
    }
    // The scaled picture of the same id is made from it too.
    EXPECT_EQ((PictureSize{200, 100}), SizeOf(cache.GetImage(kIvg)));
    // Empty although the file is deleted, so none of these requests went looking for it.
    EXPECT_TRUE(cache.GetMissingFiles().empty());
}

TEST_F(ImageCacheAheadTest, APictureTheCacheHeldAlreadyStaysTheOneHandedOut) {
    cache.SetScale(2.0, 1.0);
    CGdipImgHelper* held = cache.GetImage(kIvg);
    ASSERT_TRUE(held);
    Gdiplus::Bitmap* bitmap = held->GetImage();
    cache.DecodeAhead({{kIvg, true}, {kPicturePlus, true}}, owner, kAheadDone);
    ASSERT_TRUE(WaitUntilAheadIsDone());
    // Asking for an id the cache does not hold makes it take over what the worker has finished. A
    // second kIvg picture among that must not displace the one callers already have.
    ASSERT_TRUE(cache.GetImage(kPicturePlus));
    EXPECT_EQ(held, cache.GetImage(kIvg));
    EXPECT_EQ(bitmap, held->GetImage());
    // One entry per id: kIvg was not added twice.
    EXPECT_EQ(2u, cache.GetIdEntryCount());
}

TEST_F(ImageCacheAheadTest, AScaleChangeOrAClearDropsWhatWasDecodedForTheOldScale) {
    struct Case {
        const char* name;
        bool clear;  // else the scale changes
        PictureSize size;
    } cases[] = {{"scale change", false, {100, 50}}, {"cleared", true, {200, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both calls reset the cache for the next case: the first case leaves the scale at 1.0,
        // and pictures decoded ahead at the same scale would turn DecodeAhead into a no-op.
        cache.SetScale(2.0, 1.0);
        cache.ClearAll();
        cache.DecodeAhead({{kIvg, true}}, owner, kAheadDone);
        ASSERT_TRUE(WaitUntilAheadIsDone());
        // Clearing keeps the scale of 2.0, so the reload gives 200 x 100; the other case reloads
        // at 1.0 and gives 100 x 50.
        if (c.clear) cache.ClearAll();
        else cache.SetScale(1.0, 1.0);
        // With the worker's results dropped there is nothing left to wait for, which counts as
        // finished with 0 pictures.
        EXPECT_TRUE(cache.IsDecodingAheadFinished());
        EXPECT_EQ(0, cache.GetDecodedAheadCount());
        // Loaded from the file again, at the scale of now.
        EXPECT_EQ(c.size, SizeOf(cache.GetImage(kIvg)));
    }
}

TEST_F(ImageCacheAheadTest, AMissingFileIsLeftToTheCacheWhichNotesIt) {
    cache.DecodeAhead({{kLvign, true}, {kIvg, true}}, owner, kAheadDone);
    ASSERT_TRUE(WaitUntilAheadIsDone());
    // The missing picture is not counted, and the worker goes on to the next request after it.
    EXPECT_EQ(1, cache.GetDecodedAheadCount());
    EXPECT_TRUE(cache.GetMissingFiles().empty());
    // The cache has no result for this id, so it tries the file itself, and that attempt is what
    // gets noted.
    CGdipImgHelper* missing = cache.GetImage(kLvign);
    ASSERT_TRUE(missing);
    EXPECT_EQ((PictureSize{0, 0}), SizeOf(missing));
    EXPECT_EQ(1u, cache.GetMissingFiles().size());
}

TEST_F(ImageCacheAheadTest, ACacheGoneBeforeItsWorkerIsDoneLeavesTheWorkerNothingToTouch) {
    auto* early = new CImageCache(folder.Path());
    // The list mixes a scaled picture, one that is only decoded and a missing file, so the worker
    // may be in any of these paths when the cache goes.
    early->DecodeAhead({{kPicturePlus, true}, {kIvg, false}, {kLvign, true}}, owner, kAheadDone);
    delete early;
    // The message comes after a cancelled run too, because Run posts it however its loop ended.
    ASSERT_TRUE(AheadMessageCame()) << "the worker never ended";
    // The message is posted before Run returns, so the worker may still be busy when it arrives;
    // this waits until its work is really over.
    EXPECT_TRUE(WaitUntilNoGdiplusWork(60000));
}

TEST(ImageCacheInstance, IsCreatedOnceAndReplaceable) {
    CImageCache* first = CImageCache::Instance();
    EXPECT_EQ(first, CImageCache::Instance());
    EXPECT_EQ(1.0, first->GetStandardScale());
    auto* replacement = new CImageCache(L"C:\\");
    // The pointer in first is not used after this call, as the cache it names has been replaced.
    CImageCache::SetInstance(replacement);
    EXPECT_EQ(replacement, CImageCache::Instance());
    // Leaves no process-wide cache behind for later tests; the next Instance call would make a new
    // one.
    CImageCache::SetInstance(nullptr);
}

// The window's user data holds the address of the test's counter. It is read for WM_APP alone, so
// messages sent while the window is being created, before the address is set, do no harm.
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
    // Must come before the first WM_APP is dispatched, as CountingProc writes through this
    // pointer.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&received));
    PumpOneMessage();  // empty queue: nothing
    PostMessageW(window, WM_APP, 0, 0);
    PostMessageW(window, WM_APP, 0, 0);
    // Two messages are waiting, and a count of 1 shows that one call dispatches one of them and
    // leaves the other queued.
    PumpOneMessage();
    EXPECT_EQ(1, received);
    PumpOneMessage();
    EXPECT_EQ(2, received);

    PostQuitMessage(7);
    PumpOneMessage();
    MSG msg;
    // The quit request must still be there with its exit code of 7. Removing it here also keeps it
    // from ending a message loop in a later test.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
    EXPECT_EQ(7u, msg.wParam);
    DestroyWindow(window);
}

}  // namespace
