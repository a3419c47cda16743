// One opened handle on one HID interface with its attributes, capabilities and
// report layouts, and the operations that open, describe, pack and unpack it.
#pragma once

#include <windows.h>

#include <vector>

#include "HidApi.h"
#include "classlib/String.h"

// One usage (or one button capability) of a report.
struct HidDataItem {
    bool isButton = false;
    USAGE usagePage = 0;
    NTSTATUS status = HIDP_STATUS_SUCCESS;  // the last parser status for this item
    ULONG reportId = 0;
    bool isSet = false;  // packed or unpacked in the current pass
    // Button items.
    USAGE usageMin = 0, usageMax = 0;
    std::vector<USAGE> usageList;  // its size is the maximum usage-list length
    // Value items; an array item has a non-empty array buffer.
    USAGE usage = 0;
    ULONG value = 0;
    LONG scaledValue = 0;
    std::vector<BYTE> array;

    bool IsArray() const { return !array.empty(); }
};

// The layout of one report type: its buffer and its items.
struct HidReportLayout {
    std::vector<BYTE> buffer;  // the capability's report byte length
    std::vector<HidDataItem> items;
    std::vector<HIDP_BUTTON_CAPS> buttonCaps;
    std::vector<HIDP_VALUE_CAPS> valueCaps;
};

struct HidDeviceRecord {
    CString path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool forRead = false, forWrite = false, overlapped = false, exclusive = false;
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    HIDP_CAPS caps = {};
    HIDD_ATTRIBUTES attributes = {};
    bool layoutsBuilt = false;
    HidReportLayout input, output, feature;

    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
};

// Opens path into the record (read and write: the access asked; neither gives a
// query-only handle) and reads its preparsed data, attributes and capabilities.
// Overlapped reopens the handle for overlapped reads. False, with the record closed,
// on any failure.
bool OpenHidRecord(const CHidApi& hid, const WCHAR* path, bool read, bool write, bool overlapped, bool exclusive,
                   HidDeviceRecord& record);
// Frees everything the record holds; closing a closed record does nothing.
void CloseHidRecord(const CHidApi& hid, HidDeviceRecord& record);
// Builds the input, output and feature layouts. False when a capability read fails.
bool BuildHidDataItems(const CHidApi& hid, HidDeviceRecord& record);
// Packs the items from `first` that share its report id into buffer; false at the
// first item the parser refuses (its status stays in the item).
bool PackHidItems(const CHidApi& hid, std::vector<BYTE>& buffer, HIDP_REPORT_TYPE type, std::vector<HidDataItem>& items,
                  size_t first, PHIDP_PREPARSED_DATA preparsed);
// Reads every item of the report id in buffer[0] out of the report; false when a
// single value cannot be read.
bool UnpackHidItems(const CHidApi& hid, const std::vector<BYTE>& buffer, HIDP_REPORT_TYPE type,
                    std::vector<HidDataItem>& items, PHIDP_PREPARSED_DATA preparsed);
