/*
 * Checks the reference counting and window life of the detail view with real windows and a fake
 * server. The fixture holds one reference to a view that sets a flag when it is destroyed; a test
 * may release that reference early, and TearDown then skips its own release. TearDown also expects
 * the server count back at zero, so every test checks that the view gave its server reference
 * back.
 */
#include "detail/DetailViewBase.h"

#include <gtest/gtest.h>

#include "PageFakes.h"
#include "items/PalmoItemBase.h"

namespace {

// Reports its destruction through a flag that must outlive it; here the fixture owns the flag.
class WatchedView : public CDetailViewBase {
public:
    WatchedView(IPalmoItemServer* server, bool* deleted) : CDetailViewBase(server), m_deleted(deleted) {}
    ~WatchedView() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// The caller owns the one reference taken here and must release it.
CPalmoItemContainBase* MakeItem(IPalmoItemClient* parent) {
    PalmoItemInit init;
    init.parent = parent;
    auto* item = new CPalmoItemContainBase(init);
    item->AddRef();
    return item;
}

class DetailView : public ::testing::Test {
protected:
    void SetUp() override {
        // The view is created with WS_CHILD, which needs a real parent window; this popup is never
        // shown.
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
        view = new WatchedView(&server, &deleted);
        view->AddRef();
    }
    void TearDown() override {
        if (!deleted) view->Release();
        EXPECT_TRUE(deleted);
        EXPECT_EQ(0, server.GetServerRefCount());
        host.DestroyWindow();
    }
    FakeItemServer server;
    CWnd host;
    WatchedView* view = nullptr;
    bool deleted = false;
};

TEST_F(DetailView, BothFacesShareOneCount) {
    IPalmoItemDetail* detail = nullptr;
    IGuiObject* gui = nullptr;
    ASSERT_EQ(S_OK, view->NonDelegatingQueryInterface(IID_IPalmoItemDetail, reinterpret_cast<void**>(&detail)));
    ASSERT_EQ(S_OK, detail->QueryInterface(IID_IGuiObject, reinterpret_cast<void**>(&gui)));
    EXPECT_NE(static_cast<void*>(detail), static_cast<void*>(gui));
    // One reference from the fixture and one from each of the two queried faces.
    EXPECT_EQ(3, view->GetRefCount());
    gui->Release();
    detail->Release();
    EXPECT_EQ(1, view->GetRefCount());
}

TEST_F(DetailView, OpenCollectsTheAncestorsAndCloseDropsTheItem) {
    CPalmoItemContainBase* root = MakeItem(nullptr);
    CPalmoItemContainBase* middle = MakeItem(root);
    CPalmoItemContainBase* leaf = MakeItem(middle);
    HWND window = view->Open(host.m_hWnd, 200, 100, leaf);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(host.m_hWnd, GetParent(window));
    // Middle and root; the opened leaf is held as the item, not as an ancestor.
    EXPECT_EQ(2, view->GetAncestorCount());
    EXPECT_EQ(2, middle->GetRefCount());  // the test's and the view's; parent links are not counted
    IPalmoItemClient* item = nullptr;
    ASSERT_TRUE(view->GetItem(&item));
    EXPECT_EQ(static_cast<IPalmoItemClient*>(leaf), item);
    // Gives back GetItem's reference, without which the leaf count of 1 below would not be
    // reached.
    item->Release();

    view->Close(1);
    EXPECT_FALSE(view->IsWindow());
    EXPECT_FALSE(view->GetItem(&item));
    // Close releases the item but not the ancestors, so middle and root are checked only after the
    // view is deleted.
    EXPECT_EQ(1, leaf->GetRefCount());

    view->Open(host.m_hWnd, 200, 100, root);  // no parent: no ancestors
    EXPECT_EQ(0, view->GetAncestorCount());
    view->Release();  // destroys the window, releases root and the ancestors
    EXPECT_TRUE(deleted);
    EXPECT_EQ(1, root->GetRefCount());
    EXPECT_EQ(1, middle->GetRefCount());
    leaf->Release();
    middle->Release();
    root->Release();
}

// The view ends when its owner closes it: a close from outside would leave the owner
// with a page that is gone.
TEST_F(DetailView, NoCloseFromOutsideEndsIt) {
    HWND window = view->Open(host.m_hWnd, 200, 100, nullptr);
    ASSERT_NE(nullptr, window);
    SendMessageW(window, WM_CLOSE, 0, 0);
    // Default handling turns SC_CLOSE into WM_CLOSE, so this takes the longer way to the same
    // check in WindowProc.
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(window, view->GetHwnd());
    view->Close(1);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DetailView, ActiveFlagAndDefaults) {
    view->Open(host.m_hWnd, 10, 10, nullptr);
    EXPECT_EQ(0, view->IsActive());
    view->Activate();
    EXPECT_EQ(1, view->IsActive());
    view->Deactivate();
    EXPECT_EQ(0, view->IsActive());
    // The byte is stored as given, not reduced to 0 or 1.
    view->SetActive(7);
    EXPECT_EQ(7, view->IsActive());
    // Starts at a nonzero value so that the 0 below proves the call wrote it.
    int out = 5;
    EXPECT_FALSE(view->Reserved11(&out));
    EXPECT_EQ(0, out);
    EXPECT_TRUE(view->Reserved19());
    EXPECT_FALSE(view->IsModal(0));
    EXPECT_EQ(RGB(255, 255, 255), view->GetTextColor(RGB(0, 0, 0)));
}

}  // namespace
