/*
 * Tests the windowless control that draws itself either into a target handed to it or under a
 * compositor. Tile counts and records the layout and draw calls it receives, and the fixture
 * supplies a theme and a focus manager. The compositor tests attach a recording host before
 * creating the control, then compare the host's call list after each step until the control is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "GuiObjectFakes.h"
#include "ToolkitTestSupport.h"
#include "windowless/WindowlessControlFUI.h"

namespace {

class Tile : public CWindowlessControlFUI {
public:
    // What a compositor calls.
    IGuiObject* Face() { return this; }
    void UpdateLayout() override {
        ++layouts;
        side = Scaled(10);
    }
    void Draw(CDC* dc, const RECT* clip, const POINT* origin) override {
        ++draws;
        lastClip = *clip;
        // A null origin is recorded as -1, -1 so that a test can tell it from a real origin of 0,
        // 0.
        lastOrigin = origin ? *origin : POINT{-1, -1};
        lastDC = dc ? dc->GetSafeHdc() : nullptr;
    }
    int layouts = 0, side = 0, draws = 0;
    RECT lastClip = {};
    POINT lastOrigin = {};
    HDC lastDC = nullptr;
};

class WindowlessFUI : public GdiplusTest {
protected:
    WindowlessFUI() {
        // The built-in themes, not the user's theme file.
        CThemeColors::SetInstance(new CThemeColors(L"Z:\\no\\such\\Theme.xml"));
        CThemeColors::Instance()->SelectDefaultTheme();
    }
    // The tiles are locals of the test bodies and already gone here; RemoveAll drops the pointers
    // without following them.
    ~WindowlessFUI() override { manager.RemoveAll(); }
    CWindowlessControlFocusManager manager;
};

TEST_F(WindowlessFUI, ScalesAndThemeColours) {
    Tile tile;
    EXPECT_EQ(CThemeColors::Instance(), tile.m_pThemeColors);
    EXPECT_EQ(CImageCache::Instance(), tile.m_pImageCache);
    tile.SetScale(1.25, 0.5, 2.0);
    // Setting the scales has to run the layout by itself, exactly once, or side would still be 0
    // below.
    EXPECT_EQ(1, tile.layouts);
    EXPECT_EQ(13, tile.side);  // 12.5 rounded halves up
    EXPECT_EQ(0.5, tile.m_dImageScaleX);
    EXPECT_EQ(2.0, tile.m_dImageScaleY);

    EXPECT_EQ(RGB(0xFF, 0xA1, 0x2D), tile.GetThemeColor(27));  // index 2 of the Tapdeck set
    EXPECT_EQ(kNeutralThemeColor, tile.GetThemeColor(-1));
    tile.m_pThemeColors = nullptr;
    // With no theme object the colour is plain white, whereas an index out of range in an existing
    // theme gives the neutral colour.
    EXPECT_EQ(RGB(255, 255, 255), tile.GetThemeColor(3));
}

TEST_F(WindowlessFUI, DrawsIntoATargetAtTheOriginClippedToItsSize) {
    Tile tile;
    const RECT r = {30, 40, 70, 60};
    tile.Create(nullptr, 1, &manager, &r);
    SurfaceDrawTarget target(40, 20);
    EXPECT_TRUE(tile.Face()->Draw(&target));
    EXPECT_EQ(1, tile.draws);
    // The clip is in the target's coordinates: the control is 70 - 30 = 40 wide and 60 - 40 = 20
    // high, and its place at 30, 40 in the host doesn't show.
    EXPECT_EQ((RECT{0, 0, 40, 20}), tile.lastClip);
    EXPECT_EQ(0, tile.lastOrigin.x);
    EXPECT_EQ(0, tile.lastOrigin.y);
    EXPECT_EQ(target.surface.GetDC(), tile.lastDC);
    EXPECT_EQ(1, target.released);
    // A null target still counts as success, but Draw isn't reached: the count stays at 1.
    EXPECT_TRUE(tile.Face()->Draw(nullptr));
    EXPECT_EQ(1, tile.draws);
}

TEST_F(WindowlessFUI, WithACompositorEverythingGoesToIt) {
    RecordingGuiHost host;
    int context = 0;
    {
        // The tile is declared after the window and inside this block, so it is destroyed first
        // and while the recording host still exists to note the removal.
        CWnd window;
        ASSERT_TRUE(window.CreateMessageOnly());
        Tile tile;
        tile.AttachGuiHost(&host, &context, 3, 5);
        // Attaching before Create only remembers the host; the control is added to it once it is
        // created.
        EXPECT_TRUE(host.calls.empty());
        const RECT r = {10, 20, 60, 50};
        ASSERT_TRUE(tile.Create(&window, 4, &manager, &r));
        EXPECT_EQ(SW_HIDE, tile.GetShowState());  // the compositor shows it from now on
        ASSERT_FALSE(host.calls.empty());
        EXPECT_EQ(CString(L"add"), host.calls[0].what);
        // Position 10, 20, then the size 60 - 10 = 50 by 50 - 20 = 30; the 3 and the 5 are the
        // numbers given to AttachGuiHost.
        EXPECT_EQ((std::vector<int>{10, 20, 50, 30, 0, 3, 0, 5, 1, 0}), host.calls[0].args);
        EXPECT_EQ(&context, host.calls[0].context);

        EXPECT_TRUE(tile.ShowControl(SW_HIDE));
        EXPECT_EQ((std::vector<int>{0}), host.LastArgs());
        EXPECT_TRUE(tile.ShowControl(SW_SHOWNA));
        EXPECT_EQ((std::vector<int>{1}), host.LastArgs());
        host.shown = 0x101;  // only the low byte counts
        EXPECT_TRUE(tile.IsShown());
        host.shown = 0x100;
        EXPECT_FALSE(tile.IsShown());

        tile.SetText(L"x");
        EXPECT_EQ(CString(L"invalidate"), host.Last());
        // The size is still 50 x 30, so the compositor gets just the new position. The next call
        // widens the control to 60, and then the full set of arguments goes out again.
        tile.MoveControl(15, 25, 50, 30, FALSE);
        EXPECT_EQ(CString(L"move"), host.Last());
        EXPECT_EQ((std::vector<int>{15, 25}), host.LastArgs());
        tile.MoveControl(15, 25, 60, 30, FALSE);
        EXPECT_EQ((std::vector<int>{15, 25, 60, 30, 0, 3, 0, 5, 1, 0}), host.LastArgs());

        // Another layer: added again at once, since it is registered.
        tile.AttachGuiHost(&host, nullptr, 4, 0);
        EXPECT_EQ((std::vector<int>{15, 25, 60, 30, 0, 4, 0, 0, 1, 0}), host.LastArgs());
        const size_t before = host.calls.size();
        SurfaceDrawTarget target(10, 10);
        tile.Face()->Draw(&target);
        EXPECT_EQ(1, tile.draws);
        // A draw that the compositor asked for must not call back into it.
        EXPECT_EQ(before, host.calls.size());
    }
    EXPECT_EQ(CString(L"remove"), host.Last());  // deleting a registered control
}

TEST_F(WindowlessFUI, OnDestroyForgetsTheCompositor) {
    RecordingGuiHost host;
    Tile tile;
    tile.AttachGuiHost(&host, nullptr, 1, 0);
    const RECT r = {0, 0, 10, 10};
    tile.Create(nullptr, 2, &manager, &r);
    tile.OnDestroy();
    EXPECT_EQ(CString(L"remove"), host.Last());
    const size_t calls = host.calls.size();
    // After OnDestroy the host must hear nothing more, neither from an invalidation nor from a
    // show command.
    tile.Invalidate();
    EXPECT_FALSE(tile.ShowControl(SW_SHOW));  // the host-window path: there is none
    EXPECT_EQ(calls, host.calls.size());
}

}  // namespace
