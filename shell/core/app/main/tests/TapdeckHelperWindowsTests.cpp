// Tapdeck.exe's windows against what another program of the session may post them,
// finding them by the program's process: closes to its message-only windows (its own
// helpers and those of the libraries it loads), and destroy notices to those and to
// its dialog and layers. Each window stays, the program's touches still carry a user
// to the touch pad's page, as the main job does, and the program quits as asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessWindows.h"
#include "TouchInterfaceFixture.h"

namespace {

struct HelperWindow {
    HWND window;
    std::string title;
};

std::vector<HelperWindow> HelperWindowsOf(DWORD processId) {
    std::vector<HelperWindow> helpers;
    for (HWND window : MessageOnlyWindowsOfProcess(processId)) {
        char title[128] = {};
        GetWindowTextA(window, title, sizeof(title));
        helpers.push_back({window, title});
    }
    return helpers;
}

std::string TitlesOf(const std::vector<HelperWindow>& helpers) {
    std::string titles;
    for (const HelperWindow& helper : helpers) titles += " \"" + helper.title + "\"";
    return titles;
}

// What another program posts: closes, to the message-only windows only (the dialog
// takes a close as the program's quit), and destroy notices, which are the system's
// to send, to every window it finds.
struct PostedNotice {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool toTopLevelWindows;  // also to the dialog and the layers
};
const PostedNotice kPostedNotices[] = {
    {"WM_CLOSE", WM_CLOSE, 0, false},
    {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE, false},
    {"WM_DESTROY", WM_DESTROY, 0, true},
    {"WM_NCDESTROY", WM_NCDESTROY, 0, true},
};

TEST_F(TapdeckTouchInterface, WindowsOutliveAnotherProgramsClosesAndDestroyNotices) {
    StartProgram();
    // Through the main menu (its entries have helper windows of their own) to the
    // touch pad's page and on to the remote control's, which has the volume control.
    const RECT pad = OpenTouchPadPage();
    if (pad.right <= 0) return;
    ASSERT_TRUE(TapForState(DesignPoint(pad, 1105, 70), 1009)) << Trace(program);
    const RECT remote = FindLayer(1621, 716);
    ASSERT_GT(remote.right, 0) << "the remote control's page";

    const std::vector<HelperWindow> helpers = HelperWindowsOf(program.ProcessId());
    // Those a user's features rest on: the touch library's, the monitor selection's,
    // the battery curve's, the menu entries' and the volume control's.
    for (const char* title :
         {"TouchManager", "CPmrSelection", "CBatteryCurve", "CPalmoItemAppMan", "CSystemVolumeControl"}) {
        bool found = false;
        for (const HelperWindow& helper : helpers) found = found || helper.title == title;
        EXPECT_TRUE(found) << title << " among" << TitlesOf(helpers);
    }
    const std::vector<HWND> topLevel = TopLevelWindowsOfProcess(program.ProcessId());
    for (const PostedNotice& notice : kPostedNotices) {
        for (const HelperWindow& helper : helpers) PostMessageW(helper.window, notice.message, notice.wParam, 0);
        if (notice.toTopLevelWindows)
            for (HWND shown : topLevel) PostMessageW(shown, notice.message, notice.wParam, 0);
    }
    // The touch library's poll posts each touch sample to the program's thread, behind
    // the notices: once the program has traced a touch, it had taken them. A tap on the
    // page's face, where nothing is, changes nothing.
    ASSERT_TRUE(TapFor(DesignPoint(remote, 1200, 600), "gesture 10 on hit")) << Trace(program);
    for (const HelperWindow& helper : helpers) EXPECT_TRUE(IsWindow(helper.window)) << helper.title;
    EXPECT_TRUE(IsWindow(window));

    // And the touches still carry a user from the main menu to the touch pad's page.
    TapBackground();
    if (OpenTouchPadPage().right <= 0) return;
    // The program still ends by its own road when asked, with its own code.
    const size_t mark = program.LineCount();
    Quit();  // expects the quit road's own exit code
    EXPECT_TRUE(program.WaitForLineAfter(mark, "asked to close: quitting", 0)) << Trace(program);
    EXPECT_TRUE(program.WaitForLineAfter(mark, "touch library released", 0)) << Trace(program);
}

}  // namespace
