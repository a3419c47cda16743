#include <gtest/gtest.h>

#include "SkinFixture.h"
#include "controls/WndlessBtnCtrl.h"
#include "controls/WndlessSmallBtnCtrl.h"

namespace {

constexpr DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr int kNormalImage = 30001, kPressedImage = 30002, kDisabledImage = 30335;
constexpr int kSmallImage = 10654;
constexpr UINT kChanged = 0x948C;

class ButtonTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        ASSERT_TRUE(skin.Write(kNormalImage, 20, 10, kRed));
        ASSERT_TRUE(skin.Write(kPressedImage, 20, 10, kGreen));
        ASSERT_TRUE(skin.Write(kDisabledImage, 20, 10, kBlue));
        ASSERT_TRUE(skin.Write(kSmallImage, 20, 10, kRed));
    }
    ~ButtonTest() override { manager.RemoveAll(); }

    // The button at (10, 10, 110, 50) with its picture 5 design units in, at scale 2.
    void Place(CWindowlessControlFUI* control, int id) {
        const RECT r = {10, 10, 110, 50};
        ASSERT_TRUE(control->Create(&host, id, &manager, &r));
        control->SetScale(2.0, 1.0, 1.0);
    }
    // The colour drawn where the picture lies.
    static DWORD PictureColour(CWindowlessControl* control) {
        SurfaceDC surface(120, 60);
        control->Paint(surface.dc(), TRUE);
        return surface.At(25, 25);
    }

    SkinFolder skin;
    PostedHost host;
    CWindowlessControlFocusManager manager;
};

TEST_F(ButtonTest, PictureFollowsPressedCheckedAndDisabledStates) {
    CWndlessBtnCtrl button(kNormalImage, kPressedImage, kDisabledImage, RECT{5, 5, 25, 15}, RECT{3, 4, 5, 6});
    Place(&button, 7);
    EXPECT_EQ((RECT{10, 10, 50, 30}), button.GetScaledImageRect());
    EXPECT_EQ(kRed, PictureColour(&button));

    button.SetPressed(TRUE);
    EXPECT_EQ(kGreen, PictureColour(&button));
    button.SetPressed(TRUE);  // no change, no second notification
    button.SetPressed(FALSE);
    EXPECT_EQ((std::vector<WPARAM>{7, 7}), host.Take(kDefaultControlNotifyMessage));

    // Not momentary: SetPressed does nothing, the checked state gives the look.
    button.SetMomentary(FALSE);
    button.SetPressed(TRUE);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_TRUE(host.Take(kDefaultControlNotifyMessage).empty());
    EXPECT_EQ(kRed, PictureColour(&button));
    button.SetCheck(1);
    EXPECT_EQ(kGreen, PictureColour(&button));

    button.EnableControl(FALSE);
    EXPECT_EQ(kBlue, PictureColour(&button));
    // A state without a picture draws none, the rest of the button still draws.
    CWndlessBtnCtrl bare(0, 99999, 0, RECT{5, 5, 25, 15}, RECT{});
    Place(&bare, 8);
    EXPECT_EQ(0u, PictureColour(&bare));
}

TEST_F(ButtonTest, TouchRectWidensTheControlAndFollowsItsMoves) {
    CWndlessBtnCtrl button(kNormalImage, kPressedImage, kDisabledImage, RECT{0, 0, 10, 10}, RECT{3, 4, 5, 6});
    Place(&button, 7);
    EXPECT_EQ((RECT{7, 6, 115, 56}), button.GetTouchRect());
    button.MoveControl(200, 100, 100, 40, FALSE);  // after the layout, as the pages place them
    EXPECT_EQ((RECT{197, 96, 305, 146}), button.GetTouchRect());
    CWndlessSmallBtnCtrl small(kSmallImage, RECT{}, RECT{1, 1, 1, 1}, 0);
    Place(&small, 9);
    small.MoveControl(0, 0, 10, 10, FALSE);
    EXPECT_EQ((RECT{-1, -1, 11, 11}), small.GetTouchRect());
}

// Ink of the caption: how many pixels are drawn, and the colour of the most opaque one.
struct Caption {
    int pixels = 0;
    DWORD strongest = 0;
};
Caption CaptionOf(CWndlessBtnCtrl* button) {
    SurfaceDC surface(120, 60);
    button->Paint(surface.dc(), TRUE);
    Caption caption;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const DWORD p = surface.At(x, y);
            if (AlphaOf(p) == 0) continue;
            ++caption.pixels;
            if (AlphaOf(p) > AlphaOf(caption.strongest)) caption.strongest = p;
        }
    return caption;
}

TEST_F(ButtonTest, CaptionShowsAfterTheFirstEnableInTheColourOfTheState) {
    CWndlessBtnCtrl button(0, 0, 0, RECT{}, RECT{});
    Place(&button, 7);
    button.SetText(L"OK");
    button.SetCaptionColors(RGB(255, 0, 0), kNoCaptionColor, RGB(0, 0, 255));
    EXPECT_EQ(0, CaptionOf(&button).pixels);  // not shown before EnableControl

    button.EnableControl(TRUE);
    const Caption normal = CaptionOf(&button);
    EXPECT_GT(normal.pixels, 0);
    EXPECT_EQ(0xFFFF0000u, normal.strongest);
    // The colour went on the caption, not on the style other captions share.
    EXPECT_EQ(RGB(0, 0, 0), CFontCache::Instance()->GetFont(1117)->m_crText);

    button.SetPressed(TRUE);
    EXPECT_EQ(0, CaptionOf(&button).pixels);  // no colour while pressed
    button.SetPressed(FALSE);
    button.EnableControl(FALSE);
    EXPECT_EQ(0xFF0000FFu, CaptionOf(&button).strongest);
}

TEST_F(ButtonTest, SmallButtonClicksOnlyWhenReleasedOverItself) {
    CWndlessSmallBtnCtrl button(kSmallImage, RECT{5, 5, 15, 10}, RECT{2, 2, 2, 2}, kChanged);
    Place(&button, 0x12345);
    EXPECT_EQ(kRed, PictureColour(&button));

    EXPECT_FALSE(button.OnTouch(5, 5, FALSE));  // outside the touch rect
    EXPECT_TRUE(button.OnTouch(9, 9, FALSE));    // inside the margin
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(&button, manager.GetCaptureControl());
    EXPECT_TRUE(button.OnTouch(300, 300, FALSE));  // a move anywhere stays with it
    EXPECT_TRUE(button.OnTouch(50, 30, TRUE));
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(manager.HasCapture());
    EXPECT_EQ((std::vector<WPARAM>{0x2345}), host.Take(WM_SMALLBTN_CLICKED));
    EXPECT_EQ((std::vector<WPARAM>{0x12345, 0x12345}), host.Take(kChanged));

    EXPECT_TRUE(button.OnTouch(50, 30, FALSE));
    EXPECT_TRUE(button.OnTouch(500, 30, TRUE));  // released outside: no click
    EXPECT_TRUE(host.Take(WM_SMALLBTN_CLICKED).empty());
    EXPECT_EQ(2u, host.Take(kChanged).size());
    EXPECT_TRUE(button.OnTouch(50, 30, TRUE));  // a release while idle is taken, nothing else
    EXPECT_TRUE(host.Take(kChanged).empty());
}

TEST_F(ButtonTest, SmallButtonIgnoresTouchesWhileAnotherControlHoldsTheCapture) {
    CWndlessSmallBtnCtrl button(kSmallImage, RECT{}, RECT{}, 0);
    CWndlessSmallBtnCtrl other(kSmallImage, RECT{}, RECT{}, 0);
    Place(&button, 1);
    Place(&other, 2);
    ASSERT_TRUE(other.OnTouch(20, 20, FALSE));
    EXPECT_FALSE(button.OnTouch(20, 20, FALSE));
    EXPECT_FALSE(button.OnTouch(20, 20, TRUE));
    EXPECT_FALSE(button.IsPressed());
    EXPECT_TRUE(other.OnTouch(20, 20, TRUE));
    EXPECT_TRUE(button.OnTouch(20, 20, FALSE));
}

}  // namespace
