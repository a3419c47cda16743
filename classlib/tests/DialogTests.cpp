/*
 * Runs real windows on the test display: a template dialog as the main window of a whole program
 * run, and a message-only window driven by a hand-written loop. The dialog closes itself from its
 * first timer tick, which lets DoModal return, then InitInstance, then ExitInstance, whose result
 * is the program's. The objects record what they saw in public fields, and the tests read these
 * after the windows are gone.
 */
#include "classlib/App.h"
#include "classlib/Dialog.h"
#include "classlib/Window.h"

#include <gtest/gtest.h>

#include "TestDialogIds.h"

namespace {

// The 800x480 monitor of the test display.
bool FindSmallMonitor(RECT& out) {
    struct Search { RECT rect; bool found; } search = {{}, false};
    EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR monitor, HDC, LPRECT, LPARAM param) WINAPI -> BOOL {
        MONITORINFO info = {sizeof(info)};
        GetMonitorInfoW(monitor, &info);
        auto* s = reinterpret_cast<Search*>(param);
        if (info.rcMonitor.right - info.rcMonitor.left == 800 && info.rcMonitor.bottom - info.rcMonitor.top == 480) {
            s->rect = info.rcMonitor;
            s->found = true;
        }
        // Goes on through the remaining monitors; if several match, the last one is kept.
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    out = search.rect;
    return search.found;
}

class TickDialog : public CDialog {
public:
    TickDialog() : CDialog(IDD_TEST_DIALOG) {}
    BOOL OnInitDialog() override {
        RECT monitor;
        // Moves without resizing. Without such a monitor the dialog stays where it was opened.
        if (FindSmallMonitor(monitor)) SetWindowPos(nullptr, monitor.left + 20, monitor.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Recorded now because the window no longer exists when the test checks its position.
        GetWindowRect(&placed);
        labelFound = GetDlgItem(IDC_TEST_LABEL) != nullptr;
        SetTimer(7, 20);
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override {
        if (id != 7) return CDialog::OnTimer(id);
        ++ticks;
        // Stopped before the dialog ends, so that no second tick is counted.
        KillTimer(7);
        EndDialog(IDOK);
    }
    RECT placed = {};
    bool labelFound = false;
    int ticks = 0;
};

class DialogApp : public CWinApp {
public:
    explicit DialogApp(bool failStart) : failStart(failStart) {}
    BOOL InitInstance() override {
        if (failStart) return FALSE;
        // Makes the dialog the main window, so its end also runs the application's handling of a
        // lost main window while DoModal is still in progress.
        m_pMainWnd = &dialog;
        modalResult = dialog.DoModal();
        return FALSE;  // a dialog program ends when its dialog closes
    }
    int ExitInstance() override {
        exitRan = true;
        return 42;
    }
    bool failStart;
    TickDialog dialog;
    INT_PTR modalResult = 0;
    bool exitRan = false;
};

TEST(CDialog, TemplateDialogOpensOnTheSmallMonitorTicksAndCloses) {
    RECT monitor;
    ASSERT_TRUE(FindSmallMonitor(monitor)) << "the test display has no 800x480 monitor";
    DialogApp app(false);
    EXPECT_EQ(&app, AfxGetApp());
    // InitInstance returns FALSE here, yet the result must be the 42 of ExitInstance.
    EXPECT_EQ(42, app.RunApplication(GetModuleHandleW(nullptr), L"/x:1", SW_SHOW));
    EXPECT_EQ(IDOK, app.modalResult);
    EXPECT_TRUE(app.dialog.labelFound);
    EXPECT_EQ(1, app.dialog.ticks);
    EXPECT_TRUE(app.exitRan);
    EXPECT_EQ(nullptr, app.dialog.m_hWnd);
    POINT centre = {(app.dialog.placed.left + app.dialog.placed.right) / 2,
                    (app.dialog.placed.top + app.dialog.placed.bottom) / 2};
    // The centre is tested rather than the corners, so a dialog reaching past the monitor's edge
    // still passes.
    EXPECT_TRUE(PtInRect(&monitor, centre));
    // No quit message is left behind for the next loop on this thread.
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST(CWinApp, ExitInstanceRunsAfterAFailedStart) {
    DialogApp app(true);
    EXPECT_EQ(42, app.RunApplication(GetModuleHandleW(nullptr), L"", SW_SHOW));
    EXPECT_TRUE(app.exitRan);
}

class Counter : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP + 1) {
            sum += static_cast<int>(wParam);
            // The running sum is the reply: a first message with 5 returns 5, and a later one with
            // 2 brings it to 7.
            return sum;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnTimer(UINT_PTR) override { ++ticks; }
    // Called at the end of WM_NCDESTROY handling, when the object is already detached from its
    // window.
    void PostNcDestroy() override { gone = true; }
    int sum = 0;
    int ticks = 0;
    bool gone = false;
};

TEST(CWnd, MessageOnlyWindowReceivesMessagesAndTimers) {
    Counter wnd;
    ASSERT_TRUE(wnd.CreateMessageOnly(L"counter"));
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    EXPECT_EQ(5, wnd.SendMessage(WM_APP + 1, 5));
    wnd.PostMessage(WM_APP + 1, 2);
    wnd.SetTimer(1, 10);
    const DWORD until = GetTickCount() + 3000;
    MSG msg;
    // Waits for both the timer and the posted 2, which raises the sum from 5 to 7. The limit of
    // three seconds makes a lost message a failed check instead of an endless loop.
    while ((wnd.ticks == 0 || wnd.sum < 7) && GetTickCount() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(1);
    }
    EXPECT_EQ(7, wnd.sum);
    EXPECT_GT(wnd.ticks, 0);
    // Kept aside because destroying the window clears m_hWnd.
    HWND hwnd = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_TRUE(wnd.gone);
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
