/*
 * Runs the whole control against a message-only host and off-screen surfaces. A drag goes in
 * through OnTouch, the control's timer works out the value, and the host collects the posted
 * message once the test pumps its queue. The drawing tests set a value directly, draw onto a fresh
 * surface and probe single pixels whose colour tells which part was painted there.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MessagePump.h"
#include "SkinFixture.h"
#include "ToolkitTestSupport.h"
#include "slide/WndlessSlideCtrl.h"

namespace {

class SlideHost : public CWnd {
public:
    SlideHost() { CreateMessageOnly(); }
    // Destroyed here rather than in the base, while the WindowProc override and the list it fills
    // still exist.
    ~SlideHost() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SLIDE_CHANGED) changes.push_back({wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> changes;
};

class SlideControl : public GdiplusTest {
protected:
    void TearDown() override { manager.RemoveAll(); }
    // Each test's slide is a local of the test body, so it is gone before TearDown runs and before
    // the host and manager are destroyed.
    SlideHost host;
    CWindowlessControlFocusManager manager;
};

TEST_F(SlideControl, OnlyTheRingAroundTheCentreTakesTouchesAndADragReportsTheValue) {
    // The control at (0, 0), the shared centre at (321, 227) in the host.
    CWndlessSlideCtrl slide(321, 227);
    const RECT r = {0, 0, 700, 500};
    // The id has a bit above the low 16: capture goes by the full id, while the message carries
    // only 0x10005 & 0xFFFF = 5.
    slide.Create(&host, 0x10005, &manager, &r);
    slide.SetScale(1, 1, 1);
    slide.ResetRange();
    EXPECT_FALSE(slide.OnTouch(321 - 249, 227, FALSE));  // nearer than 250
    EXPECT_FALSE(slide.OnTouch(321 - 327, 227, FALSE));  // farther than 326 (and off the control)
    EXPECT_TRUE(slide.OnTouch(321 - 280, 227, FALSE));   // 9 o'clock: the middle of the arc
    EXPECT_TRUE(manager.IsCaptureId(0x10005));
    EXPECT_TRUE(slide.OnTouch(321 - 280, 227, TRUE));
    // OnTouch only records points, so the value arrives from a later timer tick and the queue has
    // to be pumped for it.
    ASSERT_TRUE(PumpUntil([&] { return !host.changes.empty(); }));
    EXPECT_EQ(0x0005u, host.changes[0].first);
    EXPECT_EQ(45, host.changes[0].second);
    EXPECT_TRUE(PumpUntil([&] { return slide.GetDragState() == kSlideIdle; }));
}

TEST_F(SlideControl, KnobIsDrawnInItsColourOnTheArc) {
    CWndlessSlideCtrl slide(321, 227);
    const RECT r = {0, 0, 700, 500};
    slide.Create(nullptr, 1, &manager, &r);
    slide.SetScale(1, 1, 1);
    slide.ResetRange();
    slide.SetValue(45);
    SurfaceDC surface(700, 500);
    slide.Draw(surface.dc(), nullptr, nullptr);
    EXPECT_EQ(0xFFF0FF00u, surface.At(321 - 280, 227));  // yellow, centred at pi
    // Half of 42 is 21, so 25 pixels below the centre is already outside the knob.
    EXPECT_EQ(0u, surface.At(321 - 280, 227 + 25));       // a 42-pixel knob
    slide.SetValue(90);
    SurfaceDC end(700, 500);
    slide.Draw(end.dc(), nullptr, nullptr);
    // The end of the arc, rounded to the nearest pixel: (110, 43), up and to the left of the
    // centre.
    const int x = static_cast<int>(321 + 280 * std::cos(-2.426) + 0.5), y = static_cast<int>(227 + 280 * std::sin(-2.426) + 0.5);
    EXPECT_EQ(0xFFFF6100u, end.At(x, y));
}

TEST_F(SlideControl, LinearFormFillsTheLevelBarUpToTheValue) {
    SkinFolder skin;
    // The track, the level, the top cap and the thumb differ in colour, so one pixel shows which
    // image lies on top.
    ASSERT_TRUE(skin.Write(10793, 6, 324, 0xFF808080));  // track
    ASSERT_TRUE(skin.Write(10792, 6, 4, 0xFF00FF00));    // bottom cap
    ASSERT_TRUE(skin.Write(10791, 6, 323, 0xFF00FF00));  // level
    ASSERT_TRUE(skin.Write(10790, 6, 4, 0xFF0000FF));    // top cap, at the maximum only
    ASSERT_TRUE(skin.Write(10789, 62, 20, 0xFFFF0000));  // thumb
    CWndlessSlideCtrl slide(0, 0);
    const RECT r = {0, 0, 62, 380};
    slide.Create(nullptr, 1, &manager, &r);
    slide.SetArcForm(FALSE);
    slide.SetScale(1, 1, 1);
    slide.SetRange(0, 100, 1);
    slide.SetValue(50);
    SurfaceDC half(62, 380);
    slide.Draw(half.dc(), nullptr, nullptr);
    // Half of the 323-pixel level is 161.5, rounded to 162, so the fill starts at y = 187: 300 is
    // inside it and 150 above it.
    EXPECT_EQ(0xFF00FF00u, half.At(30, 300));  // the level: 162 pixels up from 349
    EXPECT_EQ(0xFF808080u, half.At(30, 150));  // the empty track above it
    EXPECT_EQ(0xFFFF0000u, half.At(5, 190));   // the thumb at 360 - 180
    EXPECT_EQ(0xFF808080u, half.At(30, 24));   // no top cap below the maximum

    slide.SetValue(100);
    SurfaceDC full(62, 380);
    slide.Draw(full.dc(), nullptr, nullptr);
    // At full value the level reaches up to 349 - 323 = 26, so the colour at y = 24 can come only
    // from the cap.
    EXPECT_EQ(0xFF0000FFu, full.At(30, 24));

    slide.SetHidden(TRUE);
    SurfaceDC hidden(62, 380);
    slide.Draw(hidden.dc(), nullptr, nullptr);
    EXPECT_EQ(RECT{}, hidden.InkBounds());
}

}  // namespace
