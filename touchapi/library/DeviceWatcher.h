// IDeviceWatcher: what the library object needs of its connection watcher, which
// notices touch monitors coming and going and lists the touch controllers present.
#pragma once

#include <windows.h>

#include <vector>

#include "DeviceRecords.h"

// The watcher's message to the library window: wParam 100; lParam 0 = refresh now,
// 1 = refresh at the next tick.
constexpr UINT PMR_CONNECTION_CHANGED = 0x80E0;
constexpr WPARAM kConnectionChangedCode = 100;

class IDeviceWatcher {
public:
    virtual ~IDeviceWatcher() = default;

    // Watches for window and lists the devices present; when there are any, sends
    // PMR_CONNECTION_CHANGED (100, 0) to window before returning.
    virtual void Bind(HWND window) = 0;
    virtual void OnDeviceChange(WPARAM event, LPARAM header) = 0;
    // The library's 200 ms tick.
    virtual void OnTick() = 0;
    // No more scans or messages.
    virtual void Stop() = 0;

    // The touch controllers and adapters of the last scan that found a change, and
    // how many touch controllers of each type to use.
    virtual std::vector<TouchDeviceEntry> Devices() const = 0;
    virtual TouchDeviceCounts Counts() const = 0;
};
