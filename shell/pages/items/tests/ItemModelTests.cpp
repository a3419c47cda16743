/*
 * Tests the item model from single items up to bars with thumbnails. Counting is checked through
 * items that set a flag when deleted, and drawing, texts and notifications through fakes that
 * record their calls. Most fixtures hold one reference to a root, while the children belong to
 * that root alone, so child pointers in the tests are borrowed. The thumbnail tests replace the
 * queue with a recorder and play the finished job themselves by calling OnImageReady.
 */
#include "items/BarItems.h"
#include "items/BarThumbnailQueue.h"
#include "items/ItemChildren.h"
#include "items/PalmoItemBase.h"

#include <gtest/gtest.h>

#include <fstream>

#include "PageFakes.h"
#include "TempFolder.h"

namespace {

// An item that reports its deletion.
class WatchedItem : public CPalmoItemContainBase {
public:
    // The flag must outlive the item, since the destructor writes to it.
    WatchedItem(bool* deleted, int index = -1, IPalmoItemServer* server = nullptr, int imageId = -1)
        : CPalmoItemContainBase(Init(index, server, imageId)), m_deleted(deleted) {}
    ~WatchedItem() override { *m_deleted = true; }

private:
    // Static because it runs before the base class is constructed, when there is no object to call
    // it on.
    static PalmoItemInit Init(int index, IPalmoItemServer* server, int imageId) {
        PalmoItemInit init;
        init.index = index;
        init.server = server;
        init.imageId = imageId;
        return init;
    }
    bool* m_deleted;
};

// The count goes 1, 2, 3 with the two successful queries, and then back down; only the third
// release deletes.
TEST(ItemObject, AllFacesShareOneCountAndTheLastReleaseDeletes) {
    bool deleted = false;
    IPalmoItemClient* item = new WatchedItem(&deleted);
    item->AddRef();
    IUnknown* unknown = nullptr;
    ASSERT_EQ(S_OK, item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    IPalmoItemClient* again = nullptr;
    ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IPalmoItemClient, reinterpret_cast<void**>(&again)));
    EXPECT_EQ(item, again);
    // Starts as a valid address so that the check below proves a failed query clears it.
    void* none = &deleted;
    EXPECT_EQ(E_NOINTERFACE, item->QueryInterface(IID_IPalmoItemEdit, &none));
    EXPECT_EQ(nullptr, none);
    again->Release();
    unknown->Release();
    EXPECT_FALSE(deleted);
    item->Release();
    EXPECT_TRUE(deleted);
}

class Container : public ::testing::Test {
protected:
    void SetUp() override {
        root = new WatchedItem(&rootDeleted);
        // The test's own reference; TearDown gives it back.
        root->AddRef();
        for (int i = 0; i < 3; ++i) {
            children[i] = new WatchedItem(&childDeleted[i], i);
            // AddChild takes the first reference of the child, so removing it from root deletes
            // it.
            root->AddChild(children[i]);
        }
    }
    void TearDown() override {
        // Null when a test has already released the root itself.
        if (root) root->Release();
    }
    WatchedItem* root = nullptr;
    WatchedItem* children[3] = {};
    bool rootDeleted = false;
    bool childDeleted[3] = {};
};

// The position moves on as a child is handed out, so it is null right after the third one and the
// next call returns false. Going backwards, the first step passes over child 2 without taking a
// reference, and the second yields child 1.
TEST_F(Container, WalksBothWaysAndStopsAfterTheLast) {
    POSITION pos = root->GetHeadChildPosition();
    IPalmoItemClient* child = nullptr;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(root->GetNextChild(&pos, &child));
        EXPECT_EQ(children[i], child);
        child->Release();
    }
    EXPECT_EQ(nullptr, pos);
    EXPECT_FALSE(root->GetNextChild(&pos, &child));

    pos = root->GetTailChildPosition();
    ASSERT_TRUE(root->GetPrevChild(&pos, nullptr));  // no out: nothing handed out
    ASSERT_TRUE(root->GetPrevChild(&pos, &child));
    EXPECT_EQ(children[1], child);
    child->Release();
    EXPECT_EQ(3, root->GetChildCount());
}

// Index and position lookups must agree: the position found for index i has to equal the one found
// for the child at i. The lookups add no lasting references apart from ChildAt, whose result is
// released here.
TEST_F(Container, ChildrenAreFoundByIndexAndByIdentity) {
    for (int i = 0; i < 3; ++i) {
        IPalmoItemClient* child = ChildAt(root, i);
        EXPECT_EQ(children[i], child);
        if (child) child->Release();
        EXPECT_EQ(i, ChildIndex(root, children[i]));
        const POSITION at = ChildPositionAt(root, i);
        EXPECT_NE(nullptr, at);
        EXPECT_EQ(at, ChildPosition(root, children[i]));
    }
    // Past the end, negative, absent or without a container: nothing.
    EXPECT_EQ(nullptr, ChildAt(root, 3));
    EXPECT_EQ(nullptr, ChildAt(root, -1));
    EXPECT_EQ(nullptr, ChildAt(nullptr, 0));
    EXPECT_EQ(nullptr, ChildPositionAt(root, 3));
    EXPECT_EQ(nullptr, ChildPositionAt(root, -1));
    // The root is not in its own list, which makes it a valid pointer that is certain to be
    // absent.
    EXPECT_EQ(-1, ChildIndex(root, root));
    EXPECT_EQ(nullptr, ChildPosition(root, root));
    EXPECT_EQ(-1, ChildIndex(nullptr, children[0]));
    EXPECT_FALSE(ActivateItem(nullptr));
}

// Follows the list 0, 1, 2 through a replacement and a removal to replacement, 2. Those two are
// then deleted along with the root, each having had its only reference in the list.
TEST_F(Container, ReplacingAndDestroyingReleaseTheChildren) {
    bool newDeleted = false;
    WatchedItem* replacement = new WatchedItem(&newDeleted);
    POSITION second = root->GetHeadChildPosition();
    // Used only to step from the first position to the second; with no out pointer there is
    // nothing to release.
    root->GetNextChild(&second, nullptr);
    root->ReplaceChild(second, replacement);
    EXPECT_TRUE(childDeleted[1]);
    // An extra reference taken here would keep the replacement alive after the root is gone, and
    // the newDeleted check would fail.
    root->ReplaceChild(nullptr, replacement);  // nothing at no position
    EXPECT_EQ(S_OK, root->RemoveChild(root->GetHeadChildPosition()));
    EXPECT_TRUE(childDeleted[0]);
    EXPECT_EQ(E_FAIL, root->RemoveChild(nullptr));

    root->Release();
    // Keeps TearDown from releasing the root a second time.
    root = nullptr;
    EXPECT_TRUE(rootDeleted);
    EXPECT_TRUE(newDeleted);
    EXPECT_TRUE(childDeleted[2]);
}

TEST_F(Container, SetIndexReachesEveryChildButNegativeChangesNothing) {
    // The container passes -1 on, and each child ignores it and keeps 0, 1 or 2.
    root->SetIndex(-1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i, children[i]->GetIndex());
    EXPECT_EQ(7, root->SetIndex(7));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(7, children[i]->GetIndex());
    // The default index comes from construction and does not follow SetIndex.
    EXPECT_EQ(0, children[0]->GetDefaultIndex());
}

TEST_F(Container, ParentLinksAreHandedOutCounted) {
    // The leaf gets a parent link but is not added to the root's list, so only the leaf's own link
    // is under test.
    CPalmoItemBase* leaf = new CPalmoItemBase([&] {
        PalmoItemInit init;
        init.parent = root;
        return init;
    }());
    leaf->AddRef();
    IPalmoItemClient* parent = nullptr;
    ASSERT_TRUE(leaf->GetParent(&parent, true));
    EXPECT_EQ(root, parent);
    // One reference is the fixture's and one was handed out by GetParent; the stored link itself
    // is not counted.
    EXPECT_EQ(2, root->GetRefCount());
    parent->Release();
    leaf->SetParent(nullptr);  // ignored
    leaf->SetParent(children[0]);
    ASSERT_TRUE(leaf->GetOwnerItem(&parent));
    EXPECT_EQ(root, parent);  // the owner stays the first parent
    parent->Release();
    // With nowhere to store the parent the call fails and adds no reference that could leak.
    EXPECT_FALSE(leaf->GetParent(nullptr, false));
    leaf->Release();
}

// Empty and null names are refused with 0 and change nothing. The first real name sets name and
// title, later ones the title only, and the caption returns the title.
TEST(ItemObject, NameIsSetOnceTitleEveryTime) {
    CPalmoItemBase item{PalmoItemInit{}};
    item.AddRef();  // never reaches 0 here: the object lives on the stack
    EXPECT_EQ(0, item.SetName(L""));
    EXPECT_EQ(0, item.SetName(nullptr));
    EXPECT_STREQ(L"", item.GetName());
    EXPECT_EQ(1, item.SetName(L"first"));
    EXPECT_EQ(1, item.SetName(L"second"));
    EXPECT_STREQ(L"first", item.GetName());
    EXPECT_STREQ(L"second", item.GetTitle());
    EXPECT_STREQ(L"second", item.GetCaption());
}

TEST(ItemObject, TextColourFollowsTheBackgroundsLightness) {
    CPalmoItemBase item{PalmoItemInit{}};
    item.AddRef();
    EXPECT_EQ(RGB(255, 255, 255), item.GetTextColor(RGB(0, 0, 0)));
    EXPECT_EQ(RGB(0, 0, 0), item.GetTextColor(RGB(255, 255, 255)));
    // A COLORREF keeps blue in its highest colour byte, so this value is blue and not red.
    EXPECT_EQ(RGB(255, 255, 255), item.GetTextColor(0xFF0000));  // pure blue
}

// A return of -1 means the server drew the picture; the image id means the caller still has to.
TEST(ItemObject, PictureIsDrawnByTheServerOrLeftToTheCaller) {
    FakeItemServer server;
    bool deleted = false;
    WatchedItem* item = new WatchedItem(&deleted, 0, &server, 30100);
    item->AddRef();
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(-1, item->DrawImage(dc, 64, 64, kItemImageChecked));
    ASSERT_EQ(1u, server.drawnImages.size());
    EXPECT_EQ(30100, server.drawnImages[0].imageId);
    EXPECT_EQ(kItemImageChecked, server.drawnImages[0].variant);
    // The fake still records the call but now reports that it drew nothing, so the count rises to
    // 2 while the id comes back.
    server.drawsImages = false;
    EXPECT_EQ(30100, item->DrawImage(dc, 64, 64, 0));
    EXPECT_EQ(30100, item->DrawImage(nullptr, 64, 64, 0));  // no DC: the server is not asked
    // Still 2 after three calls, since the one without a DC stopped before the server.
    EXPECT_EQ(2u, server.drawnImages.size());
    DeleteDC(dc);
    EXPECT_EQ(1, server.GetServerRefCount());  // the item holds the server
    item->Release();
    EXPECT_EQ(0, server.GetServerRefCount());
}

// The base item reports itself at once with both flags set. After DetachView the control pointer
// is null, so later notifications go nowhere.
TEST(ItemObject, AttachingAControlNotifiesIt) {
    CPalmoItemBase item{PalmoItemInit{}};
    item.AddRef();
    FakeInfoHandler control;
    EXPECT_TRUE(item.AttachView(&control));
    ASSERT_EQ(1u, control.infos.size());
    EXPECT_TRUE(control.infos[0].hasImageFile && control.infos[0].pictureInIconRect);
    item.DetachView();
    EXPECT_EQ(nullptr, item.GetShowingControl());
    // Both outputs start with other values to show that OnActivate resets them even when it does
    // not act.
    IUnknown* released = &item;
    int result = 5;
    EXPECT_FALSE(item.OnActivate(&released, &result));
    EXPECT_EQ(nullptr, released);
    EXPECT_EQ(0, result);
}

// A null buffer asks for the size, here 16. With a buffer the size must match: 15 fails and leaves
// the bytes as they were.
TEST(BarBackItem, TypeIdentifierOnlyForASixteenByteBuffer) {
    CPalmoItemBarBackItem* back = new CPalmoItemBarBackItem(nullptr, nullptr, L"Back");
    back->AddRef();
    int size = 0;
    EXPECT_TRUE(back->GetTypeGuid(nullptr, &size));
    EXPECT_EQ(16, size);
    BYTE buffer[16] = {};
    size = 15;
    EXPECT_FALSE(back->GetTypeGuid(buffer, &size));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_TRUE(IsBarBackItem(back));
    EXPECT_EQ(CPalmoItemBarBackItem::kImageId, back->GetId());
    EXPECT_EQ(-1, back->GetIndex());

    CPalmoItemBase* other = new CPalmoItemBase(PalmoItemInit{});
    other->AddRef();
    // A plain item gives no type identifier, so it is not taken for the back item.
    EXPECT_FALSE(IsBarBackItem(other));
    other->Release();
    back->Release();
}

class BarRoot : public ::testing::Test {
protected:
    // Returns a borrowed pointer, or null when the root has n children or fewer; it stays valid
    // while the root keeps that child.
    IPalmoItemClient* EntryAt(CPalmoItemBarRootItem* root, int n) {
        POSITION pos = root->GetHeadChildPosition();
        IPalmoItemClient* item = nullptr;
        for (int i = 0; i <= n; ++i) {
            if (item) item->Release();
            if (!root->GetNextChild(&pos, &item)) return nullptr;
        }
        item->Release();  // the root still holds it
        return item;
    }
    FakeItemServer server;
    FakeEntryHandler handler;
};

// In a string bar the entry index is the string's place in the array, and the string itself is the
// caption.
TEST_F(BarRoot, CheckedStringBarGivesOneCheckedEntryPerString) {
    CStringArray strings;
    strings.Add(L"a");
    strings.Add(L"b");
    strings.Add(L"c");
    auto* root = new CPalmoItemBarRootItem(1004, kBarTypeCheckedStrings, &handler, &strings, nullptr, L"", &server);
    root->AddRef();
    ASSERT_EQ(3, root->GetChildCount());
    for (int i = 0; i < 3; ++i) {
        auto* entry = static_cast<CPalmoItemBarItem*>(EntryAt(root, i));
        EXPECT_EQ(i, entry->GetEntryIndex());
        EXPECT_EQ(1, entry->GetStateFlag());
        EXPECT_STREQ(strings[i], entry->GetCaption());
        EXPECT_FALSE(entry->IsActionEntry());
    }
    // One handler reference per entry, all given back when the root deletes its entries.
    EXPECT_EQ(3, handler.refs);
    EXPECT_FALSE(root->IsActionEntry());
    root->Release();
    EXPECT_EQ(0, handler.refs);
}

// In a number bar the entry index is the number, not the place: the second entry reports 7, not 1.
// The two types differ in the state flag, 1 for checked and 0 for plain.
TEST_F(BarRoot, NumberBarsTakeTheNumberAsEntryIndex) {
    CArray<int, int> numbers;
    numbers.Add(40);
    numbers.Add(7);
    for (int type : {kBarTypeCheckedNumbers, kBarTypeNumbers}) {
        auto* root = new CPalmoItemBarRootItem(1005, type, &handler, nullptr, &numbers, L"", &server);
        root->AddRef();
        ASSERT_EQ(2, root->GetChildCount());
        auto* second = static_cast<CPalmoItemBarItem*>(EntryAt(root, 1));
        EXPECT_EQ(7, second->GetEntryIndex());
        EXPECT_EQ(type == kBarTypeCheckedNumbers ? 1 : 0, second->GetStateFlag());
        root->Release();
    }
    // Both arrays, or a string bar without strings: no entries.
    CStringArray strings;
    strings.Add(L"x");
    auto* mixed = new CPalmoItemBarRootItem(1005, kBarTypeStrings, &handler, &strings, &numbers, L"", &server);
    mixed->AddRef();
    EXPECT_EQ(0, mixed->GetChildCount());
    mixed->Release();
}

// The number 40 is the key for both the handler's text and its drawing call, which also receives
// the bar's id 1006. Setting the state flag moves the drawing from the handler to the server.
TEST_F(BarRoot, EntryCaptionAndPictureComeFromTheHandler) {
    handler.texts[40] = L"Forty";
    CArray<int, int> numbers;
    numbers.Add(40);
    auto* root = new CPalmoItemBarRootItem(1006, kBarTypeNumbers, &handler, nullptr, &numbers, L"", &server);
    root->AddRef();
    IPalmoItemClient* entry = EntryAt(root, 0);
    EXPECT_STREQ(L"Forty", entry->GetCaption());
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(-1, entry->DrawImage(dc, 10, 10, kItemImageNormal));
    ASSERT_EQ(1u, handler.drawnEntries.size());
    EXPECT_EQ(1006, handler.drawnEntries[0].first);
    EXPECT_EQ(40, handler.drawnEntries[0].second);
    EXPECT_TRUE(server.drawnImages.empty());
    entry->SetStateFlag(1);  // checked entries draw the server's picture
    entry->DrawImage(dc, 10, 10, kItemImageNormal);
    EXPECT_EQ(1u, server.drawnImages.size());
    EXPECT_TRUE(entry->DrawItemImage(dc, 10, 10));
    // The state flag is 1 here, so this entry does not follow the base rule that derives the mark
    // from the flag.
    EXPECT_FALSE(entry->HasMarkImage());
    DeleteDC(dc);
    root->Release();
}

class RecordingQueue : public IBarThumbnailQueue {
public:
    // Records the call and starts no work, so a test decides when a thumbnail counts as ready.
    void Start(IPalmoItemServer* server) override { started = server; }
    void QueueJob(LPCWSTR source, LPCWSTR thumbnail, IPalmoItemClient* item, IPalmoItemInfoHandler*) override {
        jobs.push_back({source, thumbnail});
        // Not counted, so it is valid only while the root holds the entry.
        lastItem = item;
    }
    IPalmoItemServer* started = nullptr;
    IPalmoItemClient* lastItem = nullptr;
    std::vector<std::pair<std::wstring, std::wstring>> jobs;
};

class BarThumbnail : public BarRoot {
protected:
    void SetUp() override {
        // Keyed by entry index, and the single string of this bar has index 0.
        handler.paths[0] = L"D:\\Pictures\\photo.jpg";
        folder = m_temp.Path() + L"\\";
        CStringArray strings;
        strings.Add(L"photo");
        root = new CPalmoItemBarRootItem(1006, kBarTypeStrings, &handler, &strings, nullptr, folder, &server);
        root->AddRef();
        entry = static_cast<CPalmoItemBarItem*>(EntryAt(root, 0));
    }
    void TearDown() override {
        // The queue is a local of the test and already destroyed at this point, so the pointer to
        // it is dropped before the root is released.
        SetBarThumbnailQueue(nullptr);
        root->Release();
    }
    CTempFolder m_temp;
    CString folder;
    CPalmoItemBarRootItem* root = nullptr;
    CPalmoItemBarItem* entry = nullptr;
    FakeInfoHandler control;
};

TEST_F(BarThumbnail, QueuedWhenMissingAndReportedWhenReady) {
    RecordingQueue queue;
    SetBarThumbnailQueue(&queue);
    EXPECT_FALSE(entry->AttachView(&control));
    ASSERT_EQ(1u, queue.jobs.size());
    EXPECT_EQ(L"D:\\Pictures\\photo.jpg", queue.jobs[0].first);
    EXPECT_EQ(std::wstring(folder + L"Thumbnail\\BarUi\\photo.jpg"), queue.jobs[0].second);
    EXPECT_EQ(static_cast<IPalmoItemServer*>(&server), queue.started);
    EXPECT_TRUE(entry->IsThumbnailPending());
    EXPECT_TRUE(control.infos.empty());

    entry->OnImageReady();
    EXPECT_FALSE(entry->IsThumbnailPending());
    ASSERT_EQ(1u, control.infos.size());
    EXPECT_TRUE(control.infos[0].hasImageFile);
    // False after a queued job, whereas a thumbnail found at once is reported with true.
    EXPECT_FALSE(control.infos[0].pictureInIconRect);
    // Starts at 1 so that the later check shows GetImagePath wrote 0.
    BYTE keep = 1;
    EXPECT_STREQ(folder + L"Thumbnail\\BarUi\\photo.jpg", entry->GetImagePath(&keep, 0));
    EXPECT_EQ(0, keep);
}

TEST_F(BarThumbnail, CachedThumbnailIsShownAtOnce) {
    // CreateDirectoryW makes one level at a time, so the outer folder comes first.
    CreateDirectoryW(folder + L"Thumbnail", nullptr);
    CreateDirectoryW(folder + L"Thumbnail\\BarUi", nullptr);
    // The temporary stream closes the file at the end of the statement, before AttachView looks
    // for it. The content is no real picture; here its presence is enough.
    std::ofstream((folder + L"Thumbnail\\BarUi\\photo.jpg").GetString()) << "jpg";
    RecordingQueue queue;
    SetBarThumbnailQueue(&queue);
    EXPECT_TRUE(entry->AttachView(&control));
    EXPECT_TRUE(queue.jobs.empty());
    ASSERT_EQ(1u, control.infos.size());
    EXPECT_TRUE(control.infos[0].hasImageFile && control.infos[0].pictureInIconRect);
}

// Both cases still return true and notify the control, but with both flags false, which tells it
// there is no image file.
TEST_F(BarThumbnail, WithoutQueueOrPathThePlainPictureIsUsed) {
    EXPECT_TRUE(entry->AttachView(&control));  // no queue
    // Removes the source path, so GetImagePath has nothing to build on and returns null.
    handler.paths.clear();
    EXPECT_TRUE(entry->AttachView(&control));  // no path
    EXPECT_EQ(nullptr, entry->GetImagePath(nullptr, 0));
    ASSERT_EQ(2u, control.infos.size());
    for (const auto& info : control.infos) EXPECT_FALSE(info.hasImageFile || info.pictureInIconRect);
}

}  // namespace
