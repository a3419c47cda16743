// The HID functions of the system's hid.dll, bound at run time from the system
// folder: an import by name would let a hid.dll in the program's folder take its place.
#pragma once

#include <windows.h>

extern "C" {
#include <hidsdi.h>  // before hidpi.h: it defines USAGE
#include <hidpi.h>
}

#include "dll/Cdll.h"

namespace dl::addon {

class CSystemHid final : public Cdll {
public:
    // Loads hid.dll from the system folder; IsLoaded() tells whether every entry below
    // but the two report requests was found (those two may be missing; callers test them).
    CSystemHid();

    decltype(&HidD_GetHidGuid) GetHidGuid = nullptr;
    decltype(&HidD_GetPreparsedData) GetPreparsedData = nullptr;
    decltype(&HidD_FreePreparsedData) FreePreparsedData = nullptr;
    decltype(&HidD_GetFeature) GetFeature = nullptr;
    decltype(&HidD_SetFeature) SetFeature = nullptr;
    decltype(&HidD_GetInputReport) GetInputReport = nullptr;
    decltype(&HidD_SetOutputReport) SetOutputReport = nullptr;
    decltype(&HidP_GetCaps) GetCaps = nullptr;
    decltype(&HidP_GetButtonCaps) GetButtonCaps = nullptr;
    decltype(&HidP_GetValueCaps) GetValueCaps = nullptr;
    decltype(&HidP_GetUsages) GetUsages = nullptr;
    decltype(&HidP_GetUsageValue) GetUsageValue = nullptr;
    decltype(&HidP_InitializeReportForID) InitializeReportForID = nullptr;
    decltype(&HidP_SetUsageValue) SetUsageValue = nullptr;
};

}  // namespace dl::addon
