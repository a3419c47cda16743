// Tapdeck.exe on a simulated touch monitor shown on one of the test display's
// monitors: the monitor that is plugged and tapped, and the program's layers as the
// screen shows them. The kinds below are the monitors the tests plug.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ManagerWindow.h"
#include "ProcessWindows.h"
#include "SimTouchMonitor.h"
#include "TapdeckProcess.h"
#include "TouchEvidenceSources.h"

// The program's trace so far, for failure messages.
inline std::string Trace(CTapdeckProcess& program) {
    std::string all;
    for (const std::string& line : program.Lines()) all += line + "\n";
    return all;
}

// One kind of touch monitor: its controller and display adapter, the test display's
// monitor it shows on, the model code the manager starts the program with, and how
// the program turns the controller's raw points into pixels (pixel = A raw + c).
struct TouchMonitorKind {
    uint16_t touchProductId;
    uint16_t adapterProductId;
    const char* serial;          // the adapter's serial, which names the device profile
    const char* windowsDisplay;  // the Windows monitor it shows on
    RECT rect;                   // where that monitor lies on the virtual screen
    int model;
    double a, b, c, d, e, f;     // x = a rx + b ry + c, y = d rx + e ry + f
    bool calibrated;             // the coefficients are stored in its device profile
};

// Model 102, 800x480, on \\.\DISPLAY2, with the model's default calibration.
constexpr TouchMonitorKind kModel102Monitor = {
    0x30C0, 0x4021, "PMRSIM0001", "\\\\.\\DISPLAY2", {1024, 0, 1824, 480}, 102,
    0.203999, 0.001215, -26.206878, -0.000476, -0.131901, 505.143877, false};
// The wireless model 109 (it reports its battery), 1024x600, on \\.\DISPLAY4.
constexpr TouchMonitorKind kWirelessMonitor = {
    0x1080, 0x4050, "PMRSIM0004", "\\\\.\\DISPLAY4", {2624, 0, 3648, 600}, 109,
    0.262891, 0.001515, -23.98434, -0.001535, -0.159583, 620.841891, false};
// A model 102 whose display runs at 1920x1080, the size the interface is designed for,
// on \\.\DISPLAY5; calibrated to the whole screen (raw 128..3968 on both axes).
constexpr TouchMonitorKind kDesignSizeMonitor = {
    0x30C0, 0x4021, "PMRSIM0005", "\\\\.\\DISPLAY5", {3648, 0, 5568, 1080}, 102,
    0.5, 0.0, -64.0, 0.0, -0.28125, 1116.0, true};

// The simulated touch monitor the program runs on, plugged for the life of the object.
class CSimulatedTouchMonitor : public ITouchControllerRecord {
public:
    // Where the default monitor lies on the virtual screen.
    static constexpr RECT kMonitor = kModel102Monitor.rect;

    explicit CSimulatedTouchMonitor(const TouchMonitorKind& kind = kModel102Monitor) : m_kind(kind) {}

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
        setup.touchProductId = m_kind.touchProductId;
        setup.adapterProductId = m_kind.adapterProductId;
        setup.serial = m_kind.serial;
        setup.windowsDisplay = m_kind.windowsDisplay;
        m_monitor = touchmonitor::SimTouchMonitor::Plug(setup, *m_addOn, error);
        if (!m_monitor) return false;
        touchmonitor::PublishTopology({m_monitor.get()});
        return true;
    }
    ~CSimulatedTouchMonitor() {
        if (m_monitor) m_monitor->Unplug();
        touchmonitor::PublishTopology({});
    }
    const TouchMonitorKind& Kind() const { return m_kind; }
    touchmonitor::SimTouchMonitor& Device() { return *m_monitor; }
    // Samples 8 ms apart at raw controller points; true once all are delivered. The
    // link's next idle poll ends the touch.
    bool Touch(const std::vector<POINT>& raw) { return StartTouch(raw) && m_monitor->Controller().WaitInputDelivered(5000); }
    // The same without waiting: the samples play while the caller looks at the screen.
    bool StartTouch(const std::vector<POINT>& raw) {
        std::vector<devicesim::Bytes> samples;
        for (const POINT& p : raw) samples.push_back(touchmonitor::TouchReport(p.x, p.y));
        return m_monitor->Controller().InjectBurst(samples, 8);
    }
    bool WaitTouchPlayed() { return m_monitor->Controller().WaitInputDelivered(5000); }
    // A tap of count samples at a raw point.
    bool Tap(POINT raw, int count = 12) { return Touch(std::vector<POINT>(static_cast<size_t>(count), raw)); }
    // The touch controller, for samples timed by the caller.
    devicesim::SimDevice& Controller() { return m_monitor->Controller(); }
    // Its record of what it played.
    uint32_t InputQueued() override { return Controller().InputQueued(); }
    std::vector<HandedOver> InputHandedOver(uint32_t first, uint32_t end, uint32_t* forgotten) override {
        std::vector<HandedOver> handedOver;
        for (devicesim::DeliveredInput& input : Controller().DeliveredInputs(first, end, forgotten))
            handedOver.push_back({std::move(input.bytes), input.lateMs, input.handedOverTicks});
        return handedOver;
    }
    // How many of its reports the controller has handed over (numbered as InputQueued).
    uint32_t InputHandedOverCount() { return Controller().InputDelivered(); }
    bool EndsTouchesLate(bool handlingStartedAgain) override {
        return ::EndsTouchesLate(m_kind.model, handlingStartedAgain);
    }
    uint16_t ProductId() override { return m_kind.touchProductId; }
    // The raw controller point of a monitor pixel, through the inverse of the kind's
    // calibration.
    POINT RawOf(int x, int y) const { return RawOf(m_kind, x, y); }
    static POINT RawOf(const TouchMonitorKind& k, int x, int y) {
        const double det = k.a * k.e - k.b * k.d, px = x - k.c, py = y - k.f;
        return {static_cast<LONG>((px * k.e - k.b * py) / det + 0.5), static_cast<LONG>((k.a * py - k.d * px) / det + 0.5)};
    }

private:
    TouchMonitorKind m_kind;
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
