// CHidHelper: the HID interfaces present on the machine, with their attributes and
// capabilities, for the connection watcher's scans. hid.dll is bound at run time
// from the system folder. One object serves one enumeration, on any one thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <vector>

extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include "classlib/String.h"

struct CHidDeviceEntry {
    CString path;               // the HID interface path
    HIDD_ATTRIBUTES attributes; // vendor id, product id, version number
    HIDP_CAPS caps;             // usage page, usage, report lengths
};

class CHidHelper {
public:
    CHidHelper();
    ~CHidHelper();
    CHidHelper(const CHidHelper&) = delete;
    CHidHelper& operator=(const CHidHelper&) = delete;

    // Lists every present HID interface that could be opened and queried, in
    // SetupAPI order. FALSE when the list could not be read as a whole (hid.dll or
    // SetupAPI failed, or stop was raised): the previous list is gone then too.
    BOOL Enumerate(const std::atomic<bool>* stop = nullptr);

    const std::vector<CHidDeviceEntry>& GetDevices() const { return m_devices; }

private:
    class HidLibrary;
    bool QueryDevice(const CString& path, CHidDeviceEntry& entry) const;

    HidLibrary* m_hid;
    std::vector<CHidDeviceEntry> m_devices;
};
