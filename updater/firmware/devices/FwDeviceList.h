// The maker's devices the firmware updater can check and flash: one record per
// opened device of the device link library, with its product id, firmware version
// and path, listed by the rules of the firmware dialog.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

struct FwDeviceRecord {
    int index = 0;         // device index in the device link library
    WORD productId = 0;    // high half of the firmware word; 0xFFFF = boot loader
    WORD version = 0;      // low half, with the known misreport corrected
    CString idText;        // "%.4X" of the product id
    CString versionText;   // "%d.%.2d%.2d%.2d" of the version fields
    CString path;          // the device's HID interface path

    bool IsBootLoader() const;
};

// What listing needs of the device link library.
class IFwDeviceSource {
public:
    virtual ~IFwDeviceSource() = default;
    // KelvoRC_Init result: 3 when at least one device is open.
    virtual int Open(HWND window, UINT message) = 0;
    virtual void Close() = 0;
    virtual int OpenedCount() = 0;
    virtual DWORD FirmwareWord(int index) = 0;
    // Empty when the path cannot be read.
    virtual CString DevicePath(int index) = 0;
};

// The device link library itself: the firmware updater's client key, packets
// announced to the window with the device index in wParam.
class CKelvoDeviceSource : public IFwDeviceSource {
public:
    int Open(HWND window, UINT message) override;
    void Close() override;
    int OpenedCount() override;
    DWORD FirmwareWord(int index) override;
    CString DevicePath(int index) override;
};

// Products the updater never flashes (by product id, or by its family bits).
bool IsExcludedFwProduct(WORD productId);

// The record of one opened device.
FwDeviceRecord MakeFwDeviceRecord(int index, DWORD firmwareWord, const CString& path);

struct FwEnumeration {
    bool opened = false;                  // the library opened at least one device
    std::vector<FwDeviceRecord> records;  // a boot loader first
};

// Opens the library and lists its devices. With a selected path only that device
// (compared without case) or a device in its boot loader is listed, and at most one.
FwEnumeration EnumerateFwDevices(IFwDeviceSource& source, HWND window, UINT message,
                                 const CString* selectedPath = nullptr);
