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
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        DestroyWindow(g_windowToClose);
    });
    EXPECT_EQ(WindowWaitEnd::Gone, WaitForWindowToGo(window.Get(), 5000, [] { return false; }));
}

TEST(WindowWait, AnExitChosenMeanwhileEndsTheWait) {
    CStayingWindow window;
    g_exitChosen = false;
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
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

}  // namespace
