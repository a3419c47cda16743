/*
 * Drives skinned buttons inside a real test dialog and checks which look they show, how many
 * redraws they request and which clicks reach the dialog. Mouse messages go straight to the
 * button's window; redraw requests are then counted out of the dialog's message queue, and clicks
 * are read from the list its OnCommand fills. Taking the requests empties the queue, so each count
 * covers the time since the previous one. The drawing test leaves the dialog out and renders into
 * an off-screen surface.
 */
#include <gtest/gtest.h>

#include "WidgetTestDialog.h"

using namespace wizet;

namespace {

class ButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // normal red, pressed blue, hover green, disabled grey
        dlg.button.SetImages(IDP_TEST_RED_8X4, IDP_TEST_BLUE_8X4, IDP_TEST_GREEN_5X3, IDP_TEST_GREY_8X4);
        // Empties the queue so that the counts in the tests start at zero, whatever the setup
        // posted.
        dlg.TakeRedrawRequests();
    }
    CQVWizetButton& button() { return dlg.button; }
    // The default point (2, 2) counts as inside the button; a test that needs a point outside
    // passes its own.
    void Send(UINT message, int x = 2, int y = 2) { button().SendMessage(message, 0, MAKELPARAM(x, y)); }
};

TEST_F(ButtonTest, HoverShowsTheHoverLookAndLeavingTheNormalOneEachWithOneRedraw) {
    EXPECT_EQ(button().GetNormalImage(), button().GetCurrentImage());
    Send(WM_MOUSEHOVER);
    EXPECT_EQ(button().GetHoverImage(), button().GetCurrentImage());
    EXPECT_TRUE(button().IsHovered());
    EXPECT_EQ(1, dlg.TakeRedrawRequests());
    Send(WM_MOUSELEAVE);
    EXPECT_EQ(button().GetNormalImage(), button().GetCurrentImage());
    EXPECT_EQ(1, dlg.TakeRedrawRequests());
}

TEST_F(ButtonTest, AButtonWithoutHoverOrPressedLooksAsksForNoRedraw) {
    dlg.plainButton.SetImages(IDP_TEST_RED_8X4, 0, 0, 0);
    dlg.plainButton.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(2, 2));
    dlg.plainButton.SendMessage(WM_MOUSELEAVE, 0, 0);
    dlg.plainButton.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    dlg.plainButton.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    // Hover, leave, press and release pass without one request because no look changes, yet the
    // click below still arrives.
    EXPECT_EQ(0, dlg.TakeRedrawRequests());
    EXPECT_EQ(dlg.plainButton.GetNormalImage(), dlg.plainButton.GetCurrentImage());
    EXPECT_EQ((std::vector<WORD>{IDC_TEST_PLAIN_BUTTON}), dlg.clicks);
}

TEST_F(ButtonTest, PressAndReleaseInsideShowPressedThenHoverAndClick) {
    Send(WM_LBUTTONDOWN);
    EXPECT_EQ(button().GetPressedImage(), button().GetCurrentImage());
    Send(WM_LBUTTONUP);
    // No hover message was sent: the release inside is enough to choose the hover look.
    EXPECT_EQ(button().GetHoverImage(), button().GetCurrentImage());
    EXPECT_EQ(2, dlg.TakeRedrawRequests());
    EXPECT_EQ((std::vector<WORD>{IDC_TEST_BUTTON}), dlg.clicks);
}

TEST_F(ButtonTest, ReleaseOutsideShowsTheNormalLookWithoutAClick) {
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP, 500, 500);
    EXPECT_EQ(button().GetNormalImage(), button().GetCurrentImage());
    EXPECT_TRUE(dlg.clicks.empty());
}

TEST_F(ButtonTest, ADisabledButtonIgnoresTheMouseAndKeepsItsDisabledLook) {
    button().SetEnabledLook(FALSE);
    EXPECT_EQ(button().GetDisabledImage(), button().GetCurrentImage());
    EXPECT_FALSE(IsWindowEnabled(button()));
    // Windows gives no mouse input to a disabled window, but SendMessage bypasses that, so these
    // four messages reach the button's own handling.
    Send(WM_MOUSEHOVER);
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    Send(WM_MOUSELEAVE);
    EXPECT_EQ(button().GetDisabledImage(), button().GetCurrentImage());
    // Nothing was taken since SetUp, so the zero covers the SetEnabledLook call as well.
    EXPECT_EQ(0, dlg.TakeRedrawRequests());
    EXPECT_TRUE(dlg.clicks.empty());

    button().SetEnabledLook(TRUE);
    EXPECT_EQ(button().GetNormalImage(), button().GetCurrentImage());
    EXPECT_TRUE(IsWindowEnabled(button()));
}

TEST_F(ButtonTest, EnabledLookWithoutItsPictureKeepsThePreviousLookAndColour) {
    dlg.plainButton.SetImages(IDP_TEST_RED_8X4, 0, 0, 0);
    dlg.plainButton.SetTextColor(RGB(1, 2, 3), 255);
    dlg.plainButton.SetEnabledLook(FALSE);
    EXPECT_EQ(dlg.plainButton.GetNormalImage(), dlg.plainButton.GetCurrentImage());
    EXPECT_EQ(RGB(1, 2, 3), dlg.plainButton.Caption().TextHelper().m_textColor);
    EXPECT_FALSE(IsWindowEnabled(dlg.plainButton));
    button().SetEnabledLook(FALSE);
    // This button has a disabled picture, so its caption turns grey, unlike plainButton's above.
    EXPECT_EQ(RGB(128, 128, 128), button().Caption().TextHelper().m_textColor);
}

TEST_F(ButtonTest, DrawStretchesTheLookWithTheCaptionOnTop) {
    button().SetFont("tahoma", 14, FALSE, FALSE, FALSE, FALSE);
    button().SetTextColor(RGB(255, 255, 255), 255);
    button().SetText("Start");
    button().Caption().m_nTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    SurfaceDC target(100, 30);
    // The layer covers columns 10..82 and rows 5..25, which makes row 15 its middle.
    button().Draw(target.dc(), 10, 5, 73, 21, 255);
    EXPECT_EQ(0xFFFF0000u, target.At(12, 7));   // red look in the corner
    int whitest = 0;                              // and the white caption inside
    // The red look has no green, so a high green value on this row can only come from the white
    // caption.
    for (int x = 10; x < 83; ++x) whitest = std::max(whitest, GreenOf(target.At(x, 15)));
    EXPECT_GT(whitest, 200);
    EXPECT_EQ(0u, target.At(5, 15));              // nothing outside the layer

    CQVWizetButton noLook;
    noLook.SetFont("tahoma", 14, FALSE, FALSE, FALSE, FALSE);
    noLook.SetText("Start");
    SurfaceDC empty(100, 30);
    noLook.Draw(empty.dc(), 0, 0, 73, 21, 255);
    EXPECT_EQ((RECT{0, 0, 0, 0}), empty.InkBounds());  // no look: no caption either
}

TEST_F(ButtonTest, ZoomMakesTheCaptionFontAtTheScaledSize) {
    button().SetFont("tahoma", 14, TRUE, FALSE, FALSE, FALSE);
    button().SetZoom(150);
    // 14 x 150 / 100 = 21.
    EXPECT_FLOAT_EQ(21.0f, button().Caption().TextHelper().m_fFontSize);
}

}  // namespace
