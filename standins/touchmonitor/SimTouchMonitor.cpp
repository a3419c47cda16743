#include "SimTouchMonitor.h"

#include <array>
#include <cstdio>

#include "devicesim/DeviceKinds.h"
#include "touchids/TouchControllerIds.h"

namespace touchmonitor {

namespace {

// The add-on library reports adapters by the product id the display control library
// subscribed with, which carries this flag.
constexpr uint32_t kSubscribedProductIdFlag = 0x1000000;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The touch controller node's text in the USB tree: its HID instance, the part of
// the interface path between "hid#" and the interface class.
std::wstring HidInstanceOf(const std::wstring& path) {
    std::wstring lower = path;
    for (wchar_t& c : lower) c = towlower(c);
    const size_t start = lower.find(L"hid#");
    const size_t last = lower.rfind(L'#');
    if (start == std::wstring::npos || last == std::wstring::npos || last <= start) return lower;
    return lower.substr(start, last - start);
}

}  // namespace

SimTouchMonitor::SimTouchMonitor(const Setup& setup, addonapi_standin::AddOnApiStandin& addOn)
    : m_setup(setup), m_addOn(addOn) {}

std::unique_ptr<SimTouchMonitor> SimTouchMonitor::Plug(const Setup& setup, addonapi_standin::AddOnApiStandin& addOn,
                                                       std::string* error) {
    std::unique_ptr<SimTouchMonitor> monitor(new SimTouchMonitor(setup, addOn));
    std::vector<devicesim::HidIdentity> interfaces = {
        IsFirstGeneration(setup.touchProductId)
            ? devicesim::FirstGenTouchMonitor(setup.touchProductId, setup.touchVersion)
            : devicesim::SecondGenTouchController(setup.touchProductId, setup.touchVersion)};
    if (setup.withMonitorInterface) interfaces.push_back(devicesim::MonitorHidInterface(setup.adapterProductId));
    std::vector<std::unique_ptr<devicesim::SimDevice>> plugged = devicesim::SimDevice::PlugAll(interfaces, error);
    if (plugged.size() != interfaces.size()) return nullptr;
    monitor->m_controller = std::move(plugged[0]);
    if (setup.withMonitorInterface) monitor->m_monitorInterface = std::move(plugged[1]);
    addonapi_standin::AdapterConfig adapter;
    adapter.nivoId = setup.displayId;
    adapter.productId = kSubscribedProductIdFlag | setup.adapterProductId;
    adapter.name = monitor->DeviceString();
    adapter.adapterText = setup.windowsDisplay;
    addOn.AddAdapter(adapter);
    monitor->m_adapterPresent = true;
    return monitor;
}

SimTouchMonitor::~SimTouchMonitor() { Unplug(); }

bool SimTouchMonitor::IsFirstGeneration(uint16_t touchProductId) {
    return touchProductId == 0x31C2 || touchids::IsEncodedProductId(touchProductId);
}

devicesim::Bytes SimTouchMonitor::TouchReportOf(int x, int y, int pressure, int flag) const {
    return FirstGeneration() ? FirstGenTouchReport(x, y, pressure, flag) : TouchReport(x, y, pressure, flag);
}

bool SimTouchMonitor::Unplug(std::string* error) {
    if (m_adapterPresent) m_addOn.RemoveAdapter(m_setup.displayId);
    m_adapterPresent = false;
    bool gone = true;
    for (auto* device : {m_controller.get(), m_monitorInterface.get()})
        if (device && device->IsPlugged()) gone = device->Unplug(error) && gone;
    return gone;
}

std::string SimTouchMonitor::DeviceString() const {
    // The adapter's product id and serial, the way the touch library's fallback for a
    // single monitor finds the serial after the id.
    char text[64];
    std::snprintf(text, sizeof text, "Palmora USB Monitor %x-%s", m_setup.adapterProductId, m_setup.serial.c_str());
    return text;
}

wirelet_standin::MonitorHub SimTouchMonitor::Hub() const {
    wchar_t adapter[96];
    swprintf(adapter, 96, L"USB#VID_%04X&PID_%04X#%ls", devicesim::kDisplayLinkVendorId, m_setup.adapterProductId,
             Wide(m_setup.serial).c_str());
    return {HidInstanceOf(m_controller->Path()), m_setup.touchProductId, m_setup.adapterProductId, adapter};
}

void PublishTopology(const std::vector<const SimTouchMonitor*>& monitors) {
    std::vector<wirelet_standin::MonitorHub> hubs;
    for (const SimTouchMonitor* monitor : monitors) hubs.push_back(monitor->Hub());
    wirelet_standin::SetTopology(wirelet_standin::TopologyOf(hubs));
}

namespace {

// 12-bit x and y as the controllers pack them: x high, x low | y low, y high.
std::array<uint8_t, 3> PackedPoint(int x, int y) {
    return {static_cast<uint8_t>(x >> 4), static_cast<uint8_t>((x & 0x0F) << 4 | (y & 0x0F)),
            static_cast<uint8_t>(y >> 4)};
}

}  // namespace

devicesim::Bytes FirstGenTouchReport(int x, int y, int pressure, int flag) {
    // 'A' 0x01, the point, the pressure and the flag.
    const auto point = PackedPoint(x, y);
    return devicesim::FirstGenReport({0x41, 0x01, point[0], point[1], point[2], static_cast<uint8_t>(pressure),
                                      static_cast<uint8_t>(flag), 0});
}

devicesim::Bytes TouchReport(int x, int y, int pressure, int flag) {
    // Tag 0x32 0xF1, then 12-bit x and y, the pressure and the flag.
    const auto point = PackedPoint(x, y);
    return devicesim::SecondGenReport({0x32, 0xF1, point[0], point[1], point[2], static_cast<uint8_t>(pressure),
                                       static_cast<uint8_t>(flag)});
}

}  // namespace touchmonitor
