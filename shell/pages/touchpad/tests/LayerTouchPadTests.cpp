/*
 * Drives a real touch pad page at scale 0.5 with synthetic touches and checks what comes out at
 * its edges: mouse input, server commands and window position. The mouse system and the server are
 * fakes that record what they are given, and time passes only when a test calls Tick, so click
 * delays are tested without waiting. Each test gets a fresh page, created in SetUp and destroyed
 * in TearDown.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SkinFixture.h"
#include "itemserver/ItemCommands.h"
#include "layers/LayerTemplate.h"
#include "PageFakes.h"
#include "touchpad/LayerTouchPad.h"

namespace {

// Takes the mouse input instead of the system, on a clock the test turns.
class RecordingMouse : public IMouseSystem {
public:
    void SendInput(const std::vector<INPUT>& in) override { inputs.insert(inputs.end(), in.begin(), in.end()); }
    DWORD Now() override { return now; }
    POINT GetCursorPos() override { return {0, 0}; }
    void SetCursorPos(POINT) override {}
    HWND GetForegroundWindow() override { return nullptr; }
    bool IsWindow(HWND) override { return false; }
    void FocusWindow(HWND, HWND) override {}
    HWND WindowFromPoint(POINT) override { return nullptr; }

    // The flags of every input so far, then forgotten.
    std::vector<DWORD> TakeFlags() {
        std::vector<DWORD> flags;
        for (const INPUT& i : inputs) flags.push_back(i.mi.dwFlags);
        inputs.clear();
        return flags;
    }
    std::vector<INPUT> inputs;
    DWORD now = 100000;
};

class LayerTouchPadTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        // The page takes its size from this 590 by 490 background, and the positions expected
        // below are worked out from it.
        ASSERT_TRUE(skin.Write(CLayerTouchPad::kBackgroundImage, 590, 490, 0xFF202020));
        pad = new CLayerTouchPad(&owner, kLayer, &server, 0.5, MouseProfiles{}, &mouse);
        ASSERT_TRUE(pad->Create(IDD_LAYER_SETTING, nullptr));
    }
    void TearDown() override {
        // Null when a test has already deleted the page, or when SetUp stopped before creating it.
        // The fakes are fixture members, so they are still alive while the page's destructor sends
        // its last button releases.
        if (pad) {
            pad->DestroyWindow();
            delete pad;
        }
    }
    // A touch at a point of the page (page pixels), with the record the main dialog gives.
    void Touch(int phase, int x, int y, int dy = 0) {
        // The position is read anew for every touch, so page points stay right after a drag has
        // moved the page.
        const POINT at = pad->GetPagePosition();
        MouseTouchRecord record = {x + at.x, y + at.y, phase == 0 ? kMotionFirstRecord : 1, mouse.now, 0, dy};
        pad->OnTouch(x + at.x, y + at.y, phase, &record);
    }
    void Tick(DWORD ms) {
        // Steps of 10 ms match the page's mouse timer. The clock moves before the controller is
        // called, so Tick(100) gives it ten calls, the last one seeing the full 100 ms.
        for (DWORD t = 0; t < ms; t += 10) {
            mouse.now += 10;
            pad->GetController().OnTimer();
        }
    }

    const RECT kLayer = {0, 0, 1024, 768};
    SkinFolder skin;
    PostedHost owner;
    FakeItemServer server;
    RecordingMouse mouse;
    CLayerTouchPad* pad = nullptr;
};

TEST_F(LayerTouchPadTest, SitsCentredFiveAboveTheLayerBottomAndMovesWithTheLayout) {
    RECT window;
    pad->GetWindowRect(&window);
    // Centred: (1024 - 590) / 2 = 217. Five above the bottom: 768 - 5 - 490 = 273.
    EXPECT_EQ(window, (RECT{217, 273, 807, 763}));
    EXPECT_EQ(pad->GetPagePosition().x, 217);
    EXPECT_EQ(pad->GetPagePosition().y, 273);

    pad->SetLayoutRect({1024, 0, 1824, 600});
    pad->GetWindowRect(&window);
    // The same sums in the new layout: 1024 + (800 - 590) / 2 = 1129 and 600 - 5 - 490 = 105.
    EXPECT_EQ(window, (RECT{1129, 105, 1719, 595}));
}

TEST_F(LayerTouchPadTest, TapOnThePadClicksWhereTheCursorIsAfterTheClickDelay) {
    Touch(0, 150, 150);
    Touch(2, 152, 151);
    Tick(100);
    EXPECT_TRUE(mouse.TakeFlags().empty());  // waiting for a second tap
    // The clock now stands 250 ms after the release, so the delay has to end between 100 and 250
    // ms.
    Tick(150);
    const std::vector<DWORD> click = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    EXPECT_EQ(mouse.TakeFlags(), click);  // no move: the click lands where the cursor is
}

TEST_F(LayerTouchPadTest, ScrollStripSendsWheelDataAgainstTheMovement) {
    Touch(0, 550, 200);  // the strip at scale 0.5: (500, 67)-(590, 382)
    Touch(1, 550, 207, 7);
    Touch(2, 550, 207, 0);
    // Just one input: the down and the release carry a dy of 0, which the strip ignores.
    ASSERT_EQ(mouse.inputs.size(), 1u);
    EXPECT_EQ(mouse.inputs[0].mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_WHEEL));
    EXPECT_EQ(static_cast<int>(mouse.inputs[0].mi.mouseData), -7 * 3);  // ScrollSpeed 3
}

TEST_F(LayerTouchPadTest, ButtonsPressUntilTheReleaseAndAPageGoneMidPressLetsGo) {
    Touch(0, 100, 420);
    // This point is on the pad surface, yet no release is sent, because the state was fixed at the
    // touch-down.
    Touch(1, 100, 100);
    EXPECT_EQ(mouse.TakeFlags(), std::vector<DWORD>{MOUSEEVENTF_LEFTDOWN});
    Touch(2, 100, 100);
    EXPECT_EQ(mouse.TakeFlags(), std::vector<DWORD>{MOUSEEVENTF_LEFTUP});

    Touch(0, 500, 420);
    EXPECT_EQ(mouse.TakeFlags(), std::vector<DWORD>{MOUSEEVENTF_RIGHTDOWN});
    // No touch-up arrives here. The destructor finds the right button state still set and releases
    // it through the controller, and the single RIGHTUP below shows that the general release after
    // it adds no second one.
    pad->DestroyWindow();
    delete pad;
    pad = nullptr;
    EXPECT_EQ(mouse.TakeFlags(), std::vector<DWORD>{MOUSEEVENTF_RIGHTUP});
}

TEST_F(LayerTouchPadTest, KeyboardAndRemoteTabsPostTheirPages) {
    Touch(0, 450, 30);  // keyboard tab at scale 0.5: (433, 14)-(481, 57)
    Touch(2, 450, 30);
    Touch(0, 560, 30);  // remote tab: (529, 14)-(577, 57)
    Touch(2, 560, 30);
    // One command for each tap, sent at the release; the touch-down only selects the tab.
    ASSERT_EQ(server.commands.size(), 2u);
    EXPECT_EQ(server.commands[0].message, WM_INT_LAUNCH_MENU);
    EXPECT_EQ(server.commands[0].wParam, static_cast<WPARAM>(kMenuTextInput));
    EXPECT_TRUE(server.commands[0].post);
    EXPECT_EQ(server.commands[1].wParam, static_cast<WPARAM>(kMenuRemoteControl));
}

TEST_F(LayerTouchPadTest, DragStripMovesThePageUpAndDownInsideTheLayer) {
    Touch(0, 200, 20);
    const POINT start = pad->GetPagePosition();
    pad->OnTouch(start.x + 200, start.y + 20 - 100, 1, nullptr);  // up by 100
    pad->OnTouch(start.x + 200, start.y + 20 - 100, 2, nullptr);
    EXPECT_EQ(pad->GetPagePosition().x, 217);
    // 273 - 100 = 173. The null records do no harm, since the drag strip works from the touch
    // point alone.
    EXPECT_EQ(pad->GetPagePosition().y, 173);

    Touch(0, 200, 20);
    pad->OnTouch(217 + 200, 20 - 500, 1, nullptr);  // far above the layer: stops at its top
    pad->OnTouch(217 + 200, 20 - 500, 2, nullptr);
    EXPECT_EQ(pad->GetPagePosition().y, 0);

    Touch(0, 200, 20);
    pad->OnTouch(417, 2000, 1, nullptr);  // far below: only the drag strip stays in the layer
    pad->OnTouch(417, 2000, 2, nullptr);
    // The strip is 134 * 0.5 = 67 pixels high, so the page top stops at 701 and the page can still
    // be grabbed.
    EXPECT_EQ(pad->GetPagePosition().y, 768 - 67);
}

}  // namespace
