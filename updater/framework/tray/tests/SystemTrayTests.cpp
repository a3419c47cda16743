/*
 * Tests CSystemTray with its shell call replaced, so no icon has to appear and the shell's answer
 * can be chosen. RecordingTray keeps what each NotifyShell call was given, and Target keeps the
 * messages the tray passes on. Events are sent straight to the tray's own window, as the shell
 * would send them, and the tests compare the two records with the tray's flags. The last test uses
 * a real window for hiding and showing.
 */
#include "framework/tray/SystemTray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wizet;

namespace {

constexpr UINT kCallback = WM_APP + 30;
constexpr UINT kBalloonMessage = WM_APP + 31;

// A tray whose shell answers as told and records what it was asked.
class RecordingTray : public CSystemTray {
public:
    struct Call {
        DWORD message;
        UINT flags;
        std::string tip, info, title;
    };
    BOOL NotifyShell(DWORD message, NOTIFYICONDATAA* data) override {
        // Copies the texts during the call, because the tray clears szInfo in the same record as
        // soon as the call returns.
        calls.push_back({message, data->uFlags, data->szTip, data->szInfo, data->szInfoTitle});
        return answer;
    }
    // Calls the protected method directly, standing for the TaskbarCreated broadcast.
    void Restarted() { AddAgain(false); }
    std::vector<Call> calls;
    BOOL answer = TRUE;
};

// A window that records the messages it is sent.
class Target : public CWnd {
public:
    Target() { CreateMessageOnly(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Other window messages are left out, so a test can compare the whole list exactly.
        if (message == kBalloonMessage || message == WM_COMMAND) got.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Got {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // Needed to compare vectors of Got.
        bool operator==(const Got& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
    };
    std::vector<Got> got;
};

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        tray.SetTargetWnd(target);
        tray.SetBalloonMessage(kBalloonMessage);
    }
    RecordingTray tray;
    Target target;
};

TEST_F(TrayTest, CreateAddsTheIconWithItsTooltipCutTo127Bytes) {
    const std::string longTip(200, 't');
    ASSERT_TRUE(tray.Create(nullptr, kCallback, longTip.c_str(), LoadIcon(nullptr, IDI_APPLICATION), 0, FALSE, "",
                            "", NIIF_WARNING, 10));
    ASSERT_EQ(1u, tray.calls.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), tray.calls[0].message);
    // The field holds 128 bytes and the last is the terminator, so 127 of the 200 characters
    // remain.
    EXPECT_EQ(127u, tray.calls[0].tip.size());
    EXPECT_EQ(static_cast<DWORD>(kTrayIconDataSize), tray.IconData().cbSize);
    EXPECT_EQ(tray.m_hWnd, tray.IconData().hWnd);  // no parent: its own window hears the shell
    EXPECT_FALSE(tray.IsRemoved());
    EXPECT_FALSE(tray.IsHidden());
}

TEST_F(TrayTest, AFailedAddLeavesTheIconRemovedHiddenAndPendingUntilARetry) {
    tray.answer = FALSE;
    EXPECT_FALSE(tray.Create(nullptr, kCallback, "Tapdeck Auto Update Manager", nullptr, 0));
    EXPECT_TRUE(tray.IsRemoved());
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_TRUE(tray.IsPending());
    tray.answer = TRUE;
    // The refused add was call one and this retry is call two; with the pending flag cleared, the
    // same message adds nothing further.
    tray.SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);  // the pending icon comes in
    EXPECT_FALSE(tray.IsPending());
    EXPECT_FALSE(tray.IsRemoved());
    EXPECT_EQ(2u, tray.calls.size());
    tray.SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);  // a shown icon is not added twice
    EXPECT_EQ(2u, tray.calls.size());
    tray.Restarted();  // after a shell restart it is
    EXPECT_EQ(3u, tray.calls.size());
}

TEST_F(TrayTest, BalloonsGoOutOnceAndTheirEventsReachTheTarget) {
    ASSERT_TRUE(tray.Create(nullptr, kCallback, "tip", nullptr, 0));
    if (!tray.AreBalloonsAvailable()) GTEST_SKIP() << "no balloons on this system version";
    EXPECT_TRUE(tray.ShowBalloon("A new version is ready", "Tapdeck", NIIF_NONE, 30));
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), tray.calls.back().message);
    // Only the balloon fields are marked as valid, so the change leaves the tooltip and icon
    // alone.
    EXPECT_EQ(static_cast<UINT>(NIF_INFO), tray.calls.back().flags);
    EXPECT_EQ("A new version is ready", tray.calls.back().info);
    // The 30 seconds are stored as milliseconds.
    EXPECT_EQ(30000u, tray.IconData().uTimeout);
    EXPECT_EQ('\0', tray.IconData().szInfo[0]);  // cleared, so no later change shows it again

    EXPECT_EQ(1, tray.SendMessage(kCallback, 0, NIN_BALLOONUSERCLICK));
    EXPECT_EQ(1, tray.SendMessage(kCallback, 0, NIN_BALLOONTIMEOUT));
    EXPECT_EQ(1, tray.SendMessage(kCallback, 0, WM_RBUTTONUP));  // a right click does nothing
    // Create was given id 0, so an event for id 7 is answered with 0 and not passed on.
    EXPECT_EQ(0, tray.SendMessage(kCallback, 7, NIN_BALLOONUSERCLICK));  // another icon's
    // The click came first and carries 1, the timeout carries 0; neither the right click nor the
    // other icon's event left a trace.
    EXPECT_EQ((std::vector<Target::Got>{{kBalloonMessage, 100, 1}, {kBalloonMessage, 100, 0}}), target.got);
}

TEST_F(TrayTest, ADoubleClickWithoutAMenuResourceOnlyBringsTheTargetForward) {
    ASSERT_TRUE(tray.Create(nullptr, kCallback, "tip", nullptr, 0));
    // By default the item is position 0 in a menu with the icon's id. No such menu loads here, so
    // the answer is 0 and no command is sent.
    EXPECT_EQ(0, tray.SendMessage(kCallback, 0, WM_LBUTTONDBLCLK));
    EXPECT_TRUE(target.got.empty());
    // A command id needs no menu and reaches the target unchanged.
    tray.SetMenuDefaultItem(1006, FALSE);  // a command id instead
    EXPECT_EQ(1, tray.SendMessage(kCallback, 0, WM_LBUTTONDBLCLK));
    EXPECT_EQ((std::vector<Target::Got>{{WM_COMMAND, 1006, 0}}), target.got);
}

TEST_F(TrayTest, RemoveIconDeletesOnceAndAnswersTrueEachTime) {
    ASSERT_TRUE(tray.Create(nullptr, kCallback, "tip", nullptr, 0));
    EXPECT_TRUE(tray.RemoveIcon());
    // The second call finds the icon already removed and answers without asking the shell.
    EXPECT_TRUE(tray.RemoveIcon());
    int deletes = 0;
    for (const auto& call : tray.calls) deletes += call.message == NIM_DELETE;
    EXPECT_EQ(1, deletes);
}

TEST(TrayWindow, HideToTrayTakesTheTaskbarButtonAndShowFromTrayGivesItBack) {
    // Starts visible and without an owner, so the owner found after hiding can only be the helper.
    // The system's STATIC class saves registering one.
    HWND window = CreateWindowExW(0, L"STATIC", L"x", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                  nullptr);
    // Without animation the place of the notification area is not looked up, so the result does
    // not depend on a taskbar.
    CSystemTray::HideToTray(window, FALSE);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_NE(nullptr, GetWindow(window, GW_OWNER));
    CSystemTray::ShowFromTray(window, FALSE);
    EXPECT_TRUE(IsWindowVisible(window));
    // The owner is gone again, which is what lets the window have a taskbar button.
    EXPECT_EQ(nullptr, GetWindow(window, GW_OWNER));
    DestroyWindow(window);
}

}  // namespace
