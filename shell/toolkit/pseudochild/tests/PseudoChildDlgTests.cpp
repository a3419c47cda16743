/*
 * Places a 100 x 60 test page in an owner's area and checks the window rectangle, the shown source
 * part and the number of redraws. The first test is one sequence in which each step starts from
 * the placement the previous one left, so its order matters. The second covers snapping alone.
 */
#include <gtest/gtest.h>

#include "TestDialogIds.h"
#include "pseudochild/PseudoChildDlg.h"
#include "surface/FillRectOpaque.h"

namespace {

// Counts its DrawContent calls, which lets a test tell a redraw from a mere move.
class Page : public CQVWizetDlgPseudoChild {
public:
    Page() : CQVWizetDlgPseudoChild(IDD_LAYERED_TEST, nullptr) {}
    BOOL OnInitDialog() override {
        // The size is set before the base's OnInitDialog runs, so it is already in place there.
        m_nWidth = 100;
        m_nHeight = 60;
        return CQVWizetDlgPseudoChild::OnInitDialog();
    }
    void DrawContent(CDC* dc) override {
        ++draws;
        const RECT all = {0, 0, m_nWidth, m_nHeight};
        FillRectOpaque(dc, RGB(10, 20, 30), &all);
    }
    RECT Window() const {
        RECT r = {};
        GetWindowRect(&r);
        return r;
    }
    int draws = 0;
};

void ExpectRect(const RECT& expected, const RECT& got) {
    EXPECT_TRUE(EqualRect(&expected, &got)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
}

// Hidden windows: placement and presentation need no display of the result.
TEST(PseudoChild, ClipsToTheOwnersAreaAndRedrawsOnlyWhenTheShownPartChanges) {
    CGdiplusSession gdiplus;
    Page page;
    ASSERT_TRUE(page.Create(IDD_LAYERED_TEST, nullptr));
    page.m_rcClip = {1100, 50, 1500, 350};
    const RECT full = {0, 0, 100, 60};

    page.PlaceInParent(&full, TRUE);
    ExpectRect({1100, 50, 1200, 110}, page.Window());
    EXPECT_EQ(0, page.draws);  // the owner redraws after a reset
    EXPECT_EQ(-1, page.m_sizeSource.cx);

    // On screen the page would span x 1050 to 1150. The clip starts at 1100, so the left 50
    // columns are skipped and 50 remain.
    const RECT halfOut = {-50, 0, 50, 60};
    page.PlaceInParent(&halfOut, FALSE);
    EXPECT_EQ(1, page.draws);
    ExpectRect({1100, 50, 1150, 110}, page.Window());
    EXPECT_EQ(50, page.m_ptSource.x);
    EXPECT_EQ(50, page.m_sizeSource.cx);
    EXPECT_EQ(60, page.m_sizeSource.cy);
    ExpectRect(halfOut, page.m_rcLogical);

    page.PlaceInParent(&halfOut, FALSE);  // the same part: only the move
    EXPECT_EQ(1, page.draws);

    const RECT otherSize = {0, 0, 80, 60};
    page.PlaceInParent(&otherSize, FALSE);  // ignored without a reset
    ExpectRect({1100, 50, 1150, 110}, page.Window());
    ExpectRect(halfOut, page.m_rcLogical);
    // A null rectangle returns before bReset is looked at, so the placement stays.
    page.PlaceInParent(nullptr, TRUE);
    ExpectRect(halfOut, page.m_rcLogical);

    // The page would start at x 1500, exactly on the clip's right edge, so nothing is visible. The
    // source part becomes 1 x 1, and that change causes the second redraw.
    const RECT gone = {400, 0, 500, 60};
    page.PlaceInParent(&gone, FALSE);
    EXPECT_EQ(2, page.draws);
    ExpectRect({0, 0, 0, 0}, page.Window());
    EXPECT_EQ(1, page.m_sizeSource.cx);

    page.PlaceInParent(&full, TRUE);  // the whole surface again
    ExpectRect({1100, 50, 1200, 110}, page.Window());
    EXPECT_EQ(0, page.m_ptSource.x);
    EXPECT_EQ(-1, page.m_sizeSource.cy);
    // A redraw after the reset must present the whole surface without moving the window.
    EXPECT_TRUE(page.Redraw(FALSE, FALSE, 0));
    ExpectRect({1100, 50, 1200, 110}, page.Window());
    page.DestroyWindow();
}

TEST(PseudoChild, NeverSnapsToAWorkAreaEdge) {
    Page page;
    ASSERT_TRUE(page.Create(IDD_LAYERED_TEST, nullptr));
    // With snapping off the test would prove nothing.
    ASSERT_TRUE(page.m_bSnapToWorkArea);
    page.m_rcClip = {1024 + 10, 100, 1424, 400};  // 10 pixels inside the second monitor
    const RECT full = {0, 0, 100, 60};
    page.PlaceInParent(&full, TRUE);
    // The left edge must stay at 1034 although the monitor's edge is just 10 pixels away.
    ExpectRect({1034, 100, 1134, 160}, page.Window());
    page.DestroyWindow();
}

}  // namespace
