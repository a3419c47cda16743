#include "BarFixture.h"

#include "layers/LayerIconCtrl.h"

#include <functional>

namespace bartest {
namespace {

class BarDrag : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        tv = tree.Add(tree.root, L"TV", 0);
        monitor = tree.Add(tree.root, L"Monitor", 1);
        onTv = tree.Fill(tv, 3, L"T");
        onMonitor = tree.Fill(monitor, 2, L"M");
        ASSERT_TRUE(Open(Items(tree.root, kBarKindReport, 4), kBarModeTwoRows, 1, 1005));
    }
    std::vector<std::wstring> Captions(IPalmoItemClient* parent) {
        std::vector<std::wstring> captions;
        POSITION pos = parent->GetHeadChildPosition();
        IPalmoItemClient* child = nullptr;
        while (pos && parent->GetNextChild(&pos, &child)) {
            captions.push_back(child->GetCaption());
            child->Release();
        }
        return captions;
    }
    // Presses tile i of row 0 and moves the touch below the row: the drag starts.
    void StartDragFromTv(int i) {
        from = TileCentre(0, i);
        const RECT row0 = Offset(BarRowRect(0, kScale), bar->GetBarRect().left, bar->GetBarRect().top);
        Touch(from.x, from.y, 0);
        Touch(from.x, row0.bottom + 10, 1, 4);
    }
    CPalmoItemBarUi* tv = nullptr;
    CPalmoItemBarUi* monitor = nullptr;
    std::vector<CPalmoItemBarUi*> onTv, onMonitor;
    POINT from = {};
};

TEST_F(BarDrag, EntryDraggedFromOneRowIntoTheOtherMovesInTheTree) {
    CLayerBarSettingIV* row0 = bar->GetRow(0);
    CLayerBarSettingIV* row1 = bar->GetRow(1);
    ASSERT_EQ(3, row0->GetIconCount());
    ASSERT_EQ(2, row1->GetIconCount());
    StartDragFromTv(1);
    EXPECT_EQ(CLayerBarSetting::kTargetDragging, bar->GetTouchTarget());
    CLayerIconCtrl* floating = bar->GetDragIcon();
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->IsWindowVisible());
    EXPECT_EQ((std::vector<std::wstring>{L"T0", L"T2"}), Captions(tv));  // out of the tree at once
    EXPECT_EQ(static_cast<IPalmoItemClient*>(onTv[1]), row0->GetPendingRemoval());

    // Over the first tile of the second row: a gap opens there, and the copy follows.
    const RECT before = WindowRect(*floating);
    const POINT target = TileCentre(1, 0);
    Touch(target.x, target.y, 1, 4);
    EXPECT_NE(before.top, WindowRect(*floating).top);
    ASSERT_EQ(3, row1->GetIconCount());
    EXPECT_EQ(nullptr, row1->GetIconItem(0));
    EXPECT_TRUE(row1->IsSliding());

    Touch(target.x, target.y, 2, 9);
    EXPECT_EQ(nullptr, bar->GetDragIcon());
    EXPECT_EQ((std::vector<std::wstring>{L"T1", L"M0", L"M1"}), Captions(monitor));
    EXPECT_EQ(static_cast<IPalmoItemClient*>(onTv[1]), row1->GetIconItem(0));
    EXPECT_EQ(1, bar->GetHighlightRow());
    EXPECT_EQ(0, bar->GetHighlightEntry());
    // The first row lets the tile go once its movement has stopped.
    ASSERT_TRUE(PumpUntil([&] { return row0->GetIconCount() == 2 && !row0->IsSliding(); }));
    EXPECT_EQ(static_cast<IPalmoItemClient*>(onTv[2]), row0->GetIconItem(1));
    ASSERT_TRUE(PumpUntil([&] { return !row1->IsSliding(); }));
    EXPECT_EQ((std::vector<int>{10, 131, 252}),
              (std::vector<int>{row1->GetIcon(0)->Rect().left, row1->GetIcon(1)->Rect().left,
                                row1->GetIcon(2)->Rect().left}));
    // The rows present the move once they have drawn: each tile's icon shows its entry.
    Settle();
    const POINT icon = {30, 20};
    const auto colour = [](int entry) { return IconColour(entry) & 0xFFFFFF; };
    EXPECT_EQ(colour(0), TilePixel(0, 0, icon));  // T0
    EXPECT_EQ(colour(2), TilePixel(0, 1, icon));  // T2
    EXPECT_EQ(colour(1), TilePixel(1, 0, icon));  // T1
    EXPECT_EQ(colour(0), TilePixel(1, 1, icon));  // M0
    EXPECT_EQ(colour(1), TilePixel(1, 2, icon));  // M1
    SaveLayers(L"bar_mode2.png", kMonitor, {bar, row0, row1});
}

TEST_F(BarDrag, EntryDroppedBackIntoItsOwnRowStays) {
    CLayerBarSettingIV* row0 = bar->GetRow(0);
    StartDragFromTv(1);
    ASSERT_TRUE(bar->GetDragIcon());
    Touch(from.x, from.y, 2, 9);  // back where it came from, before the row let it go
    EXPECT_EQ((std::vector<std::wstring>{L"T0", L"T1", L"T2"}), Captions(tv));
    EXPECT_EQ(nullptr, row0->GetPendingRemoval());
    Settle(400);
    ASSERT_EQ(3, row0->GetIconCount());
    EXPECT_EQ(static_cast<IPalmoItemClient*>(onTv[1]), row0->GetIconItem(1));
    EXPECT_EQ(2u, Captions(monitor).size());
}

// Closed while the row still shows the entry, and after it has let it go and the
// copy hovers over the other row: either way the entry returns to its place.
class BarDragClosed : public BarDrag, public ::testing::WithParamInterface<bool> {};

TEST_P(BarDragClosed, BarClosedInTheMiddleOfADragPutsTheEntryBack) {
    const bool rowLetGo = GetParam();
    StartDragFromTv(1);
    ASSERT_TRUE(bar->GetDragIcon());
    EXPECT_EQ(2u, Captions(tv).size());
    if (rowLetGo) {
        const POINT target = TileCentre(1, 0);
        Touch(target.x, target.y, 1, 4);
        ASSERT_TRUE(PumpUntil([&] { return bar->GetRow(0)->GetIconCount() == 2; }));
    }
    Close();
    EXPECT_EQ((std::vector<std::wstring>{L"T0", L"T1", L"T2"}), Captions(tv));
    EXPECT_EQ((std::vector<std::wstring>{L"M0", L"M1"}), Captions(monitor));
}

INSTANTIATE_TEST_SUITE_P(Moment, BarDragClosed, ::testing::Bool());

TEST_F(BarDrag, NewTouchDownDuringADragKeepsDraggingToTheDrop) {
    StartDragFromTv(1);
    ASSERT_TRUE(bar->GetDragIcon());
    const POINT target = TileCentre(1, 0);
    Touch(target.x, target.y, 0);  // a touch-down whose predecessor's release was lost
    EXPECT_EQ(CLayerBarSetting::kTargetDragging, bar->GetTouchTarget());
    Touch(target.x, target.y, 2, 9);
    EXPECT_EQ(nullptr, bar->GetDragIcon());
    EXPECT_EQ((std::vector<std::wstring>{L"T1", L"M0", L"M1"}), Captions(monitor));
}

TEST_F(BarDrag, TouchLeavingTheFirstRowUpwardsStartsNoDrag) {
    const POINT at = TileCentre(0, 0);
    const RECT row0 = Offset(BarRowRect(0, kScale), bar->GetBarRect().left, bar->GetBarRect().top);
    Touch(at.x, at.y, 0);
    Touch(at.x, row0.top - 10, 1, 3);
    EXPECT_EQ(CLayerBarSetting::kTargetRow0, bar->GetTouchTarget());
    EXPECT_EQ(nullptr, bar->GetDragIcon());
    Touch(at.x, row0.top - 10, 2, 9);
    EXPECT_EQ(3u, Captions(tv).size());
}

// A row's list whose insertion answers the thread's messages meanwhile, as moving a
// task's program to the other screen does: a touch may come in while the entry moves.
class WaitingRowList : public CPalmoItemBarUi {
public:
    using CPalmoItemBarUi::CPalmoItemBarUi;
    POSITION STDMETHODCALLTYPE InsertChildBefore(POSITION pos, IPalmoItemClient* child) override {
        ++inserts;
        RunHook();
        return CPalmoItemBarUi::InsertChildBefore(pos, child);
    }
    POSITION STDMETHODCALLTYPE InsertChildAfter(POSITION pos, IPalmoItemClient* child) override {
        ++inserts;
        RunHook();
        return CPalmoItemBarUi::InsertChildAfter(pos, child);
    }
    std::function<void()> hook;
    int inserts = 0;

private:
    void RunHook() {
        const std::function<void()> once = std::move(hook);
        hook = nullptr;
        if (once) once();
    }
};

class BarDropWhileTheTreeWaits : public BarDrag {
protected:
    void SetUp() override {
        BarTest::SetUp();
        tv = tree.Add(tree.root, L"TV", 0);
        BarUiInit init = MakeBarUiInit(&server, kFirstIconImage + 1, 1, L"Monitor", 1, 0);
        init.parent = tree.root;
        waiting = new WaitingRowList(init);
        waiting->AddRef();
        tree.root->AddChild(waiting);
        monitor = waiting;
        onTv = tree.Fill(tv, 3, L"T");
        onMonitor = tree.Fill(monitor, 2, L"M");
        ASSERT_TRUE(Open(Items(tree.root, kBarKindReport, 4), kBarModeTwoRows, 1, 1005));
    }
    void TearDown() override {
        BarDrag::TearDown();
        waiting->Release();
    }
    WaitingRowList* waiting = nullptr;
};

// A second finger's touch that arrives while the drop waits is not taken by the bar:
// dropped again, the entry would be put in twice and let go once too often.
TEST_F(BarDropWhileTheTreeWaits, ATouchDuringTheDropIsNotTakenAndTheEntryMovesOnce) {
    StartDragFromTv(1);
    ASSERT_TRUE(bar->GetDragIcon());
    const POINT target = TileCentre(1, 0);
    Touch(target.x, target.y, 1, 4);
    waiting->hook = [&] {
        Touch(target.x, target.y, 0);
        Touch(target.x, target.y, 2, 9);
    };
    Touch(target.x, target.y, 2, 9);
    EXPECT_EQ(1, waiting->inserts);
    EXPECT_EQ((std::vector<std::wstring>{L"T1", L"M0", L"M1"}), Captions(monitor));
    EXPECT_EQ((std::vector<std::wstring>{L"T0", L"T2"}), Captions(tv));
    EXPECT_EQ(nullptr, bar->GetDragIcon());
    // The bar takes touches again once the drop is over.
    Touch(target.x, target.y, 0);
    EXPECT_EQ(CLayerBarSetting::kTargetRow1, bar->GetTouchTarget());
    Touch(target.x, target.y, 2, 0);
}

}  // namespace
}  // namespace bartest
