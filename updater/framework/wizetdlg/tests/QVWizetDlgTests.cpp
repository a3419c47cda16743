/*
 * Runs the skinned dialog as a real window with two solid-coloured children and checks its pixels,
 * its presented frames and its window state. TestWizetDlg records the alpha of each PresentLayered
 * call, which makes a fade comparable as a list of numbers. Fade tests stop the real timer and
 * send the ticks themselves, so they do not depend on the clock. Pixels are read from the kept
 * surface, not from the screen.
 */
#include "framework/wizetdlg/QVWizetDlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTestSupport.h"
#include "UiTestImageIds.h"
#include "WizetTestDialogIds.h"

using namespace wizet;

namespace {

// A child that fills its layer rectangle with one colour at the layer's alpha and
// records what the dialog asked of it.
class SolidChild : public CWnd, public IWizetLayerDrawable {
public:
    explicit SolidChild(DWORD argb) : m_argb(argb) {}
    void Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) override {
        ++draws;
        // The alpha is only recorded; the fill uses the colour as given, so the tests can compare
        // pixels exactly.
        lastAlpha = alpha;
        auto graphics = CSurfaceGraphics::FromDC(dc->GetSafeHdc());
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_argb)};
        graphics->Get().FillRectangle(&brush, x, y, width, height);
    }
    void SetZoom(int percent) override { zoom = percent; }

    int draws = 0;
    BYTE lastAlpha = 0;
    int zoom = 100;

private:
    DWORD m_argb;
};

class TestWizetDlg : public CQVWizetDlg {
public:
    TestWizetDlg() : CQVWizetDlg(IDD_WIZET_TEST, nullptr) {}
    BOOL OnInitDialog() override {
        CQVWizetDlg::OnInitDialog();
        // The controls come from the template, so they can be taken over only after the base has
        // set up the dialog.
        first.SubclassWindow(GetDlgItem(IDC_WIZET_CHILD));
        second.SubclassWindow(GetDlgItem(IDC_WIZET_CHILD2));
        return TRUE;
    }
    void PresentLayered(BYTE alpha) override {
        // Recorded before the base call, so a frame counts even when the base has nothing to
        // present.
        presented.push_back(alpha);
        CQVWizetDlg::PresentLayered(alpha);
    }
    // Drives the fade without the clock: the real timer is stopped and its ticks
    // are delivered by hand.
    void TakeOverFadeTimer() { KillTimer(kFadeTimerId); }
    void Tick() { SendMessage(WM_TIMER, kFadeTimerId, 0); }

    SolidChild first{0xFF00FF00};
    SolidChild second{0xFF0000FF};
    std::vector<int> presented;
};

class WizetDlgTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        ASSERT_TRUE(dlg.Create(IDD_WIZET_TEST));
        dlg.SetSize(60, 40, TRUE);
        // SetSize only stores the numbers; this call gives the window that size and a known place
        // on the screen.
        dlg.SetWindowPos(nullptr, 100, 100, 60, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void TearDown() override {
        if (dlg.IsWindow()) dlg.DestroyWindow();
    }
    // Reads as 0, fully transparent, while no picture is kept.
    DWORD Pixel(int x, int y) const { return dlg.GetSurface() ? dlg.GetSurface()->PixelAt(x, y) : 0; }

    TestWizetDlg dlg;
};

TEST_F(WizetDlgTest, PictureIsTheUnscaledBackgroundUnderTheVisibleLayersInOrder) {
    ASSERT_TRUE(dlg.SetBackground(IDP_TEST_RED_8X4, 200));
    EXPECT_EQ(200, dlg.m_nTargetAlpha);
    dlg.AddLayer(&dlg.first, 1, kLayerKindButton, 20, 10, 10, 10);
    // Columns 25..29 belong to both layers, so the pixel at 27 shows which was drawn last, while
    // 22 lies in the first alone.
    dlg.AddLayer(&dlg.second, 1, kLayerKindLabel, 25, 10, 10, 10);  // drawn over the first
    ASSERT_TRUE(dlg.UpdateLayered(FALSE, FALSE));
    EXPECT_EQ(0xFFFF0000u, Pixel(4, 2));   // background at its own size
    EXPECT_EQ(0u, Pixel(9, 2));            // not stretched to the window
    EXPECT_EQ(0xFF00FF00u, Pixel(22, 15));
    EXPECT_EQ(0xFF0000FFu, Pixel(27, 15));
    // One composition presents one frame, at the alpha given to SetBackground.
    EXPECT_EQ((std::vector<int>{200}), dlg.presented);

    dlg.SetLayerState(0, &dlg.second);
    // Hides the first layer by its kind while its visible field stays 1; the second is hidden by
    // its visible field.
    dlg.m_layers[0]->m_nKind = 6;  // a kind no drawing belongs to
    ASSERT_TRUE(dlg.UpdateLayered(FALSE, FALSE));
    EXPECT_EQ(0u, Pixel(22, 15));
    EXPECT_EQ(0u, Pixel(27, 15));
    EXPECT_EQ(2u, dlg.m_layers.GetSize());  // kept all the same
}

TEST_F(WizetDlgTest, ZoomScalesWindowLayersAndControls) {
    dlg.SetSize(500, 450, TRUE);
    CQVWizetLayer* layer = dlg.AddLayer(&dlg.first, 1, kLayerKindButton, 9, 341, 480, 100);
    dlg.SetZoom(150);
    RECT window = {};
    dlg.GetWindowRect(&window);
    EXPECT_EQ(750, window.right - window.left);
    EXPECT_EQ(675, window.bottom - window.top);
    // 9 x 1.5 = 13.5 and 341 x 1.5 = 511.5 both round up, to 14 and 512.
    EXPECT_EQ(14, layer->m_xScaled);
    EXPECT_EQ(512, layer->m_yScaled);
    EXPECT_EQ(720, layer->m_nWidthScaled);
    EXPECT_EQ(150, layer->m_nHeightScaled);
    RECT child = {};
    dlg.first.GetWindowRect(&child);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&child), 2);
    EXPECT_EQ((RECT{14, 512, 734, 662}), child);
    EXPECT_EQ(150, dlg.first.zoom);
    // The surface has the new width too, so SetZoom composed again after resizing.
    EXPECT_EQ(750, dlg.GetSurface()->Width());
}

TEST_F(WizetDlgTest, FadeInPresentsElevenRisingFramesThenTheTarget) {
    dlg.AddLayer(&dlg.first, 1, kLayerKindButton, 0, 0, 10, 10);
    ASSERT_TRUE(dlg.UpdateLayered(TRUE, FALSE));
    dlg.TakeOverFadeTimer();
    ASSERT_TRUE(dlg.IsFading());
    dlg.PostMessage(WM_WIZET_REDRAW);  // a redraw never cuts a fade short
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    for (int i = 0; i < 12; ++i) dlg.Tick();
    EXPECT_FALSE(dlg.IsFading());
    // The leading 0 is the hidden frame from UpdateLayered. Ticks 1..11 give 255 x step / 12 cut
    // to a whole number, such as 1275 / 12 = 106 at step 5, and tick 12 gives the target.
    EXPECT_EQ((std::vector<int>{0, 21, 42, 63, 85, 106, 127, 148, 170, 191, 212, 233, 255}), dlg.presented);
    // The whole fade reused one composed picture, and the request posted during it drew nothing.
    EXPECT_EQ(1, dlg.first.draws);

    dlg.SendMessage(WM_WIZET_REDRAW);  // afterwards it recomposes
    EXPECT_EQ(2, dlg.first.draws);
}

TEST_F(WizetDlgTest, StartHiddenWithoutFadeComposesInvisibly) {
    ASSERT_TRUE(dlg.UpdateLayered(TRUE, TRUE));
    EXPECT_FALSE(dlg.IsFading());
    EXPECT_EQ((std::vector<int>{0}), dlg.presented);
}

TEST_F(WizetDlgTest, FadeOutHidesOrEndsWithoutAnAlphaZeroFrame) {
    for (BOOL hide : {TRUE, FALSE}) {
        SCOPED_TRACE(hide);
        // The hiding pass leaves the window alive, so the second pass goes on with the same
        // dialog.
        if (!dlg.IsWindow()) {
            ASSERT_TRUE(dlg.Create(IDD_WIZET_TEST));
        }
        dlg.ShowWindow(SW_SHOWNA);
        ASSERT_TRUE(dlg.UpdateLayered(FALSE, FALSE));
        // Drops the frame that UpdateLayered presented, so the list starts with the fade-out.
        dlg.presented.clear();
        dlg.FadeOutAndClose(hide);
        dlg.TakeOverFadeTimer();
        for (int i = 0; i < 12; ++i) dlg.Tick();
        // The first frame is the target itself; step 11 gives 255 - 233 = 22. Tick 12 hides or
        // ends without a frame, which makes 12 entries and not 13.
        EXPECT_EQ((std::vector<int>{255, 234, 213, 192, 170, 149, 128, 107, 85, 64, 43, 22}), dlg.presented);
        if (hide) {
            EXPECT_TRUE(dlg.IsWindow());
            EXPECT_FALSE(dlg.IsWindowVisible());
        } else {
            EXPECT_FALSE(dlg.IsWindow());  // a modeless dialog ends by going away
        }
    }
}

TEST_F(WizetDlgTest, FadeOutBeforeAnyPictureEndsAtOnce) {
    // Asks for hiding, but with no picture kept the dialog ends all the same.
    dlg.FadeOutAndClose(TRUE);
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_TRUE(dlg.presented.empty());
}

TEST_F(WizetDlgTest, NoSurfaceNoPicture) {
    // A bitmap of no width or height cannot be made, so UpdateLayered gives up before it presents.
    dlg.SetSize(0, 0, TRUE);
    EXPECT_FALSE(dlg.UpdateLayered(FALSE, FALSE));
    EXPECT_TRUE(dlg.presented.empty());
}

TEST_F(WizetDlgTest, EnterAndEscapeCloseNothingButTheSystemCloseDoes) {
    MSG escape = {dlg, WM_KEYDOWN, VK_ESCAPE, 0};
    MSG enter = {dlg, WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(dlg.PreTranslateMessage(&escape));
    EXPECT_TRUE(dlg.PreTranslateMessage(&enter));
    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);  // what the dialog manager makes of Escape
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(dlg.IsWindow());
    // WM_CLOSE goes to OnSystemClose and not through IDCANCEL, which the two commands above showed
    // to be ignored.
    dlg.SendMessage(WM_CLOSE);
    EXPECT_FALSE(dlg.IsWindow());
}

TEST_F(WizetDlgTest, AnyPointDragsTheWindow) {
    // SetUp placed the window at (100, 100), so this screen point lies inside it.
    EXPECT_EQ(HTCAPTION, dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(110, 110)));
}

TEST_F(WizetDlgTest, AMovedWindowSnapsToTheWorkAreaEdge) {
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT window = {};
    // 14 pixels from the edge is within the snap distance; the 15 tried next is the first distance
    // that is not.
    dlg.SetWindowPos(nullptr, work.left + 14, work.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dlg.GetWindowRect(&window);
    EXPECT_EQ(work.left, window.left);
    dlg.SetWindowPos(nullptr, work.left + 15, work.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dlg.GetWindowRect(&window);
    EXPECT_EQ(work.left + 15, window.left);
    dlg.m_bSnap = FALSE;
    // With snapping off, even 3 pixels from the edge the window stays where it was put.
    dlg.SetWindowPos(nullptr, work.left + 3, work.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dlg.GetWindowRect(&window);
    EXPECT_EQ(work.left + 3, window.left);
}

TEST_F(WizetDlgTest, ZOrderTypesSetTopMostAndClickThrough) {
    struct Case {
        int type;
        bool topMost, transparent;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}, {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(dlg.SetZOrderType(c.type));
        EXPECT_EQ(c.topMost, (dlg.GetExStyle() & WS_EX_TOPMOST) != 0);
        EXPECT_EQ(c.transparent, (dlg.GetExStyle() & WS_EX_TRANSPARENT) != 0);
    }
    // Held at the bottom: a request to come to the top stays below the others.
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                                 nullptr);
    // Depends on the last case above having left type 3 set: OnWindowPosChanging then replaces
    // HWND_TOP with HWND_BOTTOM.
    dlg.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    // No next window means that this one is the last in the z-order, below the popup just made.
    EXPECT_EQ(nullptr, GetWindow(dlg, GW_HWNDNEXT));
    DestroyWindow(other);
}

}  // namespace
