// The test fixture of Tapdeck.exe on the simulated touch monitor.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimulatedMonitor.h"

class TapdeckOnSimulatedMonitor : public ::testing::Test {
protected:
    static constexpr RECT kMonitor = CSimulatedTouchMonitor::kMonitor;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(monitor.Plug(&error)) << error;
    }
    void Tap(int x, int y) { ASSERT_TRUE(monitor.Tap({x, y})); }
    static POINT RawOf(int x, int y) { return CSimulatedTouchMonitor::RawOf(x, y); }
    // A straight stroke between two monitor pixels, one sample every 8 ms.
    void Swipe(POINT from, POINT to, int samples = 16) {
        std::vector<POINT> raw;
        for (int i = 0; i < samples; ++i)
            raw.push_back(RawOf(from.x + (to.x - from.x) * i / (samples - 1), from.y + (to.y - from.y) * i / (samples - 1)));
        ASSERT_TRUE(monitor.Touch(raw));
    }
    // Taps until the program's trace shows text: on a machine this loaded the
    // controller's samples may come so far apart that the touch library's filters
    // take them for the starts of separate touches and drop them.
    bool TapUntil(CTapdeckProcess& program, int x, int y, const std::string& text) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            Tap(x, y);
            if (program.WaitForLine(text, 4000)) return true;
        }
        return false;
    }

    // Starts the program as the manager does for the monitor's model and waits for its
    // float button; *window: the program's window.
    void StartTapdeck(CTapdeckProcess& program, HWND* window) {
        manager.codes.clear();  // a program started before has reported already
        ASSERT_TRUE(program.Start(manager.CommandLine(102)));
        *window = manager.WaitForCode(TD_AGENT_DONE_INIT, 60000);
        ASSERT_NE(*window, nullptr) << "no start-up report";
        ASSERT_TRUE(program.WaitForLine("menu state 1001", 10000)) << Trace(program);
    }
    // Closes it as the manager does and waits for its end.
    void QuitTapdeck(CTapdeckProcess& program, HWND window) {
        SendMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.m_hWnd));
        EXPECT_NE(program.WaitForExit(30000), -1) << Trace(program);
    }

    CSimulatedTouchMonitor monitor;
    CManagerWindow manager;
};
