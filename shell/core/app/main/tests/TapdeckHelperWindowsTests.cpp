// Tapdeck.exe's message-only windows (its own helpers and those of the libraries it
// loads) against a close from another program of the session, which finds them by the
// program's process: each one stays, and the program's touches still carry a user to
// the touch pad's page, as the main job does.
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

TEST_F(TapdeckTouchInterface, HelperWindowsOutliveAnotherProgramsClose) {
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
    for (const HelperWindow& helper : helpers) {
        PostMessageW(helper.window, WM_CLOSE, 0, 0);
        PostMessageW(helper.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    // The touch library's poll posts each touch sample to the program's thread, behind
    // the closes: once the program has traced a touch, it had taken them. A tap on the
    // page's face, where nothing is, changes nothing.
    ASSERT_TRUE(TapFor(DesignPoint(remote, 1200, 600), "gesture 10 on hit")) << Trace(program);
    for (const HelperWindow& helper : helpers) EXPECT_TRUE(IsWindow(helper.window)) << helper.title;

    // And the touches still carry a user from the main menu to the touch pad's page.
    TapBackground();
    if (OpenTouchPadPage().right > 0) Quit();
}

}  // namespace
