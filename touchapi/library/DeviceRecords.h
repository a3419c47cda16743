// The touch devices the library knows: one record per touch controller found by the
// last refresh, in creation order, each with its 16-bit device id; and the exported
// copy of a record, PMR_TOUCH_DEVICE_INFO.
//
// Every refresh deletes all records and makes new ones, so ids change with every
// refresh: they run on from one refresh to the next (16-bit, wrapping), starting at
// 0xF000. Id 0 stands for no device and is skipped when the ids wrap.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/String.h"
#include "touchapi/PalmoraTouchApi.h"
#include "watcher/WatchedDevices.h"

struct FirmwareVersion {
    WORD major = 0;
    WORD minor = 0;
    WORD build = 0;
};
// The version in a firmware word's HID version number.
FirmwareVersion DecodeFirmwareVersion(DWORD firmwareWord);

struct DeviceRecord {
    WORD id = 0;
    int type = 0;                // 101..113
    int hardwarePosition = -1;   // position in the hardware table; -1 until matched
    CString path;                // HID interface path of the touch controller
    FirmwareVersion version;
    CString adapterText;         // instance text of the paired display adapter
    CString displayName;         // Windows display device name of the paired monitor
    RECT monitorRect{};          // empty when unpaired
};

// The HID instance text of a record path: lower-cased, from the first "hid#" up to
// but excluding the last '#'; empty when the path holds no '#'.
CString HidInstanceTextOf(const CString& path);

// Copies the record into a device info block. Texts longer than their fields are cut
// and always terminated; the two reserved fields are not written.
void FillDeviceInfo(const DeviceRecord& record, PMR_TOUCH_DEVICE_INFO& info);

class CDeviceRecords {
public:
    static constexpr WORD kFirstIdBase = 0xF000;

    void Clear() { m_records.clear(); }
    // Replaces the records: one for every touch controller of a type that has a
    // count, type by type from 101 to 113 and in list order within a type, numbered
    // from the id base; the base then moves past the last id made.
    void CreateFrom(const std::vector<CWatchedDevice>& devices, const TouchDeviceCounts& counts);

    size_t Count() const { return m_records.size(); }
    DeviceRecord* At(size_t index) { return index < m_records.size() ? m_records[index].get() : nullptr; }
    const DeviceRecord* At(size_t index) const { return index < m_records.size() ? m_records[index].get() : nullptr; }
    DeviceRecord* FindById(WORD id);
    const DeviceRecord* FindById(WORD id) const { return const_cast<CDeviceRecords*>(this)->FindById(id); }
    // The first record whose path equals path without regard to case.
    DeviceRecord* FindByPath(const CString& path);
    WORD NextIdBase() const { return m_nextIdBase; }

private:
    std::vector<std::unique_ptr<DeviceRecord>> m_records;
    WORD m_nextIdBase = kFirstIdBase;
};
