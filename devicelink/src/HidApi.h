// The HID functions of the system's hid.dll, bound by name. A missing library or
// entry point never fails a call: it gives the result a failed call would.
#pragma once

#include <windows.h>

extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include "dll/Cdll.h"

// Any status other than HIDP_STATUS_SUCCESS is a failure to every caller.
const NTSTATUS kHidStatusMissing = static_cast<NTSTATUS>(0xC0000000L);

class CHidApi : private Cdll {
public:
    CHidApi() { Load(); }
    ~CHidApi() { Unload(); }
    CHidApi(const CHidApi&) = delete;
    CHidApi& operator=(const CHidApi&) = delete;

    // Loads "hid.dll" and binds every entry point; a loaded module is freed first. A
    // module without HidP_MaxUsageListLength counts as no hid.dll at all: usage lists
    // could not be sized.
    bool Load();
    void Unload();
    bool IsLoaded() const { return m_hModule != nullptr; }

    // With hid.dll missing the identifier stays all zero, so no HID interface is listed.
    void GetHidGuid(GUID* guid) const;
    BOOL GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* data) const;
    BOOL FreePreparsedData(PHIDP_PREPARSED_DATA data) const;
    BOOL GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes) const;
    NTSTATUS GetCaps(PHIDP_PREPARSED_DATA data, PHIDP_CAPS caps) const;
    NTSTATUS GetSpecificButtonCaps(HIDP_REPORT_TYPE type, PHIDP_BUTTON_CAPS caps, PUSHORT length,
                                   PHIDP_PREPARSED_DATA data) const;
    NTSTATUS GetSpecificValueCaps(HIDP_REPORT_TYPE type, PHIDP_VALUE_CAPS caps, PUSHORT length,
                                  PHIDP_PREPARSED_DATA data) const;
    ULONG MaxUsageListLength(HIDP_REPORT_TYPE type, USAGE usagePage, PHIDP_PREPARSED_DATA data) const;
    NTSTATUS GetUsages(HIDP_REPORT_TYPE type, USAGE usagePage, PUSAGE list, PULONG length,
                       PHIDP_PREPARSED_DATA data, PCHAR report, ULONG reportLength) const;
    NTSTATUS SetUsages(HIDP_REPORT_TYPE type, USAGE usagePage, PUSAGE list, PULONG length,
                       PHIDP_PREPARSED_DATA data, PCHAR report, ULONG reportLength) const;
    NTSTATUS GetUsageValue(HIDP_REPORT_TYPE type, USAGE usagePage, USAGE usage, PULONG value,
                           PHIDP_PREPARSED_DATA data, PCHAR report, ULONG reportLength) const;
    NTSTATUS GetScaledUsageValue(HIDP_REPORT_TYPE type, USAGE usagePage, USAGE usage, PLONG value,
                                 PHIDP_PREPARSED_DATA data, PCHAR report, ULONG reportLength) const;
    NTSTATUS SetUsageValue(HIDP_REPORT_TYPE type, USAGE usagePage, USAGE usage, ULONG value,
                           PHIDP_PREPARSED_DATA data, PCHAR report, ULONG reportLength) const;
    NTSTATUS GetUsageValueArray(HIDP_REPORT_TYPE type, USAGE usagePage, USAGE usage, PCHAR array,
                                USHORT arrayLength, PHIDP_PREPARSED_DATA data, PCHAR report,
                                ULONG reportLength) const;
    NTSTATUS SetUsageValueArray(HIDP_REPORT_TYPE type, USAGE usagePage, USAGE usage, PCHAR array,
                                USHORT arrayLength, PHIDP_PREPARSED_DATA data, PCHAR report,
                                ULONG reportLength) const;

private:
    void ClearEntries();

    decltype(&HidD_GetHidGuid) m_getHidGuid = nullptr;
    decltype(&HidD_GetPreparsedData) m_getPreparsedData = nullptr;
    decltype(&HidD_FreePreparsedData) m_freePreparsedData = nullptr;
    decltype(&HidD_GetAttributes) m_getAttributes = nullptr;
    decltype(&HidP_GetCaps) m_getCaps = nullptr;
    decltype(&HidP_GetSpecificButtonCaps) m_getSpecificButtonCaps = nullptr;
    decltype(&HidP_GetSpecificValueCaps) m_getSpecificValueCaps = nullptr;
    decltype(&HidP_MaxUsageListLength) m_maxUsageListLength = nullptr;
    decltype(&HidP_GetUsages) m_getUsages = nullptr;
    decltype(&HidP_SetUsages) m_setUsages = nullptr;
    decltype(&HidP_GetUsageValue) m_getUsageValue = nullptr;
    decltype(&HidP_GetScaledUsageValue) m_getScaledUsageValue = nullptr;
    decltype(&HidP_SetUsageValue) m_setUsageValue = nullptr;
    decltype(&HidP_GetUsageValueArray) m_getUsageValueArray = nullptr;
    decltype(&HidP_SetUsageValueArray) m_setUsageValueArray = nullptr;
};
