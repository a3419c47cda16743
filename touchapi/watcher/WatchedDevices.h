// The devices a connection scan keeps, and how many touch devices of each type the
// device refresh may use. Pure functions over an enumeration's result.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

#include "classlib/String.h"
#include "usbtree/DeviceTypes.h"
#include "usbtree/HidHelper.h"

struct CWatchedDevice {
    CString path;        // HID interface path
    int type = 0;        // 101..113 touch controller, 201..213 display adapter
    int present = 1;
    DWORD firmware = 0;  // touch controllers: product id << 16 | HID version number
};

// Touch devices to use per device type 101..113 (index = type - 101).
using TouchDeviceCounts = std::array<UINT32, touchdev::kTypeCount>;

// The maker's touch controllers (by vendor id, the touch collection and a touch
// product id) and the display adapters among the HID devices, in their order.
std::vector<CWatchedDevice> SelectWatchedDevices(const std::vector<CHidDeviceEntry>& hidDevices);

// Touch devices per type. While there are fewer adapters than touch controllers, a
// type that has an adapter of its own counts no more devices than its adapters.
TouchDeviceCounts CountUsableDevices(const std::vector<CWatchedDevice>& devices);

inline bool AnyDevice(const TouchDeviceCounts& counts) {
    for (UINT32 n : counts) {
        if (n) return true;
    }
    return false;
}
