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
    ASSERT_TRUE(program.WaitForLine("menu state 1001", 10000)) << Trace(program);
    Shot(L"float_button");
    auto layers = Layers();
    for (const RECT& r : layers) printf("layer %ld,%ld-%ld,%ld\n", r.left, r.top, r.right, r.bottom);
    ASSERT_FALSE(layers.empty());
    const RECT button = layers[0];
    ASSERT_TRUE(TapPixelUntil(program, {(button.left + button.right) / 2, (button.top + button.bottom) / 2},
                              "float button pressed")) << Trace(program);
    ASSERT_TRUE(program.WaitForLine("menu state 1002", 10000)) << Trace(program);
    Shot(L"main_menu");
    for (const RECT& r : Layers()) printf("layer %ld,%ld-%ld,%ld\n", r.left, r.top, r.right, r.bottom);
    Swipe({640, 348}, {160, 348});
    Sleep(1500);
    Shot(L"main_menu_scrolled");
    printf("%s\n", Trace(program).c_str());
    Quit();
}

}  // namespace
