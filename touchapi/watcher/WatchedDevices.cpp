/*
 * Turns a list of HID devices into the few the library watches, then into the number of usable
 * touch devices per type. SelectWatchedDevices gives each kept device a type number, and
 * CountUsableDevices relies on those numbers alone: it subtracts the first type of each family to
 * get an array index.
 */
#include "watcher/WatchedDevices.h"

#include <algorithm>

#include "devicelink/KelvoRcIds.h"

std::vector<CWatchedDevice> SelectWatchedDevices(const std::vector<CHidDeviceEntry>& hidDevices) {
    std::vector<CWatchedDevice> devices;
    for (const CHidDeviceEntry& hid : hidDevices) {
        const USHORT vendorId = hid.attributes.VendorID;
        const USHORT productId = hid.attributes.ProductID;
        CWatchedDevice device;
        device.path = hid.path;
        if (vendorId == KELVORC_MAKER_VENDOR_ID && hid.caps.UsagePage == touchdev::kTouchUsagePage &&
            hid.caps.Usage == touchdev::kTouchUsage && touchdev::IsTouchProductId(productId)) {
            device.type = touchdev::TouchTypeOf(productId);
            device.firmware = (static_cast<DWORD>(productId) << 16) | hid.attributes.VersionNumber;
        } else if (vendorId == touchdev::kDisplayAdapterVendorId && touchdev::AdapterIndexOf(productId) >= 0) {
            device.type = touchdev::kFirstAdapterType + touchdev::AdapterIndexOf(productId);
        } else {
            continue;
        }
        devices.push_back(device);
    }
    return devices;
}

TouchDeviceCounts CountUsableDevices(const std::vector<CWatchedDevice>& devices) {
    TouchDeviceCounts touch{};
    TouchDeviceCounts adapters{};
    UINT32 touchTotal = 0;
    UINT32 adapterTotal = 0;
    for (const CWatchedDevice& d : devices) {
        const int touchIndex = d.type - touchdev::kFirstTouchType;
        const int adapterIndex = d.type - touchdev::kFirstAdapterType;
        if (touchIndex >= 0 && touchIndex < touchdev::kTypeCount) {
            ++touch[touchIndex];
            ++touchTotal;
        } else if (adapterIndex >= 0 && adapterIndex < touchdev::kTypeCount) {
            ++adapters[adapterIndex];
            ++adapterTotal;
        }
    }
    TouchDeviceCounts counts{};
    for (int i = 0; i < touchdev::kTypeCount; ++i) {
        const bool typeHasAdapter = touchdev::AdapterProductIdAt(i) != 0;
        // The totals run over all types, the limit over one. One controller of type 102 and no
        // adapter gives 0 < 1, so min(1, 0) = 0 hides it; with one adapter of type 203 instead, 1
        // < 1 is false and it counts.
        counts[i] = (typeHasAdapter && adapterTotal < touchTotal) ? std::min(touch[i], adapters[i]) : touch[i];
    }
    return counts;
}
