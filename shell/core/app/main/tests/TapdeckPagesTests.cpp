// The pages of Tapdeck.exe on the simulated touch monitor, reached as a user reaches
// them, each shown in a screenshot of the monitor under build/<preset>/screens/.
#include <gtest/gtest.h>

#include "ScreenCapture.h"
#include "SimulatedMonitor.h"
#include "ipc/TapdeckIpc.h"

namespace {

class TapdeckPages : public TapdeckOnSimulatedMonitor {
protected:
    void StartProgram() {
        ASSERT_TRUE(program.Start(manager.CommandLine(102)));
        window = manager.WaitForCode(TD_AGENT_DONE_INIT, 60000);
        ASSERT_NE(window, nullptr) << "no start-up report";
    }
    void Quit() {
        SendMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.m_hWnd));
        EXPECT_NE(program.WaitForExit(30000), -1);
    }
    // A screenshot of the monitor once its layers have settled.
    CScreenCapture Shot(const std::wstring& name) {
        Sleep(600);
        CScreenCapture shot(kMonitor);
        EXPECT_TRUE(shot.Save(name));
        return shot;
    }
    std::vector<RECT> Layers() { return VisibleLayers(program.ProcessId(), window, kMonitor); }

    CManagerWindow manager;
    CTapdeckProcess program;
    HWND window = nullptr;
};

TEST_F(TapdeckPages, Explore) {
    StartProgram();
    Shot(L"start");
    PostMessageW(window, WM_APP + 1002, 1009, 0);
    ASSERT_TRUE(program.WaitForLine("menu state 1009", 10000)) << Trace(program);
    Shot(L"remote_control");
    for (const RECT& r : Layers()) printf("layer %ld,%ld-%ld,%ld\n", r.left, r.top, r.right, r.bottom);
    PostMessageW(window, WM_APP + 1002, 1008, 0);
    ASSERT_TRUE(program.WaitForLine("menu state 1008", 10000)) << Trace(program);
    Shot(L"touch_pad");
    for (const RECT& r : Layers()) printf("layer %ld,%ld-%ld,%ld\n", r.left, r.top, r.right, r.bottom);
    PostMessageW(window, WM_APP + 1002, 1007, 0);
    ASSERT_TRUE(program.WaitForLine("menu state 1007", 10000)) << Trace(program);
    Shot(L"text_input");
    for (const RECT& r : Layers()) printf("layer %ld,%ld-%ld,%ld\n", r.left, r.top, r.right, r.bottom);
    PostMessageW(window, WM_APP + 1002, 1107, 0);
    ASSERT_TRUE(program.WaitForLine("menu state 1107", 10000)) << Trace(program);
    Shot(L"info_page");
    PostMessageW(window, WM_APP + 1002, 1105, 0);
    Sleep(500);
    Shot(L"battery_gauge");
    printf("%s\n", Trace(program).c_str());
    Quit();
}

}  // namespace
