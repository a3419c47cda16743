/*
 * Opens a HID interface, learns from the system's parser what its reports contain, and moves
 * values between report bytes and items. Opening fills the preparsed data and capabilities that
 * building the layouts needs, and packing and unpacking then work on the items built there. A
 * failed open goes through the closing function, which leaves the record ready for another try.
 * Nothing here takes a lock, so callers must keep two threads from changing one record at once.
 */
#include "HidRecord.h"

#include <algorithm>

namespace {

// With neither read nor write the access stays 0, which is enough for attribute and capability
// queries and can succeed on interfaces the system keeps to itself, such as keyboards. An
// exclusive open shares nothing, so it fails while another handle with read or write access is
// open.
HANDLE CreateHidFile(const WCHAR* path, bool read, bool write, bool exclusive, DWORD flags) {
    DWORD access = 0;
    if (read) access |= GENERIC_READ;
    if (write) access |= GENERIC_WRITE;
    const DWORD share = exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    return CreateFileW(path, access, share, nullptr, OPEN_EXISTING, flags, nullptr);
}

void ClearLayout(HidReportLayout& layout) { layout = HidReportLayout(); }

bool BuildLayout(const CHidApi& hid, HidDeviceRecord& record, HIDP_REPORT_TYPE type, USHORT reportLength,
                 USHORT buttonCapsCount, USHORT valueCapsCount, HidReportLayout& layout) {
    // The sizes come from the capabilities, so a report type the interface lacks gets an empty
    // buffer and no items.
    layout.buffer.assign(reportLength, 0);
    layout.buttonCaps.assign(buttonCapsCount, HIDP_BUTTON_CAPS());
    layout.valueCaps.assign(valueCapsCount, HIDP_VALUE_CAPS());
    if (buttonCapsCount) {
        USHORT count = buttonCapsCount;
        if (hid.GetSpecificButtonCaps(type, layout.buttonCaps.data(), &count, record.preparsed) != HIDP_STATUS_SUCCESS)
            return false;
        // The parser writes back how many entries it filled; trimming to that keeps blank
        // capabilities from becoming items.
        layout.buttonCaps.resize(count);
    }
    if (valueCapsCount) {
        USHORT count = valueCapsCount;
        if (hid.GetSpecificValueCaps(type, layout.valueCaps.data(), &count, record.preparsed) != HIDP_STATUS_SUCCESS)
            return false;
        layout.valueCaps.resize(count);
    }

    // Button items go in before value items, and code that picks items by index, as
    // JoinInputReport does, depends on this order.
    layout.items.clear();
    for (const HIDP_BUTTON_CAPS& caps : layout.buttonCaps) {
        HidDataItem item;
        item.isButton = true;
        item.usagePage = caps.UsagePage;
        item.reportId = caps.ReportID;
        item.usageMin = caps.IsRange ? caps.Range.UsageMin : caps.NotRange.Usage;
        item.usageMax = caps.IsRange ? caps.Range.UsageMax : caps.NotRange.Usage;
        // The list is sized for the most usages the parser can return for this page, and its size
        // is later passed as the capacity, so it must not be shrunk.
        item.usageList.assign(hid.MaxUsageListLength(type, caps.UsagePage, record.preparsed), 0);
        layout.items.push_back(item);
    }
    for (const HIDP_VALUE_CAPS& caps : layout.valueCaps) {
        const USAGE first = caps.IsRange ? caps.Range.UsageMin : caps.NotRange.Usage;
        const USAGE last = caps.IsRange ? caps.Range.UsageMax : caps.NotRange.Usage;
        // A range becomes one item per usage: 0x30 to 0x32 gives three. The counter is wider than
        // USAGE because a 16-bit one would wrap at 0xFFFF and never pass a last usage of that
        // value.
        for (ULONG usage = first; usage <= last; ++usage) {
            HidDataItem item;
            item.usagePage = caps.UsagePage;
            item.reportId = caps.ReportID;
            item.usage = static_cast<USAGE>(usage);
            // Seven fields of 8 bits make a 7-byte array, three of 16 bits a 6-byte one. Fields
            // that are not whole bytes, or that occur once, stay single values.
            if (caps.BitSize % 8 == 0 && caps.ReportCount > 1)
                item.array.assign(static_cast<size_t>(caps.BitSize / 8) * caps.ReportCount, 0);
            layout.items.push_back(item);
        }
    }
    return true;
}

}  // namespace

bool OpenHidRecord(const CHidApi& hid, const WCHAR* path, bool read, bool write, bool overlapped, bool exclusive,
                   HidDeviceRecord& record) {
    // Closing first frees what the record held, but it also empties record.path, so path must not
    // point into the same record.
    CloseHidRecord(hid, record);
    record.path = path ? path : L"";
    // The first handle is always synchronous, so the queries below can finish without an
    // OVERLAPPED.
    record.handle = CreateHidFile(record.path, read, write, exclusive, 0);
    if (!record.IsOpen()) {
        record.path.Empty();
        return false;
    }
    record.forRead = read;
    record.forWrite = write;
    record.overlapped = overlapped;
    record.exclusive = exclusive;
    if (!hid.GetPreparsedData(record.handle, &record.preparsed) || !hid.GetAttributes(record.handle, &record.attributes) ||
        hid.GetCaps(record.preparsed, &record.caps) != HIDP_STATUS_SUCCESS) {
        CloseHidRecord(hid, record);
        return false;
    }
    record.layoutsBuilt = false;
    if (overlapped) {
        // The first handle must be closed before the second open, or an exclusive record would
        // shut itself out. The preparsed data does not depend on the handle and stays valid across
        // the change.
        CloseHandle(record.handle);
        record.handle = CreateHidFile(record.path, read, write, exclusive, FILE_FLAG_OVERLAPPED);
        if (!record.IsOpen()) {
            // The handle is already INVALID_HANDLE_VALUE here, so this frees the preparsed data
            // without closing a handle twice.
            CloseHidRecord(hid, record);
            return false;
        }
    }
    return true;
}

void CloseHidRecord(const CHidApi& hid, HidDeviceRecord& record) {
    record.path.Empty();
    if (record.IsOpen()) CloseHandle(record.handle);
    // Resetting the handle and the preparsed pointer after freeing them is what makes a second
    // close harmless.
    record.handle = INVALID_HANDLE_VALUE;
    if (record.preparsed) hid.FreePreparsedData(record.preparsed);
    record.preparsed = nullptr;
    record.layoutsBuilt = false;
    ClearLayout(record.input);
    ClearLayout(record.output);
    ClearLayout(record.feature);
}

bool BuildHidDataItems(const CHidApi& hid, HidDeviceRecord& record) {
    const HIDP_CAPS& c = record.caps;
    // The chain stops at the first layout that fails, so layoutsBuilt is true only when all three
    // were built.
    const bool built = BuildLayout(hid, record, HidP_Input, c.InputReportByteLength, c.NumberInputButtonCaps,
                                   c.NumberInputValueCaps, record.input) &&
                       BuildLayout(hid, record, HidP_Output, c.OutputReportByteLength, c.NumberOutputButtonCaps,
                                   c.NumberOutputValueCaps, record.output) &&
                       BuildLayout(hid, record, HidP_Feature, c.FeatureReportByteLength, c.NumberFeatureButtonCaps,
                                   c.NumberFeatureValueCaps, record.feature);
    record.layoutsBuilt = built;
    return built;
}

bool PackHidItems(const CHidApi& hid, std::vector<BYTE>& buffer, HIDP_REPORT_TYPE type, std::vector<HidDataItem>& items,
                  size_t first, PHIDP_PREPARSED_DATA preparsed) {
    // Clearing comes first so that no bits of the previous report remain in fields that are not
    // set this time.
    std::fill(buffer.begin(), buffer.end(), 0);
    if (first >= items.size()) return false;
    const ULONG reportId = items[first].reportId;
    PCHAR report = reinterpret_cast<PCHAR>(buffer.data());
    const ULONG length = static_cast<ULONG>(buffer.size());
    for (size_t i = first; i < items.size(); ++i) {
        HidDataItem& item = items[i];
        // One buffer holds one report, so items of other ids are passed over; with ids 1, 1, 2 the
        // caller packs again from index 2 for the second report.
        if (item.reportId != reportId) continue;
        if (item.isButton) {
            ULONG count = static_cast<ULONG>(item.usageList.size());
            item.status = hid.SetUsages(type, item.usagePage, item.usageList.data(), &count, preparsed, report, length);
        } else if (item.IsArray()) {
            item.status = hid.SetUsageValueArray(type, item.usagePage, item.usage, reinterpret_cast<PCHAR>(item.array.data()),
                                                 static_cast<USHORT>(item.array.size()), preparsed, report, length);
        } else {
            item.status = hid.SetUsageValue(type, item.usagePage, item.usage, item.value, preparsed, report, length);
        }
        // Stopping here leaves the buffer partly packed, so it must not be sent after a false
        // return.
        if (item.status != HIDP_STATUS_SUCCESS) return false;
        item.isSet = true;
    }
    return true;
}

bool UnpackHidItems(const CHidApi& hid, const std::vector<BYTE>& buffer, HIDP_REPORT_TYPE type,
                    std::vector<HidDataItem>& items, PHIDP_PREPARSED_DATA preparsed) {
    if (buffer.empty()) return false;
    // The first byte is the report id, or 0 when the interface uses no ids, which matches items
    // whose id is 0.
    const ULONG reportId = buffer[0];
    PCHAR report = reinterpret_cast<PCHAR>(const_cast<BYTE*>(buffer.data()));
    const ULONG length = static_cast<ULONG>(buffer.size());
    for (HidDataItem& item : items) {
        if (item.reportId != reportId) continue;
        if (item.isButton) {
            // The parser overwrites count, even with a needed length above the capacity when the
            // list is too small; hence the limit by the list's size below.
            ULONG count = static_cast<ULONG>(item.usageList.size());
            // The parser returns the pressed usages of the whole page, so capabilities sharing a
            // page must each filter out the others' usages. A failure here stays in the item's
            // status and does not end the pass.
            item.status = hid.GetUsages(type, item.usagePage, item.usageList.data(), &count, preparsed, report, length);
            // Keep only the usages of this capability, in order, ended by a zero.
            auto kept = std::remove_if(item.usageList.begin(), item.usageList.begin() + std::min<size_t>(count, item.usageList.size()),
                                       [&](USAGE u) { return u < item.usageMin || u > item.usageMax; });
            // For a range 0x04 to 0x65 and six slots, the returned 04, E0, 05 become 04, 05, 0, 0,
            // 0, 0. Without the fill, usages of an earlier report would look pressed.
            std::fill(kept, item.usageList.end(), 0);
        } else if (item.IsArray()) {
            item.status = hid.GetUsageValueArray(type, item.usagePage, item.usage, reinterpret_cast<PCHAR>(item.array.data()),
                                                 static_cast<USHORT>(item.array.size()), preparsed, report, length);
        } else {
            item.status = hid.GetUsageValue(type, item.usagePage, item.usage, &item.value, preparsed, report, length);
            if (item.status != HIDP_STATUS_SUCCESS) return false;
            // The result is ignored, so a value that cannot be scaled still counts as read and its
            // status remains that of the raw read.
            hid.GetScaledUsageValue(type, item.usagePage, item.usage, &item.scaledValue, preparsed, report, length);
        }
        item.isSet = true;
    }
    return true;
}
