#include "app/DialogRules.h"
#include "app/WindowWait.h"

#include <gtest/gtest.h>

namespace {

TEST(TrayIconSize, GrowsOnlyAboveEachScale) {
    const struct {
        int dpi, size;
    } cases[] = {{72, 16}, {96, 16}, {97, 24}, {120, 24}, {144, 24}, {145, 32}, {192, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(c.size, TrayIconSizeForDpi(c.dpi));
    }
}

TEST(WatchTimers, EachRequestGetsTheNextFreeId) {
    EXPECT_EQ(3000u, NextWatchTimerId({}));
    EXPECT_EQ(3001u, NextWatchTimerId({3000}));
    EXPECT_EQ(3006u, NextWatchTimerId({3005, 3001}));
}

TEST(WatchTimers, OneWatchPerWindowAtATimeAndAFewInAll) {
    std::vector<HWND> watched;
    for (INT_PTR i = 1; i <= static_cast<INT_PTR>(kMostWatches); ++i) {
        const HWND window = reinterpret_cast<HWND>(i);
        EXPECT_TRUE(TakesWatchRequest(watched, window)) << i;
        watched.push_back(window);
        EXPECT_FALSE(TakesWatchRequest(watched, window)) << i << " again while its watch is pending";
    }
    EXPECT_FALSE(TakesWatchRequest(watched, reinterpret_cast<HWND>(INT_PTR{1000})));
    watched.erase(watched.begin());
    EXPECT_TRUE(TakesWatchRequest(watched, reinterpret_cast<HWND>(INT_PTR{1})));  // its watch ended
}

CString ItemText(HMENU menu, int position) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
    return text;
}

TEST(EnableMenu, ListsShownModelsCheckedWhileOn) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"left over");
    int enable[kModelRowCount] = {2, 1, 2, 0, 2, 2, 2, 2, 2, 2, 1};
    FillEnableMenu(menu, enable, L"None");
    ASSERT_EQ(3, GetMenuItemCount(menu));
    EXPECT_STREQ(L"Palmora Birch", ItemText(menu, 0).GetString());
    EXPECT_EQ(35001u, GetMenuItemID(menu, 0));
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_EQ(35003u, GetMenuItemID(menu, 1));
    EXPECT_FALSE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_STREQ(L"PalmoraI License", ItemText(menu, 2).GetString());
    EXPECT_EQ(35010u, GetMenuItemID(menu, 2));

    // Every row hidden: one greyed placeholder.
    for (int& e : enable) e = 2;
    FillEnableMenu(menu, enable, L"None");
    ASSERT_EQ(1, GetMenuItemCount(menu));
    EXPECT_STREQ(L"(None)", ItemText(menu, 0).GetString());
    EXPECT_EQ(35000u, GetMenuItemID(menu, 0));
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    DestroyMenu(menu);
}

// A window of this thread that stays until the test ends it.
class CStayingWindow {
public:
    CStayingWindow() { m_hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr); }
    ~CStayingWindow() {
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    }
    HWND Get() const { return m_hWnd; }

private:
    HWND m_hWnd;
};

TEST(WindowWait, AWindowThatStaysIsWaitedForOnlyUpToTheLimit) {
    CStayingWindow window;
    const DWORD start = GetTickCount();
    EXPECT_EQ(WindowWaitEnd::TimedOut, WaitForWindowToGo(window.Get(), 300, [] { return false; }));
    EXPECT_GE(GetTickCount() - start, 290u);
    EXPECT_EQ(WindowWaitEnd::Gone, WaitForWindowToGo(nullptr, 300, [] { return false; }));
}

// What the wait's timers do, served by the wait itself.
HWND g_windowToClose = nullptr;
bool g_exitChosen = false;

TEST(WindowWait, MessagesAreServedMeanwhileAndTheWaitEndsWhenTheWindowGoes) {
    CStayingWindow window;
    g_windowToClose = window.Get();
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) WINAPI {
        KillTimer(nullptr, id);
        DestroyWindow(g_windowToClose);
    });
    EXPECT_EQ(WindowWaitEnd::Gone, WaitForWindowToGo(window.Get(), 5000, [] { return false; }));
}

TEST(WindowWait, AnExitChosenMeanwhileEndsTheWait) {
    CStayingWindow window;
    g_exitChosen = false;
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) WINAPI {
        KillTimer(nullptr, id);
        g_exitChosen = true;
    });
    EXPECT_EQ(WindowWaitEnd::Stopped, WaitForWindowToGo(window.Get(), 5000, [] { return g_exitChosen; }));
}

TEST(WindowWait, TheQuitMessageEndsTheWaitAndStaysForTheThreadsOwnLoop) {
    CStayingWindow window;
    PostQuitMessage(7);
    EXPECT_EQ(WindowWaitEnd::Quit, WaitForWindowToGo(window.Get(), 5000, [] { return false; }));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
}

// A stream of wait requests, each served by the wait before it (as the manager's
// messages are), never nests one wait in another: each is noted and waited for in
// the same loop, and the stack stays where it is.
CSingleWindowWait g_singleWait;
int g_depth = 0, g_deepest = 0, g_queued = 0, g_ticks = 0;
constexpr DWORD kLimitMs = 60000;
HWND g_gone[2] = {};

TEST(WindowWait, RequestsDuringAWaitAreWaitedForInTheSameWait) {
    CStayingWindow first, second;
    g_deepest = g_depth = g_queued = 0;
    g_gone[0] = first.Get();
    g_gone[1] = second.Get();
    // Every 20 ms a request arrives while the wait runs; the first windows go soon.
    g_ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) WINAPI {
        ++g_ticks;
        if (g_ticks == 5) DestroyWindow(g_gone[0]);
        if (g_ticks == 30) DestroyWindow(g_gone[1]);
        ++g_depth;
        g_deepest = g_depth > g_deepest ? g_depth : g_deepest;
        if (g_singleWait.Wait(g_gone[1], kLimitMs, [] { return false; }) == CSingleWindowWait::Result::Queued)
            ++g_queued;
        --g_depth;
    });
    // The windows go after the timer's 5th and 30th ticks, however late those come;
    // the wait ends then, not at its limit.
    const DWORD start = GetTickCount();
    EXPECT_EQ(CSingleWindowWait::Result::Done, g_singleWait.Wait(first.Get(), kLimitMs, [] { return false; }));
    KillTimer(nullptr, timer);
    EXPECT_GE(g_ticks, 30);  // the second window was waited for too
    EXPECT_LT(GetTickCount() - start, kLimitMs / 2);
    EXPECT_EQ(1, g_deepest);
    EXPECT_GE(g_queued, 10);
    EXPECT_FALSE(g_singleWait.IsWaiting());
}

// A watch ends only the process the request was about: not another process that owns
// the window now, nor a new process that was given the same id.
TEST(WatchedProcesses, OnlyTheProcessTheRequestWasAbout) {
    CStayingWindow own;
    WatchedProcess identity;
    ASSERT_TRUE(IdentifyWindowProcess(own.Get(), identity));
    EXPECT_EQ(GetCurrentProcessId(), identity.processId);
    EXPECT_TRUE(IsStillWatchedProcess(own.Get(), identity));

    WatchedProcess reused = identity;  // the same id, another start
    reused.created.dwLowDateTime ^= 1;
    EXPECT_FALSE(IsStillWatchedProcess(own.Get(), reused));
    WatchedProcess other = identity;  // another process
    other.processId = identity.processId + 4;
    EXPECT_FALSE(IsStillWatchedProcess(own.Get(), other));
    EXPECT_FALSE(IsStillWatchedProcess(GetDesktopWindow(), identity));
    HWND gone = own.Get();
    DestroyWindow(gone);
    EXPECT_FALSE(IsStillWatchedProcess(gone, identity));
}

}  // namespace
