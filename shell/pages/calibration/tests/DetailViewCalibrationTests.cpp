/*
 * Runs the calibration page in a real window under a plain parent, on its own Win32 timers, with
 * fakes for the server and the dialog's side. Touches are handed straight to the view; the tests
 * then pump messages, because without a message loop no WM_TIMER reaches the page and the flow
 * stands still. What the page shows is judged by drawing it into a memory surface and reading
 * single pixels of pictures written in known colours.
 */
#include "calibration/DetailViewCalibration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CalibrationFakes.h"
#include "GuiObjectFakes.h"
#include "MessagePump.h"
#include "PageFakes.h"
#include "SkinFixture.h"
#include "ToolkitTestSupport.h"
#include "wheel/WheelMessages.h"

namespace {

// The wheel's ring background, which the page shows once it has stored its result.
const int kWheelRingPicture = 10786;

// Records the text of each close request and closes nothing, so the page stays open for the checks
// that follow.
class ClosingServer : public FakeItemServer {
public:
    BOOL STDMETHODCALLTYPE CloseDetailView(IUnknown*, LPCWSTR text, BOOL, INT_PTR, INT_PTR) override {
        closeTexts.push_back(text ? text : L"");
        return TRUE;
    }
    std::vector<std::wstring> closeTexts;
};

class CalibrationView : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"dialog", WS_POPUP, 0, 0, 800, 480, nullptr, nullptr));
        server.scale = 0.8;  // a monitor 480 pixels high
    }
    void TearDown() override {
        if (view) {
            // Comes before the parent is destroyed, which would take the child window with it.
            // Release gives back the reference taken in Open.
            view->Close(1);
            view->Release();
        }
        parent.DestroyWindow();
    }
    // The dialog's side outlives the view, as the dialog does.
    FakeCalibrationOwner& MakeOwner(int model = 102, int samplesPerTarget = 41) {
        // Held by the fixture and not by the test body: the view keeps a plain pointer, and
        // TearDown still closes the view after the body's locals are gone.
        ownerHolder = std::make_unique<FakeCalibrationOwner>(model, samplesPerTarget);
        return *ownerHolder;
    }
    HWND Open(FakeCalibrationOwner& owner) {
        view = new CDetailViewCalibration(&server, &owner);
        view->AddRef();
        return view->Open(parent, 800, 480, nullptr);
    }
    // One down touch with no lift: it completes the target when the owner wants one sample, and
    // only begins it when the owner wants 41.
    void TouchTarget(FakeCalibrationOwner& owner, int index) {
        const POINT raw = FakeCalibrationOwner::RawFor(owner.calibration->m_targets[index]);
        view->OnTouch(raw.x, raw.y, 0, 0, 0, 0, 0.0, 0.0);
    }

    SkinFolder skin;
    std::unique_ptr<FakeCalibrationOwner> ownerHolder;
    ClosingServer server;
    CWnd parent;
    CDetailViewCalibration* view = nullptr;
};

// Whoever watches the page learns when the screen has a target taking its samples:
// told once a target, after the paint, never for a look only asked for.
TEST_F(CalibrationView, TellsWhenItHasPaintedATargetTakingItsSamples) {
    FakeCalibrationOwner& owner = MakeOwner();
    const HWND window = Open(owner);
    ASSERT_NE(nullptr, window);
    ::ShowWindow(parent, SW_SHOWNOACTIVATE);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    TouchTarget(owner, 0);
    // The touch has only asked for a redraw; nothing is painted yet.
    EXPECT_EQ(0, owner.Count(CalibrationEvent::kSamplingDrawn));
    ::UpdateWindow(window);
    TouchTarget(owner, 0);
    ::UpdateWindow(window);
    // UpdateWindow sends WM_PAINT straight to the window procedure, so the event is there when it
    // returns. The second paint shows the same target and adds no event.
    ASSERT_EQ(1, owner.Count(CalibrationEvent::kSamplingDrawn));
    EXPECT_EQ(0, owner.events.back().target);
}

TEST_F(CalibrationView, OpensAsAModalPageLaidOutAtTheMonitorsScale) {
    FakeCalibrationOwner& owner = MakeOwner();
    const HWND window = Open(owner);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(parent.m_hWnd, ::GetParent(window));
    EXPECT_TRUE(view->IsModal(0));
    EXPECT_TRUE(owner.mode);
    // 262 * 0.8 = 209.6 rounds to 210, and 552 * 0.8 = 441.6 to 442.
    EXPECT_EQ((RECT{210, 40, 611, 442}), view->GetLayout().wheel);
    EXPECT_EQ((RECT{324, 198, 496, 282}), view->GetLayout().number);
    // No corner is added to a digit: 149 * 0.8 = 119.2 gives 119.
    EXPECT_EQ((RECT{119, 10, 161, 70}), view->GetLayout().digits[2]);
    // 212 * 0.8 = 169.6 rounds to 170, plus the wheel's 210 gives 380.
    EXPECT_EQ((RECT{380, 198, 440, 282}), view->GetLayout().boxes[1]);
    ASSERT_NE(nullptr, view->GetWheel());
    EXPECT_EQ(kWheelRingForm, view->GetWheel()->GetForm());
    EXPECT_EQ(CDetailViewCalibration::kWheelId, view->GetWheel()->GetId());
    ASSERT_NE(nullptr, view->GetNumberControl());
    EXPECT_EQ(3, view->GetNumberControl()->GetCount());
    EXPECT_EQ(CDetailViewCalibration::kNumberId, view->GetNumberControl()->GetId());
}

TEST_F(CalibrationView, DrawsTheFirstTargetOverTheNumberCellsOnBlack) {
    ASSERT_TRUE(skin.Write(kTargetWaiting, 40, 40, 0xFFFF0000));
    ASSERT_TRUE(skin.Write(CDetailViewCalibration::kDigitBoxImage, 61, 85, 0xFF0000FF));
    FakeCalibrationOwner& owner = MakeOwner();
    ASSERT_NE(nullptr, Open(owner));
    SurfaceDrawTarget target(800, 480);
    ASSERT_TRUE(view->Draw(&target));
    // Draw has to hand the target's DC back exactly once.
    EXPECT_EQ(1, target.released);
    const CDibSurface& s = target.surface;
    EXPECT_EQ(0xFFFF0000u, s.PixelAt(80, 48));  // the first target, centred on its point
    // A 40 x 40 picture centred on (80, 48) starts at (60, 28), so (61, 29) is just inside it and
    // (58, 26) just outside.
    EXPECT_EQ(0xFFFF0000u, s.PixelAt(61, 29));
    EXPECT_EQ(0xFF000000u, s.PixelAt(58, 26));
    EXPECT_EQ(0xFF000000u, s.PixelAt(720, 240));  // the other targets wait unseen
    const RECT& box = view->GetLayout().boxes[0];
    // The first digit starts 9 pixels right of the cell's corner and 10 below it, so this pixel
    // shows the cell alone.
    EXPECT_EQ(0xFF0000FFu, s.PixelAt(box.left + 1, box.top + 1));
    EXPECT_EQ(0xFF000000u, s.PixelAt(5, 470));
}

TEST_F(CalibrationView, ARunOnItsOwnTimersStoresAndAsksToCloseWithItsText) {
    ASSERT_TRUE(skin.Write(kTargetWaiting, 40, 40, 0xFFFF0000));
    ASSERT_TRUE(skin.Write(kWheelRingPicture, 502, 502, 0xFF00FF00));
    // With one sample per target each touch finishes a target, and only the page's timers remain
    // to be waited for.
    FakeCalibrationOwner& owner = MakeOwner(102, 1);
    ASSERT_NE(nullptr, Open(owner));
    for (int t = 0; t < 3; ++t) {
        TouchTarget(owner, t);
        if (t < 2) {
            // The index is -1 until the 200 ms timer fires; 3000 ms is only the limit of the wait.
            ASSERT_TRUE(PumpUntil([&] { return view->GetFlow().GetCurrentTarget() == t + 1; }, 3000));
        }
    }
    // Stored, the page shows its wheel in the targets' place until it closes (judged
    // after every message, so the moment before the close is never passed over).
    ASSERT_TRUE(PumpEachUntil([&] { return owner.Stored(); }, 3000));
    // The close request follows 70 ms after the store, so the page can still be drawn in between.
    ASSERT_TRUE(server.closeTexts.empty());
    SurfaceDrawTarget target(800, 480);
    ASSERT_TRUE(view->Draw(&target));
    const RECT& wheel = view->GetLayout().wheel;
    EXPECT_EQ(0xFF00FF00u, target.surface.PixelAt(wheel.left + 20, (wheel.top + wheel.bottom) / 2)) << "the wheel";
    EXPECT_EQ(0xFF000000u, target.surface.PixelAt(80, 48)) << "no target";
    ASSERT_TRUE(PumpUntil([&] { return !server.closeTexts.empty(); }, 3000));
    EXPECT_EQ(L"End Of Calibration", server.closeTexts[0]);
    EXPECT_TRUE(owner.Stored());
    EXPECT_FALSE(owner.mode);
}

TEST_F(CalibrationView, ClosingMidRoundLeavesNoTimerAndNoCoefficients) {
    FakeCalibrationOwner& owner = MakeOwner(102, 1);
    ASSERT_NE(nullptr, Open(owner));
    TouchTarget(owner, 0);
    ASSERT_TRUE(view->GetFlow().IsTimerRunning(kCalTimerNextTarget));
    view->Close(1);
    EXPECT_EQ(nullptr, view->GetHwnd());
    EXPECT_EQ(nullptr, view->GetWheel());
    EXPECT_FALSE(owner.mode);
    EXPECT_FALSE(view->GetFlow().IsTimerRunning(kCalTimerNextTarget));
    // A closed page must ignore the touch and start no timer for it.
    TouchTarget(owner, 1);
    // The condition never holds, so this pumps for the full 600 ms, longer than the longest timer
    // period of the page (500 ms).
    PumpUntil([] { return false; }, 600);
    EXPECT_TRUE(server.closeTexts.empty());
    EXPECT_FALSE(owner.Stored());

    // Opened again, the page starts afresh on a new window.
    ASSERT_NE(nullptr, view->Open(parent, 800, 480, nullptr));
    EXPECT_TRUE(owner.mode);
    EXPECT_EQ(0, view->GetFlow().GetCurrentTarget());
    EXPECT_NE(nullptr, view->GetWheel());
}

TEST_F(CalibrationView, TheWheelAtItsLeaveValueClosesWithoutStoring) {
    FakeCalibrationOwner& owner = MakeOwner();
    const HWND window = Open(owner);
    ASSERT_NE(nullptr, window);
    // Taken before the messages are posted, so the span covers the whole 500 ms close timer.
    const DWORD start = GetTickCount();
    ::PostMessageW(window, WM_WHEEL_NOTIFY, (kWheelValueChanged << 16) | CDetailViewCalibration::kWheelId, 99);
    ::PostMessageW(window, WM_WHEEL_NOTIFY, (kWheelValueChanged << 16) | CDetailViewCalibration::kWheelId, 100);
    ASSERT_TRUE(PumpUntil([&] { return !server.closeTexts.empty(); }, 3000));
    // 450 and not 500 leaves room for the coarse steps of GetTickCount. The unsigned difference
    // stays right when the counter wraps.
    EXPECT_GE(GetTickCount() - start, 450u);
    EXPECT_TRUE(view->GetFlow().IsClosing());
    EXPECT_FALSE(owner.Stored());
}

}  // namespace
