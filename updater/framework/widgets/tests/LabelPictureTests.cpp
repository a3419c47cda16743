/*
 * Checks the label and the picture on their own surfaces, then a button and a progress bar through
 * the dialog's composed picture.
 */
#include <gtest/gtest.h>

#include "WidgetTestDialog.h"

using namespace wizet;

namespace {

TEST_F(WidgetTest, ALabelDrawsItsTextInItsLayerWithTheLayerAlpha) {
    dlg.label.SetFont("tahoma", 12, FALSE, FALSE, FALSE, FALSE);
    dlg.label.SetTextColor(RGB(0, 0, 0), 255);
    dlg.label.SetText("Downloading");
    SurfaceDC target(300, 40);
    dlg.label.Draw(target.dc(), 72, 10, 200, 20, 255);
    // The left edge gets 3 pixels of play for the space before the first letter.
    const RECT ink = target.InkBounds(100);
    EXPECT_GE(ink.left, 72);
    EXPECT_LE(ink.left, 75);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 30);

    SurfaceDC faded(300, 40);
    dlg.label.Draw(faded.dc(), 72, 10, 200, 20, 90);
    // A layer alpha of 90 caps the ink, so bounds that count from 91 up must be empty.
    EXPECT_EQ((RECT{0, 0, 0, 0}), faded.InkBounds(91));

    // What a label shows is its window's text too, for screen readers.
    char text[64] = {};
    ::GetWindowTextA(dlg.label.m_hWnd, text, sizeof text);
    EXPECT_STREQ("Downloading", text);
}

TEST_F(WidgetTest, APictureFollowsTheZoomAndIgnoresTheMouse) {
    dlg.picture.SetImage(IDP_TEST_WHITE_20X10);
    EXPECT_EQ(20, dlg.picture.GetImage()->GetWidth());
    dlg.picture.SetZoom(150);
    // The 20 x 10 picture becomes 30 x 15 at zoom 150.
    EXPECT_EQ(30, dlg.picture.GetImage()->GetWidth());
    EXPECT_EQ(15, dlg.picture.GetImage()->GetHeight());
    dlg.picture.SendMessage(WM_MOUSEHOVER, 0, 0);
    dlg.picture.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(0, dlg.TakeRedrawRequests());

    SurfaceDC target(64, 64);
    dlg.picture.Draw(target.dc(), 0, 0, 64, 64, 255);
    EXPECT_EQ(0xFFFFFFFFu, target.At(32, 32));
}

TEST_F(WidgetTest, TheDialogComposesItsWidgetsByLayerKind) {
    dlg.SetSize(200, 100, TRUE);
    dlg.button.SetImages(IDP_TEST_RED_8X4, 0, 0, 0);
    dlg.progress.SetImages(IDP_TEST_BLACK_10X10, IDP_TEST_GREEN_5X3);
    dlg.progress.SetRange(0, 100);
    dlg.progress.SetPos(100);
    dlg.AddLayer(&dlg.button, 1, kLayerKindButton, 10, 10, 40, 20);
    dlg.AddLayer(&dlg.progress, 1, kLayerKindProgress, 10, 60, 150, 13);
    ASSERT_TRUE(dlg.UpdateLayered(FALSE, FALSE));
    EXPECT_EQ(0xFFFF0000u, dlg.GetSurface()->PixelAt(30, 20));
    // The progress layer starts at row 60 and is 13 high; its 3 pixel segments are centred on rows
    // 65..67, so row 66 is their middle. At position 100 the bar reaches well past column 80.
    EXPECT_EQ(0xFF00FF00u, dlg.GetSurface()->PixelAt(80, 66));
}

}  // namespace
