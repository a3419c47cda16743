#include <windows.h>
#include <gtest/gtest.h>

#include <functional>

#include "FakeItem.h"
#include "GuardedAllocation.h"
#include "MessagePump.h"
#include "SkinFixture.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "imagecache/ImageCache.h"
#include "listitem/PictureLoadJob.h"
#include "listitem/WndlessIconCtrl.h"

namespace {

// Records the controls' change messages.
class NotifyWindow : public CWnd {
public:
    NotifyWindow() { CreateMessageOnly(); }
    ~NotifyWindow() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ITEMCTRL_CHANGED) ++changes;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    volatile LONG changes = 0;
};

class IconCtrl : public GdiplusTest {
protected:
    void TearDown() override { manager.RemoveAll(); }
    std::unique_ptr<CWndlessIconCtrl> MakeTile(COLORREF background = CWndlessIconCtrl::kThemeBackground) {
        auto tile = std::make_unique<CWndlessIconCtrl>(notify.m_hWnd, background);
        const RECT r = {0, 0, 280, 260};
        tile->Create(nullptr, 1, &manager, &r);
        tile->SetScale(1.0, 1.0, 1.0);
        return tile;
    }
    SkinFolder skin;
    NotifyWindow notify;
    CWindowlessControlFocusManager manager;
    FakeItem item;
};

TEST_F(IconCtrl, ContentSizeAndCompactLayout) {
    auto tile = MakeTile();
    tile->SetScale(1.0, 1.5, 2.0);
    int w = 0, h = 0;
    tile->GetContentSize(&w, &h, FALSE);
    EXPECT_EQ(297, w);  // 198 x 1.5
    EXPECT_EQ(297, h);
    tile->GetContentSize(&w, &h, TRUE);
    EXPECT_EQ(387, w);  // 258 x 1.5
    const RECT background = tile->GetLayout().normal.background;
    tile->m_bCompact = TRUE;
    tile->UpdateLayout();
    EXPECT_EQ((RECT{53, 66, 173, 226}), tile->GetLayout().normal.icon);  // (35, 33, 115, 113)
    EXPECT_EQ(background, tile->GetLayout().normal.background);          // kept
}

TEST_F(IconCtrl, CaptionColourFollowsTheBackgroundsLightness) {
    EXPECT_EQ(RGB(0, 0, 0), IconCaptionColour(RGB(255, 255, 255)));
    EXPECT_EQ(RGB(0, 0, 0), IconCaptionColour(RGB(100, 100, 100)));      // lightness 42
    EXPECT_EQ(RGB(255, 255, 255), IconCaptionColour(RGB(90, 90, 90)));  // lightness 38
    EXPECT_EQ(RGB(255, 255, 255), IconCaptionColour(RGB(0, 0, 80)));
}

TEST_F(IconCtrl, FramedTileIsGreyUnlessCurrentAndTagsDrawTheirBadge) {
    ASSERT_TRUE(skin.Write(20016, 81, 82, 0xFFFF0000));
    auto tile = MakeTile(RGB(10, 20, 30));
    item.tag = 1;
    tile->SetItem(&item, 0);
    EXPECT_EQ(1, item.refs);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(tile.get()), item.commandData);
    {
        SurfaceDC surface(280, 260);
        tile->DrawAtOffset(surface.dc(), 0, 0);
        EXPECT_EQ(0xFFB3B3B3u, surface.At(150, 150));  // inside the background, inset by 14
        EXPECT_EQ(0xFFFF0000u, surface.At(16, 16));    // the tag badge
    }
    tile->m_bCurrent = TRUE;
    item.tag = 5;
    {
        SurfaceDC surface(280, 260);
        tile->DrawAtOffset(surface.dc(), 0, 0);
        EXPECT_EQ(0xFF0A141Eu, surface.At(150, 150));
        EXPECT_EQ(0u, surface.At(16, 16));  // no badge for tag 5
    }
    tile.reset();
    EXPECT_EQ(0, item.refs);
}

TEST_F(IconCtrl, WithoutAPictureTheItemsIconAndTheMarkAreDrawn) {
    ASSERT_TRUE(skin.Write(1001, 20, 20, 0xFFFF0000));   // the item's icon
    ASSERT_TRUE(skin.Write(7001, 20, 20, 0xFF0000FF));   // its checked look (6000 + id)
    ASSERT_TRUE(skin.Write(20022, 16, 162, 0xFF00FF00)); // the mark
    ASSERT_TRUE(skin.Write(10003, 10, 10, 0xFFFFFF00));  // the highlight
    auto tile = MakeTile();
    item.iconImage = 1001;
    tile->SetItem(&item, 0);
    struct Case {
        BYTE stateFlag;
        BOOL marked, highlight, suppressed;
        DWORD icon, mark, highlightPixel;
    } cases[] = {
        {0, FALSE, FALSE, FALSE, 0xFFFF0000, 0, 0},
        {1, TRUE, TRUE, FALSE, 0xFF0000FF, 0xFF00FF00, 0xFFFFFF00},
        {0, FALSE, TRUE, TRUE, 0xFFFF0000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stateFlag);
        item.stateFlag = c.stateFlag;
        tile->m_bMarked = c.marked;
        tile->m_bHighlight = c.highlight;
        tile->m_bHighlightSuppressed = c.suppressed;
        SurfaceDC surface(280, 260);
        tile->DrawAtOffset(surface.dc(), 0, 0);
        EXPECT_EQ(c.icon, surface.At(56 + 5, 39 + 5));      // the icon rect's corner, inset by 14
        EXPECT_EQ(c.mark, surface.At(19 + 5, 40 + 100));    // the mark rect (5, 26, 21, 188)
        EXPECT_EQ(c.highlightPixel, surface.At(14 + 2, 14 + 2));  // at the inset corner
    }
}

TEST_F(IconCtrl, PictureLoadsInTheBackgroundOnceAndIsTakenFromTheCacheAfter) {
    CTempFolder folder;
    const CString path = folder / L"photo.png";
    ASSERT_TRUE(SolidPng(path, 400, 200, 0xFF00FF00));
    item.stateFlag = 1;
    item.hasImageFile = TRUE;
    item.imagePath = path;
    item.keep = 1;

    auto tile = MakeTile();
    tile->SetItem(&item, 0);
    EXPECT_TRUE(PumpUntil([&] { return notify.changes > 0 && !tile->IsLoaderRunning(); }, 10000));
    CImageCache* cache = CImageCache::Instance();
    CGdipImgHelper* normal = cache->FindByPath(path, 198, 198, 0);
    ASSERT_TRUE(normal);
    EXPECT_EQ(198u, normal->GetWidth());
    EXPECT_EQ(99u, normal->GetHeight());  // aspect kept
    EXPECT_TRUE(cache->FindByPath(path, 258, 258, 0));

    // Drawn centred in the background, aspect kept.
    SurfaceDC surface(280, 260);
    tile->m_bCurrent = TRUE;
    tile->DrawAtOffset(surface.dc(), 0, 0);
    EXPECT_EQ(0xFF00FF00u, surface.At(140, 122));  // the middle of the background
    EXPECT_NE(0xFF00FF00u, surface.At(140, 30));   // above the picture: the tile colour

    // A second tile finds both sizes cached and starts no loader.
    auto second = MakeTile();
    const LONG before = notify.changes;
    second->SetItem(&item, 0);
    EXPECT_FALSE(second->IsLoaderRunning());
    EXPECT_EQ(before + 1, notify.changes);
}

TEST_F(IconCtrl, LoaderCancelledWhileWaitingForTheGateLeavesItTaken) {
    HANDLE gate = CWndlessListCtrlItem::LoaderGate();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(gate, 5000));  // another loader holds it
    item.stateFlag = 1;
    item.hasImageFile = TRUE;
    item.imagePath = L"Z:\\no\\such\\picture.png";
    auto tile = MakeTile();
    tile->SetItem(&item, 0);
    EXPECT_TRUE(tile->IsLoaderRunning());
    FakeItem other;
    tile->SetItem(&other, 1);  // stops the waiting loader first
    EXPECT_FALSE(tile->IsLoaderRunning());
    EXPECT_EQ(0, item.refs);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(gate, 0));
    SetEvent(gate);
}

TEST_F(IconCtrl, StoppingALoaderThatWaitsForThisThreadAnswersItInsteadOfCuttingItOff) {
    CTempFolder folder;
    const CString path = folder / L"photo.png";
    ASSERT_TRUE(SolidPng(path, 300, 300, 0xFF0000FF));
    item.stateFlag = 1;
    item.hasImageFile = TRUE;
    item.imagePath = path;
    auto tile = MakeTile();
    tile->SetItem(&item, 0);
    // Without pumping, until the loader's change message waits for this thread.
    ASSERT_EQ(WAIT_OBJECT_0, MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_SENDMESSAGE));
    EXPECT_EQ(0, notify.changes);
    const DWORD stopStart = GetTickCount();
    FakeItem other;
    tile->SetItem(&other, 1);
    EXPECT_LT(GetTickCount() - stopStart, 3000u);  // far below the 5 s cut-off
    EXPECT_EQ(1, notify.changes);                  // the message was answered
    EXPECT_FALSE(tile->IsLoaderRunning());
}

// An item whose picture path takes as long as the test wants on a loader's thread,
// as a large file on a slow disk would.
class SlowItem : public FakeItem {
public:
    LPCWSTR STDMETHODCALLTYPE GetImagePath(BYTE* keepAspect, int reserved) override {
        if (GetCurrentThreadId() != uiThread) {
            InterlockedExchange(&loaderInside, 1);
            WaitForSingleObject(release, 10000);
        }
        return FakeItem::GetImagePath(keepAspect, reserved);
    }
    DWORD uiThread = GetCurrentThreadId();
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    volatile LONG loaderInside = 0;
};

TEST_F(IconCtrl, SlowLoaderIsCutLooseAndFinishesAloneInsteadOfBeingKilled) {
    CTempFolder folder;
    const CString path = folder / L"slow.png";
    ASSERT_TRUE(SolidPng(path, 300, 300, 0xFF0000FF));
    SlowItem slow;
    slow.stateFlag = 1;
    slow.hasImageFile = TRUE;
    slow.imagePath = path;
    const LONG loadersBefore = CPictureLoadJob::RunningCount();
    auto* tile = new Guarded<CWndlessIconCtrl>(notify.m_hWnd, CWndlessIconCtrl::kThemeBackground);
    tile->AddRef();
    const RECT r = {0, 0, 280, 260};
    tile->Create(nullptr, 1, &manager, &r);
    tile->SetScale(1.0, 1.0, 1.0);
    tile->SetItem(&slow, 0);
    ASSERT_TRUE(PumpUntil([&] { return slow.loaderInside != 0; }));

    // The tile goes while its loader is stuck inside the item: it does not wait long.
    manager.RemoveAll();
    const DWORD start = GetTickCount();
    tile->Release();
    EXPECT_LT(GetTickCount() - start, 5000u);  // not the 10 s the loader stays stuck
    EXPECT_TRUE(GuardedHeap::IsFreed(tile));
    EXPECT_EQ(1, slow.refs);  // the loader still holds its own reference
    EXPECT_EQ(loadersBefore + 1, CPictureLoadJob::RunningCount());
    // At exit the program waits for it a while, and then says it still runs.
    EXPECT_FALSE(CPictureLoadJob::WaitUntilNoneRuns(200));

    // Let go, the loader ends by itself: its reference and the gate come back, and
    // it never reaches the deleted tile.
    SetEvent(slow.release);
    ASSERT_TRUE(PumpUntil([&] { return CPictureLoadJob::RunningCount() == loadersBefore; }));
    if (loadersBefore == 0) EXPECT_TRUE(CPictureLoadJob::WaitUntilNoneRuns(0));
    EXPECT_EQ(0, slow.refs);
    EXPECT_EQ(0, notify.changes);
    EXPECT_EQ(0, GuardedHeap::UseAfterFreeCount());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(CWndlessListCtrlItem::LoaderGate(), 5000));
    SetEvent(CWndlessListCtrlItem::LoaderGate());
    CloseHandle(slow.release);
}

// An item whose last reference goes on a loader's thread notes how many loaders ran
// then.
class CountingItem : public SlowItem {
public:
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs);
        if (left == 0 && GetCurrentThreadId() != uiThread) InterlockedExchange(&loadersAtLastRelease, CPictureLoadJob::RunningCount());
        return static_cast<ULONG>(left);
    }
    volatile LONG loadersAtLastRelease = -1;
};

// A loader cut loose counts as running until it has let go of its item: the program's
// exit waits for that, since the item's end may still use GDI+. Ended, what it used
// stays for it: the image cache is left to it rather than destroyed with the program.
TEST_F(IconCtrl, ACutLooseLoaderRunsUntilItLetGoAndKeepsTheImageCacheAtExit) {
    CTempFolder folder;
    const CString path = folder / L"slow.png";
    ASSERT_TRUE(SolidPng(path, 300, 300, 0xFF0000FF));
    CountingItem slow;
    slow.stateFlag = 1;
    slow.hasImageFile = TRUE;
    slow.imagePath = path;
    const LONG loadersBefore = CPictureLoadJob::RunningCount();
    CImageCache* cache = CImageCache::Instance();
    auto* tile = new CWndlessIconCtrl(notify.m_hWnd, CWndlessIconCtrl::kThemeBackground);
    tile->AddRef();
    const RECT r = {0, 0, 280, 260};
    tile->Create(nullptr, 1, &manager, &r);
    tile->SetScale(1.0, 1.0, 1.0);
    tile->SetItem(&slow, 0);
    ASSERT_TRUE(PumpUntil([&] { return slow.loaderInside != 0; }));
    manager.RemoveAll();
    tile->Release();  // the loader keeps the item's last reference

    // The program ends while the loader is still inside: the cache is no longer the
    // program's to destroy.
    EXPECT_FALSE(CPictureLoadJob::EndAtExit(100));
    CImageCache* next = CImageCache::Instance();
    EXPECT_NE(cache, next);

    SetEvent(slow.release);
    ASSERT_TRUE(PumpUntil([&] { return CPictureLoadJob::RunningCount() == loadersBefore; }));
    EXPECT_EQ(0, slow.refs);
    EXPECT_EQ(loadersBefore + 1, slow.loadersAtLastRelease);
    delete cache;  // the loader is done with it
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(CWndlessListCtrlItem::LoaderGate(), 5000));
    SetEvent(CWndlessListCtrlItem::LoaderGate());
    CloseHandle(slow.release);
}

TEST_F(IconCtrl, AllFacesShareOneReferenceCount) {
    auto* tile = new CWndlessIconCtrl(nullptr, 0);
    IPalmoItemInfoHandler* handler = nullptr;
    ASSERT_EQ(S_OK, tile->QueryInterface(IID_IPalmoItemInfoHandler, reinterpret_cast<void**>(&handler)));
    IGuiObject* gui = nullptr;
    ASSERT_EQ(S_OK, handler->QueryInterface(IID_IGuiObject, reinterpret_cast<void**>(&gui)));
    EXPECT_EQ(2, tile->GetRefCount());
    EXPECT_EQ(1u, gui->Release());
    EXPECT_EQ(0u, handler->Release());  // deletes the tile
}

}  // namespace
