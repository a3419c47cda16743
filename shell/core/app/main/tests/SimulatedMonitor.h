// Tapdeck.exe on a simulated touch monitor (model 102, 800x480, on the test display's
// second monitor \\.\DISPLAY2): the fixture that plugs it, taps on it and finds the
// program's layers on the screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ManagerWindow.h"
#include "SimTouchMonitor.h"
#include "TapdeckProcess.h"

// The program's trace so far, for failure messages.
inline std::string Trace(CTapdeckProcess& program) {
    std::string all;
    for (const std::string& line : program.Lines()) all += line + "\n";
    return all;
}

class TapdeckOnSimulatedMonitor : public ::testing::Test {
protected:
    // Where the monitor lies on the virtual screen, and its size.
    static constexpr RECT kMonitor = {1024, 0, 1824, 480};

    void SetUp() override {
        SetEnvironmentVariableW(L"PALMORA_ADDONAPI_STANDIN",
                                (L"Local\\TapdeckTestAddOn" + std::to_wstring(GetCurrentProcessId())).c_str());
        ASSERT_TRUE(addonapi_standin::AddOnApiStandin::Install());
        addOn = std::make_unique<addonapi_standin::AddOnApiStandin>();
        touchmonitor::Setup setup;
        setup.touchProductId = 0x30C0;  // device type 103: model 102, an 800x480 monitor
        setup.adapterProductId = 0x4021;
        std::string error;
        monitor = touchmonitor::SimTouchMonitor::Plug(setup, *addOn, &error);
        ASSERT_TRUE(monitor) << error;
        touchmonitor::PublishTopology({monitor.get()});
    }
    void TearDown() override {
        if (monitor) monitor->Unplug();
        touchmonitor::PublishTopology({});
    }
    // A touch of 12 samples 8 ms apart at raw controller coordinates; the link's next
    // idle poll ends it.
    void Tap(int x, int y) {
        std::vector<devicesim::Bytes> samples(12, touchmonitor::TouchReport(x, y));
        ASSERT_TRUE(monitor->Controller().InjectBurst(samples, 8));
        ASSERT_TRUE(monitor->Controller().WaitInputDelivered(5000));
    }
    // The raw controller point of a monitor pixel, through the inverse of the model's
    // default calibration (pixel = A raw + c).
    static POINT RawOf(int x, int y) {
        const double a = 0.203999, b = 0.001215, c = -26.206878, d = -0.000476, e = -0.131901, f = 505.143877;
        const double det = a * e - b * d, px = x - c, py = y - f;
        return {static_cast<LONG>((px * e - b * py) / det + 0.5), static_cast<LONG>((a * py - d * px) / det + 0.5)};
    }
    // A straight stroke between two monitor pixels, one sample every 8 ms.
    void Swipe(POINT from, POINT to, int samples = 16) {
        std::vector<devicesim::Bytes> reports;
        for (int i = 0; i < samples; ++i) {
            const POINT raw = RawOf(from.x + (to.x - from.x) * i / (samples - 1), from.y + (to.y - from.y) * i / (samples - 1));
            reports.push_back(touchmonitor::TouchReport(raw.x, raw.y));
        }
        ASSERT_TRUE(monitor->Controller().InjectBurst(reports, 8));
        ASSERT_TRUE(monitor->Controller().WaitInputDelivered(5000));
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
    // The same at a monitor pixel.
    bool TapPixelUntil(CTapdeckProcess& program, POINT pixel, const std::string& text) {
        const POINT raw = RawOf(pixel.x, pixel.y);
        return TapUntil(program, raw.x, raw.y, text);
    }

    std::unique_ptr<addonapi_standin::AddOnApiStandin> addOn;
    std::unique_ptr<touchmonitor::SimTouchMonitor> monitor;
};

// The visible windows of a process other than its main window, in monitor pixels
// (relative to kMonitor's top-left), topmost first.
inline std::vector<RECT> VisibleLayers(DWORD processId, HWND mainWindow, const RECT& monitor) {
    struct Search {
        DWORD processId;
        HWND mainWindow;
        RECT monitor;
        std::vector<RECT> found;
    } search{processId, mainWindow, monitor, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process != s->processId || window == s->mainWindow || !IsWindowVisible(window)) return TRUE;
            RECT r = {};
            GetWindowRect(window, &r);
            OffsetRect(&r, -s->monitor.left, -s->monitor.top);
            s->found.push_back(r);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
