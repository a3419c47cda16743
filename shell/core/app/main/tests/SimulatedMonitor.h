// Tapdeck.exe on a simulated touch monitor (model 102, 800x480, on the test display's
// second monitor \\.\DISPLAY2): the monitor that is plugged and tapped, and
// the program's layers as the screen shows them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ManagerWindow.h"
#include "ProcessWindows.h"
#include "SimTouchMonitor.h"
#include "TapdeckProcess.h"

// The program's trace so far, for failure messages.
inline std::string Trace(CTapdeckProcess& program) {
    std::string all;
    for (const std::string& line : program.Lines()) all += line + "\n";
    return all;
}

// The simulated touch monitor the program runs on, plugged for the life of the object.
class CSimulatedTouchMonitor {
public:
    // Where the monitor lies on the virtual screen.
    static constexpr RECT kMonitor = {1024, 0, 1824, 480};

    // Plugs it; false (with the reason) when that failed.
    bool Plug(std::string* error) {
        SetEnvironmentVariableW(L"PALMORA_ADDONAPI_STANDIN",
                                (L"Local\\TapdeckTestAddOn" + std::to_wstring(GetCurrentProcessId())).c_str());
        if (!addonapi_standin::AddOnApiStandin::Install()) {
            *error = "the add-on stand-in did not install";
            return false;
        }
        m_addOn = std::make_unique<addonapi_standin::AddOnApiStandin>();
        touchmonitor::Setup setup;
        setup.touchProductId = 0x30C0;  // device type 103: model 102, an 800x480 monitor
        setup.adapterProductId = 0x4021;
        m_monitor = touchmonitor::SimTouchMonitor::Plug(setup, *m_addOn, error);
        if (!m_monitor) return false;
        touchmonitor::PublishTopology({m_monitor.get()});
        return true;
    }
    ~CSimulatedTouchMonitor() {
        if (m_monitor) m_monitor->Unplug();
        touchmonitor::PublishTopology({});
    }
    // Samples 8 ms apart at raw controller points; true once all are delivered. The
    // link's next idle poll ends the touch.
    bool Touch(const std::vector<POINT>& raw) {
        std::vector<devicesim::Bytes> samples;
        for (const POINT& p : raw) samples.push_back(touchmonitor::TouchReport(p.x, p.y));
        return m_monitor->Controller().InjectBurst(samples, 8) && m_monitor->Controller().WaitInputDelivered(5000);
    }
    // A tap of count samples at a raw point.
    bool Tap(POINT raw, int count = 12) { return Touch(std::vector<POINT>(static_cast<size_t>(count), raw)); }
    // The touch controller, for samples timed by the caller.
    devicesim::SimDevice& Controller() { return m_monitor->Controller(); }
    // The raw controller point of a monitor pixel, through the inverse of the model's
    // default calibration (pixel = A raw + c).
    static POINT RawOf(int x, int y) {
        const double a = 0.203999, b = 0.001215, c = -26.206878, d = -0.000476, e = -0.131901, f = 505.143877;
        const double det = a * e - b * d, px = x - c, py = y - f;
        return {static_cast<LONG>((px * e - b * py) / det + 0.5), static_cast<LONG>((a * py - d * px) / det + 0.5)};
    }

private:
    std::unique_ptr<addonapi_standin::AddOnApiStandin> m_addOn;
    std::unique_ptr<touchmonitor::SimTouchMonitor> m_monitor;
};

// The visible windows of a process other than its main window, in monitor pixels
// (relative to kMonitor's top-left), topmost first.
inline std::vector<RECT> VisibleLayers(DWORD processId, HWND mainWindow, const RECT& monitor) {
    std::vector<RECT> found;
    for (HWND window : TopLevelWindowsOfProcess(processId)) {
        if (window == mainWindow || !IsWindowVisible(window)) continue;
        RECT r = {};
        GetWindowRect(window, &r);
        OffsetRect(&r, -monitor.left, -monitor.top);
        found.push_back(r);
    }
    return found;
}
