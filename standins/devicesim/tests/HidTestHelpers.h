// What the tests of the simulated devices do the way product code does it: enumerate HID
// interfaces with SetupAPI, open them, read with overlapped ReadFile, write, ask hid.dll for
// capabilities.
#pragma once

#include <windows.h>

#include <dbt.h>
#include <setupapi.h>

extern "C" {
#include <hidsdi.h>  // before hidpi.h, for the usage types
#include <hidpi.h>
}

#include <string>
#include <utility>
#include <vector>

#include "devicesim/DeviceSim.h"

namespace simtest {

using devicesim::Bytes;

// Paths of the present HID interfaces whose attributes carry these ids.
std::vector<std::wstring> FindHidInterfaces(uint16_t vendorId, uint16_t productId);

// An opened HID interface: a synchronous handle for writes and HidD_ calls, and an overlapped
// handle for reads.
class HidHandle {
public:
    explicit HidHandle(const std::wstring& path);
    ~HidHandle();
    HidHandle(const HidHandle&) = delete;
    HidHandle& operator=(const HidHandle&) = delete;

    bool IsOpen() const { return m_sync != INVALID_HANDLE_VALUE && m_overlapped != INVALID_HANDLE_VALUE; }
    HANDLE Sync() const { return m_sync; }
    HIDP_CAPS Caps() const;
    HIDD_ATTRIBUTES Attributes() const;
    std::vector<HIDP_VALUE_CAPS> ValueCaps(HIDP_REPORT_TYPE type) const;

    // One input report (report id first), or empty when none arrives within the time-out.
    Bytes Read(DWORD timeoutMs);
    bool Write(const Bytes& report);

private:
    HANDLE m_sync;
    HANDLE m_overlapped;
    HANDLE m_readEvent;
    PHIDP_PREPARSED_DATA m_preparsed = nullptr;
};

}  // namespace simtest
