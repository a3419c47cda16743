// CDeviceNotifyList: the dialog's registrations for device-interface arrival and
// removal broadcasts of the three classes the firmware updater follows.
#pragma once

#include <windows.h>

#include <vector>

class CDeviceNotifyList {
public:
    CDeviceNotifyList() = default;
    ~CDeviceNotifyList() { UnregisterAll(); }
    CDeviceNotifyList(const CDeviceNotifyList&) = delete;
    CDeviceNotifyList& operator=(const CDeviceNotifyList&) = delete;

    // Unregisters everything, then registers the HID, USB-device and audio classes
    // for the window. TRUE only when all three registrations succeed; a failed one
    // is not kept.
    BOOL RegisterAll(HWND window);
    void UnregisterAll();

    size_t GetCount() const { return m_records.size(); }

private:
    struct Record {
        HDEVNOTIFY handle;
        GUID interfaceClass;
    };
    std::vector<Record> m_records;
};
