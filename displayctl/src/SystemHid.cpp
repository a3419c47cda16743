/*
 * Fills the table of hid.dll entry points once, on construction, and hands SetBound the combined
 * result of the required ones.
 */
#include "SystemHid.h"

namespace dl::addon {

CSystemHid::CSystemHid() {
    if (!LoadFromSystemFolder(L"hid.dll")) return;
    Bind(GetInputReport, "HidD_GetInputReport");
    Bind(SetOutputReport, "HidD_SetOutputReport");
    bool all = Bind(GetHidGuid, "HidD_GetHidGuid");
    // Bind stands left of && so that it runs even after an earlier miss; the other order would
    // leave the remaining pointers unbound.
    all = Bind(GetPreparsedData, "HidD_GetPreparsedData") && all;
    all = Bind(FreePreparsedData, "HidD_FreePreparsedData") && all;
    all = Bind(GetFeature, "HidD_GetFeature") && all;
    all = Bind(SetFeature, "HidD_SetFeature") && all;
    all = Bind(GetCaps, "HidP_GetCaps") && all;
    all = Bind(GetButtonCaps, "HidP_GetButtonCaps") && all;
    all = Bind(GetValueCaps, "HidP_GetValueCaps") && all;
    all = Bind(GetUsages, "HidP_GetUsages") && all;
    all = Bind(GetUsageValue, "HidP_GetUsageValue") && all;
    all = Bind(InitializeReportForID, "HidP_InitializeReportForID") && all;
    all = Bind(SetUsageValue, "HidP_SetUsageValue") && all;
    SetBound(all);
}

}  // namespace dl::addon
