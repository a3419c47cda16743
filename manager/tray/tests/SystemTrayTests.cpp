/*
 * Drives a real tray window while a recorder stands in for the shell, and checks the icon's life
 * cycle, the balloons, the event routing and the forwarded broadcasts. The recorder keeps a copy
 * of each request in order, so a test can compare actions, data and counts, and it can be told to
 * refuse. Events go in through SendMessage, which returns only after the tray's window procedure
 * has handled them; what is posted on to another window has to be pumped before it can be seen.
 * The last test uses the plain class and talks to the real shell.
 */
#include "tray/SystemTray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessagePump.h"

namespace {

// A tray whose shell is a recorder that can refuse, as the shell does while the
// taskbar is missing.
class CRecordingTray : public CSystemTray {
public:
    // While the recorder still stands: the base would reach the real shell.
    ~CRecordingTray() override { RemoveIcon(); }

    // Holds the data by value: the structure behind the caller's pointer may change between calls,
    // and the tests compare earlier requests with later ones.
    struct Call {
        DWORD action;
        NOTIFYICONDATAW data;
    };
    // Never cleared, so indexes and counts run from the first request of the test. A reference to
    // an element is good only until the next request, which may make the vector reallocate.
    std::vector<Call> m_calls;
    bool m_refuse = false;

protected:
    BOOL NotifyShell(DWORD action, NOTIFYICONDATAW* data) override {
        // Recorded before the answer is given, so refused attempts count as well: after a refused
        // Create and a refused retry the list holds two calls.
        m_calls.push_back({action, *data});
        return !m_refuse;
    }
};

// What reaches the owner callback and the target window.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Its address travels as the callback's userData. The result is what the callback returns, so a
// test can set a distinctive value and look for it at the sender's end.
struct OwnerRecord {
    std::vector<Received> calls;
    LRESULT result = 0;
};

LRESULT RecordOwnerCall(void* userData, UINT message, WPARAM wParam, LPARAM lParam) {
    // The cast is unchecked: SetOwnerCallback must have been given the address of an OwnerRecord
    // together with this function.
    auto* owner = static_cast<OwnerRecord*>(userData);
    owner->calls.push_back({message, wParam, lParam});
    return owner->result;
}

class CTargetWnd : public CWnd {
public:
    // Notes the menu message only, but passes every message on to the base, which the window needs
    // for its ordinary handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == CSystemTray::kTrayMenuMessage) m_received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Received> m_received;
};

// Googletest builds a new fixture for every test, so each one starts with a tray that has no
// window and an empty call list.
class SystemTrayTest : public testing::Test {
protected:
    // A shared system icon, which must not be destroyed by its user.
    HICON m_icon = LoadIconW(nullptr, IDI_APPLICATION);
    CRecordingTray m_tray;
};

TEST_F(SystemTrayTest, CreateAddsTheIconFromAHiddenWindow) {
    ASSERT_TRUE(m_tray.Create(m_icon));
    ASSERT_EQ(1u, m_tray.m_calls.size());
    const auto& add = m_tray.m_calls[0];
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), add.action);
    // The size tells the shell which version of the structure it is given; this one reaches past
    // the balloon fields checked below.
    EXPECT_EQ(static_cast<DWORD>(NOTIFYICONDATAW_V3_SIZE), add.data.cbSize);
    EXPECT_EQ(m_tray.GetSafeHwnd(), add.data.hWnd);
    EXPECT_EQ(CSystemTray::kIconId, add.data.uID);
    EXPECT_EQ(m_icon, add.data.hIcon);
    EXPECT_EQ(CSystemTray::kCallbackMessage, add.data.uCallbackMessage);
    EXPECT_STREQ(L"Tapdeck", add.data.szTip);
    // Stops the test here when balloons are not supported, because the checks that follow expect
    // NIF_INFO and the balloon fields to be filled.
    ASSERT_TRUE(m_tray.AreBalloonsSupported());
    // The balloon defaults: an empty text shows nothing.
    EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO), add.data.uFlags);
    EXPECT_STREQ(L"", add.data.szInfo);
    EXPECT_STREQ(L"Tapdeck", add.data.szInfoTitle);
    EXPECT_EQ(10000u, add.data.uTimeout);
    EXPECT_EQ(static_cast<DWORD>(NIIF_WARNING), add.data.dwInfoFlags);

    EXPECT_TRUE(m_tray.IsEnabled());
    EXPECT_FALSE(m_tray.IsHidden());
    EXPECT_FALSE(m_tray.IsShowPending());
    EXPECT_FALSE(m_tray.IsWindowVisible());
    EXPECT_TRUE(m_tray.GetStyle() & WS_POPUP);
    EXPECT_EQ(nullptr, m_tray.GetParent());  // top-level, so broadcasts reach it

    // The dialog's retry after the icon already stands adds no second icon.
    ASSERT_TRUE(m_tray.Create(m_icon));
    // The second request must be a change, not an addition: the shell knows an icon by its window
    // and id and refuses to add the same pair twice.
    ASSERT_EQ(2u, m_tray.m_calls.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), m_tray.m_calls[1].action);
}

TEST_F(SystemTrayTest, BalloonTextsAreCutToTheirFields) {
    ASSERT_TRUE(m_tray.Create(m_icon));
    // Both strings are longer than their fields of 256 and 64 characters. With one place kept for
    // the terminator, 255 of the 300 and 63 of the 100 characters remain.
    const std::wstring text(300, L't');
    const std::wstring title(100, L'T');
    ASSERT_TRUE(m_tray.ShowBalloon(title.c_str(), text.c_str(), NIIF_INFO));
    const auto& balloon = m_tray.m_calls.back();
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), balloon.action);
    EXPECT_EQ(static_cast<UINT>(NIF_INFO), balloon.data.uFlags);
    // Compared as strings up to the terminator, so this also shows that the cut text ends after
    // 255 characters.
    EXPECT_EQ(text.substr(0, 255), balloon.data.szInfo);
    EXPECT_EQ(title.substr(0, 63), balloon.data.szInfoTitle);
    EXPECT_EQ(static_cast<DWORD>(NIIF_INFO), balloon.data.dwInfoFlags);
    EXPECT_EQ(CSystemTray::kBalloonTimeoutMs, balloon.data.uTimeout);

    // A null title is allowed and must give an empty field, not leave the long title of the
    // balloon before it.
    ASSERT_TRUE(m_tray.ShowBalloon(nullptr, L"Short", NIIF_NONE));
    EXPECT_STREQ(L"", m_tray.m_calls.back().data.szInfoTitle);
    EXPECT_STREQ(L"Short", m_tray.m_calls.back().data.szInfo);

    // The text is not kept: a later change of the icon shows no balloon again.
    m_tray.RemoveIcon();
    EXPECT_STREQ(L"", m_tray.m_calls.back().data.szInfo);
}

TEST_F(SystemTrayTest, RefusedIconWaitsForTheTaskbar) {
    // Windows returns the same number for the same text throughout a session, so this equals the
    // message the tray registered for itself.
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    m_tray.m_refuse = true;
    EXPECT_FALSE(m_tray.Create(m_icon));
    EXPECT_TRUE(m_tray.IsShowPending());
    EXPECT_TRUE(m_tray.IsHidden());
    EXPECT_FALSE(m_tray.IsEnabled());

    // The work area changes while the shell still refuses: tried again, still pending.
    m_tray.SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    // The first call came from Create, the second from the work-area change.
    EXPECT_EQ(2u, m_tray.m_calls.size());
    EXPECT_TRUE(m_tray.IsShowPending());

    m_tray.m_refuse = false;
    m_tray.SendMessage(taskbarCreated);
    ASSERT_EQ(3u, m_tray.m_calls.size());
    const auto& readd = m_tray.m_calls.back();
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), readd.action);
    // The later addition must carry the same flags as the first attempt; without NIF_MESSAGE, for
    // example, the icon would stand but report no clicks.
    EXPECT_EQ(m_tray.m_calls[0].data.uFlags, readd.data.uFlags);
    EXPECT_FALSE(m_tray.IsShowPending());
    EXPECT_FALSE(m_tray.IsHidden());
    EXPECT_TRUE(m_tray.IsEnabled());

    // A work-area change with the icon standing adds nothing.
    m_tray.SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(3u, m_tray.m_calls.size());
}

TEST_F(SystemTrayTest, StandingIconReturnsWithANewShellAndARemovedOneDoesNot) {
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    ASSERT_TRUE(m_tray.Create(m_icon));
    m_tray.SendMessage(taskbarCreated);
    ASSERT_EQ(2u, m_tray.m_calls.size());
    // A restarted shell has no memory of the icon, so it has to be added, not modified, although
    // the tray already counted it as standing.
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), m_tray.m_calls[1].action);
    EXPECT_EQ(m_tray.m_calls[0].data.uFlags, m_tray.m_calls[1].data.uFlags);

    EXPECT_TRUE(m_tray.RemoveIcon());
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), m_tray.m_calls.back().action);
    // The window and the id are enough to name the icon for deletion, so no other field is marked
    // as valid.
    EXPECT_EQ(0u, m_tray.m_calls.back().data.uFlags);
    EXPECT_TRUE(m_tray.IsRemoved());
    EXPECT_TRUE(m_tray.IsHidden());
    // With no icon left, a second removal reports FALSE and does not reach the shell. The total
    // below therefore stays at three: add, add again, delete.
    EXPECT_FALSE(m_tray.RemoveIcon());
    m_tray.SendMessage(taskbarCreated);
    EXPECT_EQ(3u, m_tray.m_calls.size());
}

TEST_F(SystemTrayTest, DestroyingTheWindowRemovesTheIcon) {
    ASSERT_TRUE(m_tray.Create(m_icon));
    m_tray.DestroyWindow();
    // DestroyWindow returns only after WM_DESTROY has been handled, so the deletion is already in
    // the list.
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), m_tray.m_calls.back().action);
    EXPECT_TRUE(m_tray.IsRemoved());
}

TEST_F(SystemTrayTest, MouseAndBalloonEventsReachTheTargetAndTheOwner) {
    CTargetWnd target;
    // A message-only window can receive posted messages but gets no broadcasts, so nothing sent to
    // all windows lands in its record.
    ASSERT_TRUE(target.CreateMessageOnly());
    OwnerRecord owner;
    ASSERT_TRUE(m_tray.Create(m_icon));
    m_tray.SetTargetWnd(target);
    m_tray.SetOwnerCallback(&RecordOwnerCall, &owner);

    POINT cursor = {};
    GetCursorPos(&cursor);
    m_tray.SendMessage(CSystemTray::kCallbackMessage, CSystemTray::kIconId, WM_RBUTTONUP);
    // The menu message is posted, not sent, so it arrives only once this thread's queue is pumped.
    ASSERT_TRUE(PumpUntil([&] { return !target.m_received.empty(); }));
    EXPECT_EQ(static_cast<WPARAM>(cursor.x), target.m_received[0].wParam);
    EXPECT_EQ(static_cast<LPARAM>(cursor.y), target.m_received[0].lParam);

    m_tray.SendMessage(CSystemTray::kCallbackMessage, CSystemTray::kIconId, NIN_BALLOONTIMEOUT);
    m_tray.SendMessage(CSystemTray::kCallbackMessage, CSystemTray::kIconId, NIN_BALLOONUSERCLICK);
    // Events of another icon, a double click (brings the target forward only) and
    // plain mouse moves send nothing.
    m_tray.SendMessage(CSystemTray::kCallbackMessage, CSystemTray::kIconId + 1, WM_RBUTTONUP);
    m_tray.SendMessage(CSystemTray::kCallbackMessage, CSystemTray::kIconId + 1, NIN_BALLOONUSERCLICK);
    m_tray.SendMessage(CSystemTray::kCallbackMessage, CSystemTray::kIconId, WM_LBUTTONDBLCLK);
    m_tray.SendMessage(CSystemTray::kCallbackMessage, CSystemTray::kIconId, WM_MOUSEMOVE);
    // Empties the queue first, so that a menu message wrongly posted by one of the events above
    // would show up in the count.
    PumpPending();

    EXPECT_EQ(1u, target.m_received.size());
    // Broadcasts of other test programs may reach the owner meanwhile: only the
    // balloon results count here.
    std::vector<WPARAM> balloonResults;
    for (const Received& call : owner.calls)
        if (call.message == CSystemTray::kBalloonResultMessage) balloonResults.push_back(call.wParam);
    // The timeout gives 0 and the click gives 1, in the order sent. A click let through from the
    // icon with id 130 would add a third element.
    EXPECT_EQ((std::vector<WPARAM>{0, 1}), balloonResults);
}

TEST_F(SystemTrayTest, ForwardsTheBroadcastsTheDialogListensTo) {
    OwnerRecord owner;
    owner.result = 1234;
    ASSERT_TRUE(m_tray.Create(m_icon));

    const UINT autoUpdate = RegisterWindowMessageW(L"Tapdeck AUTOUPDATE Apps IPC Msg");
    // Without an owner nothing is forwarded.
    EXPECT_EQ(0, m_tray.SendMessage(autoUpdate, 1, 2));

    m_tray.SetOwnerCallback(&RecordOwnerCall, &owner);
    // Registered messages are matched by their text, so these strings must be spelled as the tray
    // spells them; changing one on one side alone breaks the link.
    const UINT forwarded[] = {
        RegisterWindowMessageW(L"Ostrel, Inc. PalmoUI IPC"),
        RegisterWindowMessageW(L"Ostrel, Inc. Tapdeck IPC"),
        autoUpdate,
        RegisterWindowMessageW(L"Tapdeck FW Upadte Manager IPC Msg"),
        WM_POWERBROADCAST,
    };
    for (UINT message : forwarded) {
        SCOPED_TRACE(message);
        // Cleared in each round, so that the single call expected below belongs to the message
        // just sent.
        owner.calls.clear();
        EXPECT_EQ(1234, m_tray.SendMessage(message, 3000, 77));
        ASSERT_EQ(1u, owner.calls.size());
        EXPECT_EQ(message, owner.calls[0].message);
        EXPECT_EQ(3000u, owner.calls[0].wParam);
        EXPECT_EQ(77, owner.calls[0].lParam);
    }
    owner.calls.clear();
    m_tray.SendMessage(RegisterWindowMessageW(L"Some Other IPC"), 1, 2);
    EXPECT_TRUE(owner.calls.empty());

    // Sent to every top-level window, the update message reaches the owner.
    const WPARAM marker = 0x5150;
    // Other programs may broadcast the same registered message; the marker in wParam tells this
    // test's own broadcast from theirs.
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, autoUpdate, marker, 0));
    // A posted broadcast waits in the queue of the tray's top-level window, so the callback runs
    // only while messages are pumped.
    EXPECT_TRUE(PumpUntil([&] {
        for (const Received& call : owner.calls)
            if (call.message == autoUpdate && call.wParam == marker) return true;
        return false;
    }));
}

// Needs a desktop session with a running taskbar, as nothing is recorded or replaced here.
TEST(SystemTrayShell, TheShellTakesTheIconAndItsBalloon) {
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(LoadIconW(nullptr, IDI_APPLICATION)));
    EXPECT_TRUE(tray.ShowBalloon(L"Tapdeck Update", L"A new update is available.", NIIF_NONE));
    EXPECT_TRUE(tray.RemoveIcon());
}

}  // namespace
