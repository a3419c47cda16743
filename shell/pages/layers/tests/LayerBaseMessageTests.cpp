/*
 * Checks the information panel against a real owner window: where it lays itself out, and which
 * touches and keys make it ask that owner to close it. The fixture makes the owner before each
 * test, and OwnerGotClose looks in the message queue for the request the panel left there.
 */
#include "layers/LayerBaseMessage.h"

#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "controls/WndlessTextCtrl.h"
#include "itemserver/ItemCommands.h"
#include "layers/LayerTemplate.h"

namespace {

class InfoPanel : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    }
    void TearDown() override { owner.DestroyWindow(); }
    // Takes the message off the queue, so one request is counted once and cannot satisfy a later
    // check.
    bool OwnerGotClose() {
        MSG msg = {};
        return PeekMessageW(&msg, owner.m_hWnd, WM_INT_BAR_CHOICE, WM_INT_BAR_CHOICE, PM_REMOVE) &&
               msg.wParam == static_cast<WPARAM>(kBarChoiceInfoPanel) && msg.lParam == 0;
    }
    CWnd owner;
};

TEST_F(InfoPanel, CentresThePanelAndTitlesIt) {
    // (1024 - 954) / 2 gives left 35 and (768 - 666) / 2 gives top 51.
    CLayerBaseMessage panel(&owner, {0, 0, 1024, 768}, L"Information");
    panel.SetMessageText(107, L"1.02.0034", L"2.01.0005");
    ASSERT_TRUE(panel.Create(IDD_LAYER_SETTING, &owner));
    // Scale 1: the 954 x 666 panel centred in 1024 x 768.
    EXPECT_EQ((RECT{35, 51, 989, 717}), panel.GetStatusRect());
    EXPECT_EQ((RECT{645, 71, 853, 126}), panel.GetTitleRect());
    ASSERT_NE(nullptr, panel.GetTitleControl());
    EXPECT_STREQ(L"Information", panel.GetTitleControl()->GetText());
    EXPECT_EQ(7, panel.GetKindCode());
    panel.DestroyWindow();
    EXPECT_EQ(nullptr, panel.GetStatusControl());
}

TEST_F(InfoPanel, AnyReleaseAsksToClose) {
    CLayerBaseMessage panel(&owner, {0, 0, 1024, 768}, L"");
    ASSERT_TRUE(panel.Create(IDD_LAYER_SETTING, &owner));
    panel.OnTouch(2, 2, 0, 0, 0, 0, 0.0, 0.0);  // far outside the panel
    EXPECT_FALSE(OwnerGotClose());
    panel.OnTouch(2, 2, 2, 10, 0, 0, 0.0, 0.0);
    EXPECT_TRUE(OwnerGotClose());

    EXPECT_EQ(0, panel.OnKeyInput(VK_RETURN, 1));  // keys are off
    panel.EnableKeyInput(1);
    // With 0 as last argument the key is taken but no close is asked for; 1 asks.
    EXPECT_EQ(1, panel.OnKeyInput(VK_RETURN, 0));
    EXPECT_FALSE(OwnerGotClose());
    EXPECT_EQ(1, panel.OnKeyInput(VK_RETURN, 1));
    EXPECT_TRUE(OwnerGotClose());
    panel.DestroyWindow();
}

}  // namespace
