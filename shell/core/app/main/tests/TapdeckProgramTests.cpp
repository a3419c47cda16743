// Tapdeck.exe as the manager starts it, on a simulated touch monitor on the test
// display's 800x480 monitor: start-up and selection, a tap reaching the dialog as
// calibrated input, a second instance finding no free monitor, and the manager's
// close code ending it with its device profile marked as no longer in use.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CompanionProgram.h"
#include "SimulatedMonitorFixture.h"
#include "classlib/Window.h"
#include "ipc/LumbraIpc.h"
#include "ipc/SharedBlock.h"
#include "ipc/TapdeckIpc.h"
#include "profile/XmlProfile.h"

namespace {

TEST(TapdeckProgram, WithoutTheDeviceSwitchItEndsAtOnce) {
    CTapdeckProcess program;
    ASSERT_TRUE(program.Start(L"/hwnd:0 /target:102"));
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
    EXPECT_TRUE(program.HasLine("no device switch"));
    EXPECT_FALSE(program.HasLine("touch library"));
}

TEST(TapdeckProgram, ATargetOfNoModelFindsNoMonitorAndTellsTheManager) {
    CManagerWindow manager;
    CTapdeckProcess program;
    ASSERT_TRUE(program.Start(manager.CommandLine(0)));
    EXPECT_NE(manager.WaitForCode(TD_AGENT_FAIL_TO_RUN, kProgramStepMs), nullptr);
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
    EXPECT_TRUE(program.HasLine("no free monitor"));
}

TEST_F(TapdeckOnSimulatedMonitor, RunsTouchesAndQuitsInOrder) {
    CTapdeckProcess program;
    ASSERT_TRUE(program.Start(manager.CommandLine(102)));
    const HWND window = manager.WaitForCode(TD_AGENT_DONE_INIT, 60000);
    ASSERT_NE(window, nullptr) << "no start-up report";
    EXPECT_EQ(window, program.MainWindow());
    RECT r = {};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 1024);  // \\.\DISPLAY2, right of the primary monitor
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 480);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE, 0);
    const UINT ipc = TapdeckIpcMessage();
    EXPECT_EQ(SendMessageW(window, ipc, AGENT_TD_RU_TD, reinterpret_cast<LPARAM>(manager.m_hWnd)), 202);
    EXPECT_EQ(SendMessageW(window, ipc, AGENT_TD_REQ_GO_INTO_IDLE, reinterpret_cast<LPARAM>(manager.m_hWnd)), 300);

    // A tap in the middle of the controller reaches the dialog calibrated to the monitor.
    ASSERT_TRUE(TapUntil(program, 2048, 2048, "touch end")) << Trace(program);
    EXPECT_TRUE(program.HasLine("touch start at raw 2048,2048"));
    EXPECT_TRUE(program.WaitForLine("gesture 10", kProgramStepMs));  // a tap, traced just after the end

    // A companion that claims the monitor gets the touches: the dialog drops them until
    // it lets go. Any window may set the brightness.
    CCompanionProgram companion;
    ASSERT_NE(companion.Window(), nullptr);
    CNamedSharedBlock claim;
    ASSERT_TRUE(claim.Open(kLumbraIpcBlockName, sizeof(LUMBRA_IPC_BLOCK)));
    WriteFixedText(claim.As<LUMBRA_IPC_BLOCK>()->displayName, L"\\\\.\\DISPLAY2");
    const UINT lumbra = LumbraIpcMessage();
    SendMessageW(window, lumbra, LUMBRA_CLAIM_DISPLAY, companion.Self());
    const size_t before = program.Lines().size();
    Tap(1000, 1000);
    Sleep(1000);
    for (size_t i = before; i < program.Lines().size(); ++i) {
        EXPECT_EQ(program.Lines()[i].find("touch start"), std::string::npos) << Trace(program);
    }
    SendMessageW(window, lumbra, LUMBRA_RELEASE_DISPLAY, companion.Self());
    EXPECT_TRUE(TapUntil(program, 1000, 1000, "touch start at raw 1000,1000")) << Trace(program);
    SendMessageW(window, lumbra, LUMBRA_SET_BRIGHTNESS, 35);
    EXPECT_TRUE(program.WaitForLine("brightness 35%", kProgramStepMs)) << Trace(program);

    // A second instance of the same model finds the monitor taken.
    CTapdeckProcess second;
    ASSERT_TRUE(second.Start(manager.CommandLine(102)));
    const HWND secondWindow = manager.WaitForCode(TD_AGENT_FAIL_TO_RUN, 60000);
    EXPECT_NE(secondWindow, nullptr) << Trace(second);
    EXPECT_NE(secondWindow, window);
    EXPECT_NE(second.WaitForExit(kProgramStepMs), -1);

    // The manager closes it: the touch library goes first, then the program ends and
    // stamps its device profile as no longer in use.
    EXPECT_EQ(SendMessageW(window, ipc, AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.m_hWnd)), 1);
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
    const auto lines = program.Lines();
    std::string profilePath;
    for (const std::string& line : lines) {
        const size_t at = line.find("ended; profile ");
        if (at != std::string::npos) profilePath = line.substr(at + 15);
    }
    ASSERT_FALSE(profilePath.empty());
    EXPECT_EQ(profilePath.find("nodev"), std::string::npos);
    CXmlProfile profile;
    ASSERT_TRUE(profile.Load(std::wstring(profilePath.begin(), profilePath.end()).c_str()));
    EXPECT_EQ(profile.GetInt(L"Profile", L"InUse", -1), 0);
    EXPECT_EQ(profile.GetInt(L"PmrDevice", L"Type", 0), 102);
    bool released = false, ended = false, thumbnailsStopped = false;
    for (const std::string& line : lines) {
        if (line.find("thumbnail maker stopped") != std::string::npos) thumbnailsStopped = !released;
        if (line.find("touch library released") != std::string::npos) released = true;
        if (line.find("ended;") != std::string::npos) ended = released;
    }
    EXPECT_TRUE(ended) << "the touch library is released before the end";
    // The bars' entries had their thumbnail maker, which went before the rest.
    EXPECT_TRUE(program.HasLine("bar thumbnails by the thumbnail maker")) << Trace(program);
    EXPECT_TRUE(thumbnailsStopped) << Trace(program);
}

}  // namespace
