/*
 * Turns the HID library's exported functions into typed pointers at run time and forwards each
 * wrapper to its pointer. Loading fills the pointers, unloading nulls them, and each wrapper tests
 * its own pointer on every call, so calls made before or after a load need no extra check. Nothing
 * here takes a lock: loading or unloading must not overlap a call on the same object from another
 * thread.
 */
#include "HidApi.h"

bool CHidApi::Load() {
    // A failed load therefore leaves the object empty, not on its earlier module. The constructor
    // drops the result, so IsLoaded is how an owner learns of it.
    Unload();
    // From the system folder by its full path: by bare name the program's own folder
    // (and the current one) would be searched first.
    if (!LoadFromSystemFolder(L"hid.dll")) return false;
    // The pointer types come from the header through decltype, so the compiler cannot notice a
    // name string paired with the wrong member. The results go unchecked here: a missing entry
    // shows only in its own wrapper.
    Bind(m_getHidGuid, "HidD_GetHidGuid");
    Bind(m_getPreparsedData, "HidD_GetPreparsedData");
    Bind(m_freePreparsedData, "HidD_FreePreparsedData");
    Bind(m_getAttributes, "HidD_GetAttributes");
    Bind(m_getCaps, "HidP_GetCaps");
    Bind(m_getSpecificButtonCaps, "HidP_GetSpecificButtonCaps");
    Bind(m_getSpecificValueCaps, "HidP_GetSpecificValueCaps");
    Bind(m_maxUsageListLength, "HidP_MaxUsageListLength");
    Bind(m_getUsages, "HidP_GetUsages");
    Bind(m_setUsages, "HidP_SetUsages");
    Bind(m_getUsageValue, "HidP_GetUsageValue");
    Bind(m_getScaledUsageValue, "HidP_GetScaledUsageValue");
    Bind(m_setUsageValue, "HidP_SetUsageValue");
    Bind(m_getUsageValueArray, "HidP_GetUsageValueArray");
    Bind(m_setUsageValueArray, "HidP_SetUsageValueArray");
    // The other pointers may be bound by now, so the whole module is dropped with them.
    if (!m_maxUsageListLength) {
        Unload();
        return false;
    }
    return true;
}

// Can be repeated, since a null module is skipped. Preparsed data must be freed before this:
// afterwards FreePreparsedData only returns FALSE and frees nothing.
void CHidApi::Unload() {
    if (m_hModule) FreeLibrary(m_hModule);
    m_hModule = nullptr;
    ClearEntries();
}

// A pointer added to the class needs its line here too, or it would outlast the module and pass
// its wrapper's null test.
void CHidApi::ClearEntries() {
    m_getHidGuid = nullptr;
    m_getPreparsedData = nullptr;
    m_freePreparsedData = nullptr;
    m_getAttributes = nullptr;
    m_getCaps = nullptr;
    m_getSpecificButtonCaps = nullptr;
    m_getSpecificValueCaps = nullptr;
    m_maxUsageListLength = nullptr;
    m_getUsages = nullptr;
    m_setUsages = nullptr;
    m_getUsageValue = nullptr;
    m_getScaledUsageValue = nullptr;
    m_setUsageValue = nullptr;
    m_getUsageValueArray = nullptr;
    m_setUsageValueArray = nullptr;
}

// Without the entry the GUID is not written, so the caller must zero it first, as Enumerate does.
void CHidApi::GetHidGuid(GUID* guid) const {
    if (m_getHidGuid) m_getHidGuid(guid);
}

BOOL CHidApi::GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* data) const {
    return m_getPreparsedData ? m_getPreparsedData(device, data) : FALSE;
}

BOOL CHidApi::FreePreparsedData(PHIDP_PREPARSED_DATA data) const {
    return m_freePreparsedData ? m_freePreparsedData(data) : FALSE;
}

BOOL CHidApi::GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes) const {
    return m_getAttributes ? m_getAttributes(device, attributes) : FALSE;
}

NTSTATUS CHidApi::GetCaps(PHIDP_PREPARSED_DATA data, PHIDP_CAPS caps) const {
    // HIDP_STATUS_SUCCESS is not zero, so callers must compare with it by name.
    return m_getCaps ? m_getCaps(data, caps) : kHidStatusMissing;
}

// Capabilities are always asked for every usage page, link collection and usage.
NTSTATUS CHidApi::GetSpecificButtonCaps(HIDP_REPORT_TYPE type, PHIDP_BUTTON_CAPS caps, PUSHORT length,
                                        PHIDP_PREPARSED_DATA data) const {
    // The length is a count of structures, capacity in and number filled out. Without the entry it
    // stays at the capacity, so the status must be tested first.
    return m_getSpecificButtonCaps ? m_getSpecificButtonCaps(type, 0, 0, 0, caps, length, data) : kHidStatusMissing;
}

NTSTATUS CHidApi::GetSpecificValueCaps(HIDP_REPORT_TYPE type, PHIDP_VALUE_CAPS caps, PUSHORT length,
                                       PHIDP_PREPARSED_DATA data) const {
    return m_getSpecificValueCaps ? m_getSpecificValueCaps(type, 0, 0, 0, caps, length, data) : kHidStatusMissing;
}

ULONG CHidApi::MaxUsageListLength(HIDP_REPORT_TYPE type, USAGE usagePage, PHIDP_PREPARSED_DATA data) const {
    // Zero means that no list can be sized, not that no button is pressed.
    return m_maxUsageListLength ? m_maxUsageListLength(type, usagePage, data) : 0;
}

NTSTATUS CHidApi::GetUsages(HIDP_REPORT_TYPE type, USAGE usagePage, PUSAGE list, PULONG length,
                            PHIDP_PREPARSED_DATA data, PCHAR report, ULONG reportLength) const {
    // The zero after the usage page is the link collection: none is singled out.
    return m_getUsages ? m_getUsages(type, usagePage, 0, list, length, data, report, reportLength) : kHidStatusMissing;
}

NTSTATUS CHidApi::SetUsages(HIDP_REPORT_TYPE type, USAGE usagePage, PUSAGE list, PULONG length,
                            PHIDP_PREPARSED_DATA data, PCHAR report, ULONG reportLength) const {
    // Changes only the caller's report buffer; sending it is a separate step.
    return m_setUsages ? m_setUsages(type, usagePage, 0, list, length, data, report, reportLength) : kHidStatusMissing;
}

NTSTATUS CHidApi::GetUsageValue(HIDP_REPORT_TYPE type, USAGE usagePage, USAGE usage, PULONG value,
                                PHIDP_PREPARSED_DATA data, PCHAR report, ULONG reportLength) const {
    return m_getUsageValue ? m_getUsageValue(type, usagePage, 0, usage, value, data, report, reportLength)
                           : kHidStatusMissing;
}

NTSTATUS CHidApi::GetScaledUsageValue(HIDP_REPORT_TYPE type, USAGE usagePage, USAGE usage, PLONG value,
                                      PHIDP_PREPARSED_DATA data, PCHAR report, ULONG reportLength) const {
    // The result is signed, unlike the raw value of GetUsageValue.
    return m_getScaledUsageValue ? m_getScaledUsageValue(type, usagePage, 0, usage, value, data, report, reportLength)
                                 : kHidStatusMissing;
}

NTSTATUS CHidApi::SetUsageValue(HIDP_REPORT_TYPE type, USAGE usagePage, USAGE usage, ULONG value,
                                PHIDP_PREPARSED_DATA data, PCHAR report, ULONG reportLength) const {
    return m_setUsageValue ? m_setUsageValue(type, usagePage, 0, usage, value, data, report, reportLength)
                           : kHidStatusMissing;
}

NTSTATUS CHidApi::GetUsageValueArray(HIDP_REPORT_TYPE type, USAGE usagePage, USAGE usage, PCHAR array,
                                     USHORT arrayLength, PHIDP_PREPARSED_DATA data, PCHAR report,
                                     ULONG reportLength) const {
    // The array length is in bytes and the values are packed without padding: three 12-bit values
    // take 36 bits, so 5 bytes.
    return m_getUsageValueArray
               ? m_getUsageValueArray(type, usagePage, 0, usage, array, arrayLength, data, report, reportLength)
               : kHidStatusMissing;
}

NTSTATUS CHidApi::SetUsageValueArray(HIDP_REPORT_TYPE type, USAGE usagePage, USAGE usage, PCHAR array,
                                     USHORT arrayLength, PHIDP_PREPARSED_DATA data, PCHAR report,
                                     ULONG reportLength) const {
    return m_setUsageValueArray
               ? m_setUsageValueArray(type, usagePage, 0, usage, array, arrayLength, data, report, reportLength)
               : kHidStatusMissing;
}
