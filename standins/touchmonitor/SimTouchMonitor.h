// A simulated touch monitor as the touch library meets it on a real machine: its
// touch controller on the maker's HID link, its display adapter announced by the
// adapter's add-on library and shown on one of the test display's monitors, and the
// USB hub that holds both.
//
//   addonapi_standin::AddOnApiStandin::Install();
//   addonapi_standin::AddOnApiStandin addOn;
//   auto monitor = touchmonitor::SimTouchMonitor::Plug({}, addOn, &error);
//   touchmonitor::PublishTopology({monitor.get()});
//   ... PMR_Touch_Init finds it paired with \\.\DISPLAY2 ...
//   monitor->Controller().Inject(touchmonitor::TouchReport(0x345, 0x678));
//
// Tests that plug one take RESOURCE_LOCK devices (the controller is machine-wide);
// the adapter lives in the add-on stand-in's block of the process (or of the tree of
// processes named by PALMORA_ADDONAPI_STANDIN), the topology in the environment.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AddOnApiStandinClient.h"
#include "WireletStandin.h"
#include "devicesim/DeviceSim.h"

namespace touchmonitor {

struct Setup {
    // A second-generation controller of device type 110 (it answers the battery,
    // docking, connection and earphone requests). 0x31C2 and the touch controllers of
    // the encoded product ids (0x4000..0x7FFF, e.g. 0x4C00) are first-generation
    // controllers with 8-byte reports.
    uint16_t touchProductId = 0x1080;
    uint16_t touchVersion = 0x0123;
    uint16_t adapterProductId = 0x4050;
    int displayId = 1;                            // the add-on's id of the display
    std::string serial = "PMRSIM0001";            // the display adapter's serial number
    std::string windowsDisplay = "\\\\.\\DISPLAY2";  // the Windows monitor it drives
    // The monitor's own HID interface beside its adapter (brightness, buttons). The
    // touch library's device scan counts it as the display adapter: a controller
    // of a type with a known adapter counts only with one present.
    bool withMonitorInterface = true;
};

class SimTouchMonitor {
public:
    // Plugs the controller and announces the display adapter; null on failure.
    static std::unique_ptr<SimTouchMonitor> Plug(const Setup& setup, addonapi_standin::AddOnApiStandin& addOn,
                                                 std::string* error = nullptr);
    ~SimTouchMonitor();  // unplugs
    SimTouchMonitor(const SimTouchMonitor&) = delete;
    SimTouchMonitor& operator=(const SimTouchMonitor&) = delete;

    // Removes the controller, the monitor's interface and the display adapter.
    bool Unplug(std::string* error = nullptr);

    const Setup& GetSetup() const { return m_setup; }
    bool FirstGeneration() const { return IsFirstGeneration(m_setup.touchProductId); }
    static bool IsFirstGeneration(uint16_t touchProductId);
    // The controller's report of one touch sample at (x, y), as its generation sends it.
    devicesim::Bytes TouchReportOf(int x, int y, int pressure = 0x50, int flag = 1) const;
    devicesim::SimDevice& Controller() { return *m_controller; }
    // The display's device string, as the display control library lists it.
    std::string DeviceString() const;
    // The monitor's hub in the USB tree.
    wirelet_standin::MonitorHub Hub() const;

private:
    SimTouchMonitor(const Setup& setup, addonapi_standin::AddOnApiStandin& addOn);

    Setup m_setup;
    addonapi_standin::AddOnApiStandin& m_addOn;
    std::unique_ptr<devicesim::SimDevice> m_controller;
    std::unique_ptr<devicesim::SimDevice> m_monitorInterface;
    bool m_adapterPresent = false;
};

// Makes these monitors the USB tree the touch library sees (in this process and in
// the processes it starts from now on).
void PublishTopology(const std::vector<const SimTouchMonitor*>& monitors);

// A second-generation controller's report of one touch sample at (x, y), 12 bits each.
devicesim::Bytes TouchReport(int x, int y, int pressure = 0x50, int flag = 1);
// The same sample from a first-generation controller.
devicesim::Bytes FirstGenTouchReport(int x, int y, int pressure = 0x50, int flag = 1);

}  // namespace touchmonitor
