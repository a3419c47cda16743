/*
 * Runs CBatteryCurve with a real owner window and a live timer, where the model's own tests use a
 * fake host. The test changes the charge state, the readings or the clock, then pumps messages
 * until the owner has recorded enough notifications. Their order is checked by index, so each step
 * builds on those before it.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battery/BatteryCurve.h"

namespace {

// The owner: a message-only window that records the curve's notifications.
class COwner : public CWnd {
public:
    COwner() { CreateMessageOnly(L"owner"); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INT_BATTERY_CURVE) {
            received.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> received;
};

// Pumps this thread's messages until the owner has count notifications, or 10 s.
bool PumpUntil(const COwner& owner, size_t count) {
    const DWORD start = GetTickCount();
    // The unsigned subtraction keeps the time limit right even when the tick count wraps to zero
    // during the wait.
    while (owner.received.size() < count && GetTickCount() - start < 10000) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
    return owner.received.size() >= count;
}

TEST(BatteryCurveWindow, PostsToItsOwnerAndRisesOnItsTimer) {
    COwner owner;
    DWORD now = 1000;
    // The clock captures now by reference, so adding to now later moves the curve's time forward.
    CBatteryCurve curve(owner, [&now] { return now; });
    ASSERT_TRUE(curve.IsWindow());
    wchar_t title[32] = {};
    GetWindowTextW(curve, title, 32);
    EXPECT_STREQ(L"CBatteryCurve", title);

    curve.GetModel().m_nRisePeriod = 20;  // ticks come quickly; the clock says how much time passed
    curve.SetChargeState(1);
    EXPECT_EQ(1, curve.AddLevelSample(2637));  // 4.25 V
    ASSERT_TRUE(PumpUntil(owner, 2));
    EXPECT_EQ(WPARAM(0), owner.received[0].first);
    EXPECT_EQ(LPARAM(1), owner.received[0].second);
    EXPECT_EQ(WPARAM(1), owner.received[1].first);
    EXPECT_EQ(LPARAM(81), owner.received[1].second);

    // Two minutes on this clock bring the value from 81 to about 81.55, which is shown as 82.
    now += 120000;
    ASSERT_TRUE(PumpUntil(owner, 3)) << "the window timer drives the rise";
    EXPECT_EQ(WPARAM(1), owner.received[2].first);
    EXPECT_EQ(LPARAM(82), owner.received[2].second);

    curve.SetChargeState(2);
    ASSERT_TRUE(PumpUntil(owner, 4));
    EXPECT_FALSE(curve.GetModel().IsRising());
}

TEST(BatteryCurveWindow, WithoutOwnerItStillComputes) {
    // With no owner to notify, the reading is still accepted and becomes the level.
    CBatteryCurve curve(nullptr);
    curve.SetChargeState(0);
    EXPECT_EQ(1, curve.AddLevelSample(2296));
    EXPECT_EQ(2296, curve.GetModel().GetLevel());
    EXPECT_EQ(nullptr, curve.GetOwner());
}

}  // namespace
