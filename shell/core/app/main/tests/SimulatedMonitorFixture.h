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

    CSimulatedTouchMonitor monitor;
};
