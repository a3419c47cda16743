#include "BarFixture.h"

namespace bartest {
namespace {

class IconRow : public BarTest {
protected:
    CLayerBarSettingIV* OpenRow(int entries) {
        children = tree.Fill(tree.root, entries);
        if (!Open(Items(tree.root, kBarKindKeep), kBarModeOneRow)) return nullptr;
        return bar->GetRow(0);
    }
    std::vector<int> Lefts(CLayerBarSettingIV* row) {
        std::vector<int> lefts;
        for (int i = 0; i < row->GetIconCount(); ++i) lefts.push_back(row->GetIcon(i)->Rect().left);
        return lefts;
    }
    // Waits until the row neither glides nor slides nor has an alignment queued.
    bool WaitUntilResting(CLayerBarSettingIV* row) {
        return PumpUntil([&] {
            MSG msg;
            return !row->IsMoving() && !row->IsSliding() &&
                   !PeekMessageW(&msg, row->m_hWnd, WM_INT_IV_SNAP, WM_INT_IV_SNAP, PM_NOREMOVE);
        });
    }
    // Drags the row by dx from a tile, lets go without velocity and waits until it rests.
    bool DragAndRest(CLayerBarSettingIV* row, int dx) {
        const POINT at = TileCentre(0, 1);
        Touch(at.x, at.y, 0);
        Touch(at.x + dx, at.y, 1, 0, dx);
        Touch(at.x + dx, at.y, 2, 9, 0, 0.0);
        return PumpUntil([&] { return row->GetIcon(0)->Rect().left != 10; }) && WaitUntilResting(row);
    }
    std::vector<CPalmoItemBarUi*> children;
};

TEST_F(IconRow, DraggedTilesFollowTheTouchAtTimerPace) {
    CLayerBarSettingIV* row = OpenRow(8);
    ASSERT_TRUE(row);
    const POINT at = TileCentre(0, 1);
    Touch(at.x, at.y, 0);
    Touch(at.x - 30, at.y, 1, 0, -30);
    Touch(at.x - 70, at.y, 1, 0, -40);
    EXPECT_EQ(10, row->GetIcon(0)->Rect().left);  // moved by the next 30 ms tick
    ASSERT_TRUE(PumpUntil([&] { return row->GetIcon(0)->Rect().left == -60; }));
    EXPECT_EQ(-60 + 121, row->GetIcon(1)->Rect().left);
}

TEST_F(IconRow, FlickedRowOfFiveGlidesBackInsideItsEdgesAndAligns) {
    CLayerBarSettingIV* row = OpenRow(5);
    ASSERT_TRUE(row);
    const std::vector<int> resting = Lefts(row);
    const POINT at = TileCentre(0, 2);
    Touch(at.x, at.y, 0);
    Touch(at.x + 40, at.y, 2, 7, 40, 4.0);  // a flick to the right
    int farthest = 0;  // judged after every message: no step of the glide is passed over
    ASSERT_TRUE(PumpEachUntil([&] {
        farthest = std::max(farthest, static_cast<int>(row->GetIcon(0)->Rect().left));
        MSG msg;
        return farthest > 10 && !row->IsMoving() &&
               !PeekMessageW(&msg, row->m_hWnd, WM_INT_IV_SNAP, WM_INT_IV_SNAP, PM_NOREMOVE);
    }));
    EXPECT_GT(farthest, 200);  // it went past its edge
    ASSERT_TRUE(WaitUntilResting(row));
    EXPECT_EQ(resting, Lefts(row));
}

// The bar tells its listener when a row that was let go has come to rest: aligned,
// not while it still glides (a tap then would only stop it).
TEST_F(IconRow, TheBarHearsWhenAFlickedRowHasComeToRest) {
    CLayerBarSettingIV* row = OpenRow(5);
    ASSERT_TRUE(row);
    const std::vector<int> resting = Lefts(row);
    std::vector<std::vector<int>> heard;  // the row's tiles whenever the listener heard
    bar->SetRowRestListener([&](int index) {
        EXPECT_EQ(0, index);
        heard.push_back(Lefts(row));
    });
    const POINT at = TileCentre(0, 2);
    Touch(at.x, at.y, 0);
    Touch(at.x + 40, at.y, 2, 7, 40, 4.0);  // a flick past the row's edge
    ASSERT_TRUE(PumpUntil([&] { return !heard.empty(); })) << "no word of the row at rest";
    EXPECT_EQ(resting, heard.front());
    EXPECT_FALSE(row->IsMoving());
}

TEST_F(IconRow, ReleaseWithoutVelocityStillAlignsToTheIconPitch) {
    CLayerBarSettingIV* row = OpenRow(8);
    ASSERT_TRUE(row);
    ASSERT_TRUE(DragAndRest(row, -100));
    EXPECT_EQ(10 - 121, row->GetIcon(0)->Rect().left);  // the nearer slot of the pitch grid
    EXPECT_EQ(10, row->GetIcon(1)->Rect().left);
}

TEST_F(IconRow, RemovedEntrysGapClosesWithASlide) {
    CLayerBarSettingIV* row = OpenRow(4);
    ASSERT_TRUE(row);
    bar->RemoveEntry(children[1]);
    ASSERT_EQ(3, row->GetIconCount());
    EXPECT_TRUE(row->IsSliding());
    EXPECT_EQ(252, row->GetIcon(1)->Rect().left);  // still where it was
    EXPECT_EQ(static_cast<IPalmoItemClient*>(children[2]), row->GetIconItem(1));
    ASSERT_TRUE(WaitUntilResting(row));
    EXPECT_EQ((std::vector<int>{10, 131, 252}), Lefts(row));
}

TEST_F(IconRow, ScrolledRowClosesAGapAtItsEndFromTheOtherSide) {
    CLayerBarSettingIV* row = OpenRow(7);
    ASSERT_TRUE(row);
    // Scrolled to the end: two slots to the left.
    ASSERT_TRUE(DragAndRest(row, -242));
    EXPECT_EQ(10 - 2 * 121, row->GetIcon(0)->Rect().left);
    // The last of seven goes: the six before it slide right into its place.
    bar->RemoveEntry(children[6]);
    ASSERT_TRUE(WaitUntilResting(row));
    EXPECT_EQ(10 - 121, row->GetIcon(0)->Rect().left);
    EXPECT_EQ(10 + 4 * 121, row->GetIcon(5)->Rect().left);
}

TEST_F(IconRow, RowComingDownToFiveIsReLaidFromItsNearerEnd) {
    CLayerBarSettingIV* row = OpenRow(6);
    ASSERT_TRUE(row);
    // Six from the first slot; the first goes: the last tile is nearer to its edge,
    // so the five end one first-slot width before the row's right edge.
    bar->RemoveEntry(children[0]);
    ASSERT_TRUE(WaitUntilResting(row));
    EXPECT_EQ((std::vector<int>{17, 138, 259, 380, 501}), Lefts(row));
    EXPECT_EQ(627 - 10, row->GetIcon(4)->Rect().right);
}

TEST_F(IconRow, KeysMoveTheFocusPressTheEntryAndClose) {
    CLayerBarSettingIV* row = OpenRow(8);
    ASSERT_TRUE(row);
    EXPECT_EQ(0, bar->OnKeyInput(1001, 1));  // nothing until key input is on
    bar->EnableKeyInput(1);
    EXPECT_EQ(1, bar->OnKeyInput(1001, 1));  // one on
    EXPECT_EQ(1, bar->OnKeyInput(3, 1));     // five on: entry 6, scrolled into view
    ASSERT_TRUE(PumpUntil([&] {
        int index = -1;
        return row->QueryFocusedItem(&index) == static_cast<IPalmoItemClient*>(children[6]);
    }));
    EXPECT_LE(row->GetIcon(6)->Rect().right, 627);
    EXPECT_GE(row->GetIcon(6)->Rect().left, 0);
    EXPECT_EQ(1, bar->OnKeyInput(2000, 1));  // pressed: reported like a tap
    ASSERT_TRUE(PumpUntil([&] { return !sink.selections.empty(); }));
    EXPECT_EQ(6, sink.selections[0].c);
    EXPECT_EQ(1, bar->OnKeyInput(4, 1));  // closes
    EXPECT_EQ(1u, owner.Take(WM_INT_BAR_CHOICE).size());
    EXPECT_EQ(kSettingEventDismissed, sink.selections.back().a);
}

}  // namespace
}  // namespace bartest
