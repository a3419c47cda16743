// Device-interface broadcasts as Windows hands them to a window with WM_DEVICECHANGE.
#pragma once

#include <windows.h>
#include <dbt.h>

#include <string>
#include <vector>

extern const GUID kHidClass;
extern const GUID kUsbDeviceClass;
extern const GUID kAudioClass;

class Broadcast {
public:
    Broadcast(const GUID& interfaceClass, const std::wstring& path);
    DEV_BROADCAST_DEVICEINTERFACE_W* get() { return reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(m_storage.data()); }
    LPARAM lParam() { return reinterpret_cast<LPARAM>(get()); }

private:
    std::vector<DWORD> m_storage;  // DWORD-aligned, as the real header is
};
