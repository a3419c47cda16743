// What a device arrival or removal means to the firmware updater: a small code per
// WM_DEVICECHANGE, from the device-interface class and the vendor, product and
// interface numbers in the device's path.
#pragma once

#include <windows.h>

// Codes of ParseDeviceChangeNotification (arrival / removal).
enum FwDeviceChangeCode {
    kFwChangeIgnore = 0,
    kFwChangeMakerHidArrival = 100,  // a maker's HID device the device link library handles
    kFwChangeOtherUsbArrival = 101,  // any other USB device, or one whose path cannot be read
    kFwChangeMakerUsbArrival = 102,  // a maker's USB device without a HID interface of its own
    kFwChangeMakerHidRemoval = 200,
    kFwChangeOtherUsbRemoval = 201,
    kFwChangeMakerUsbRemoval = 202,
    kFwChangeAudioArrival = 300,
    kFwChangeAudioRemoval = 301,
    kFwChangeAdapterArrival = 302,   // a USB display adapter
    kFwChangeAdapterRemoval = 303,
};

// The three device-interface classes the dialog registers for, in this order.
extern const GUID kFwHidInterfaceClass;    // {4D1E55B2-F16F-11CF-88CB-001111000030}
extern const GUID kFwUsbDeviceClass;       // {A5DCBF10-6530-11D2-901F-00C04FB951ED}
extern const GUID kFwAudioInterfaceClass;  // {65E8773D-8F56-11D0-A3B9-00A0C9223196}

// The ids in the part of a device path between its first and second '#'
// ("vid_vvvv&pid_pppp&mi_nn"). Missing ids stay 0.
struct FwDevicePathIds {
    bool readable = false;  // the path has two '#'
    WORD vendorId = 0;
    WORD productId = 0;
    BYTE interfaceNumber = 0;
};
FwDevicePathIds ReadDevicePathIds(LPCWSTR path);

// The code of one device-interface event and how long to let the device settle
// before acting on it (arrivals of the devices the dialog acts on).
struct FwDeviceChange {
    int code = kFwChangeIgnore;
    DWORD settleMs = 0;
};
FwDeviceChange ClassifyDeviceInterfaceChange(bool arrival, const GUID& interfaceClass, LPCWSTR path);

// The code of one WM_DEVICECHANGE (event in wParam, broadcast in lParam). Traces the
// event and sleeps the settle time on the caller's thread before returning.
int ParseDeviceChangeNotification(WPARAM event, LPARAM data);
