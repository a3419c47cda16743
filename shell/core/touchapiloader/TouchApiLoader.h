// CTouchApiLoader: the touch interface library PalmoraTouchApi bound at run time.
//
// Programs that use the touch library (the main program, the manager, the firmware
// updater) never link it: it is loaded by name from the program's folder and each
// export is looked up on its own, so a missing library or a missing export only
// leaves that entry null. Every caller tests an entry before calling it.
#pragma once

#include <windows.h>

#include "dll/Cdll.h"
#include "touchapi/PalmoraTouchApi.h"

class CTouchApiLoader : public Cdll {
public:
    // Loads "PalmoraTouchApi.dll" from the program's folder and binds every entry.
    CTouchApiLoader();
    // Frees the library (Cdll).
    ~CTouchApiLoader() override = default;

    // PMR_Touch__SelectDevice (id), or 1 when that entry is missing.
    int SelectDevice(WORD deviceId) const;

    // The entries, in this order; each null when it could not be bound.
    decltype(&::PMR_Touch_Init) m_pfnInit = nullptr;
    decltype(&::PMR_Touch_Uninit) m_pfnUninit = nullptr;
    decltype(&::PMR_Touch_GetNumDevice) m_pfnGetNumDevice = nullptr;
    decltype(&::PMR_Touch_GetDeviceInfo) m_pfnGetDeviceInfo = nullptr;
    decltype(&::PMR_Touch_StartHandle) m_pfnStartHandle = nullptr;
    decltype(&::PMR_Touch_StopHandle) m_pfnStopHandle = nullptr;
    decltype(&::PMR_Touch_RequestPrepareUnload) m_pfnRequestPrepareUnload = nullptr;
    decltype(&::PMR__RequestScreenFlipState) m_pfnRequestScreenFlipState = nullptr;
    decltype(&::PMR__RequestScreenFlip) m_pfnRequestScreenFlip = nullptr;
    decltype(&::PMR__RequestBrandelPosition) m_pfnRequestBrandelPosition = nullptr;
    decltype(&::PMR__RequestBatteryChargeStatus) m_pfnRequestBatteryChargeStatus = nullptr;
    decltype(&::PMR__RequestBatteryChargeLevel) m_pfnRequestBatteryChargeLevel = nullptr;
    decltype(&::PMR__RequestUsbConnectionType) m_pfnRequestUsbConnectionType = nullptr;
    decltype(&::PMR__RequestEarphoneStatus) m_pfnRequestEarphoneStatus = nullptr;
    decltype(&::PMR__RequestBacklightStatus) m_pfnRequestBacklightStatus = nullptr;
    decltype(&::PMR__SetBacklightStatus) m_pfnSetBacklightStatus = nullptr;
    decltype(&::PMR__GetScreenRotate) m_pfnGetScreenRotate = nullptr;
    decltype(&::PMR__SetScreenRotate) m_pfnSetScreenRotate = nullptr;
    decltype(&::PMR__GetTurnOnState) m_pfnGetTurnOnState = nullptr;
    decltype(&::PMR__SetTurnOnState) m_pfnSetTurnOnState = nullptr;
    decltype(&::PMR__GetDisplayMode) m_pfnGetDisplayMode = nullptr;
    decltype(&::PMR__SetDisplayMode) m_pfnSetDisplayMode = nullptr;
    decltype(&::PMR__SetAsPrimary) m_pfnSetAsPrimary = nullptr;
    decltype(&::PMR__GetBrRange) m_pfnGetBrRange = nullptr;
    decltype(&::PMR__GetBr) m_pfnGetBr = nullptr;
    decltype(&::PMR__SetBr) m_pfnSetBr = nullptr;
    decltype(&::PMR_Touch__GetCurTouchInfo) m_pfnGetCurTouchInfo = nullptr;
    decltype(&::PMR_Touch__GetCurrentMotionsTrack) m_pfnGetCurrentMotionsTrack = nullptr;
    decltype(&::PMR_Touch__ReleaseCurrentMotionsTrack) m_pfnReleaseCurrentMotionsTrack = nullptr;
    decltype(&::PMR_Touch__SelectDevice) m_pfnSelectDevice = nullptr;

    // The library's file name.
    static constexpr const wchar_t* kFileName = L"PalmoraTouchApi.dll";

protected:
    // For tests: binds the entries of a library at a full path instead.
    explicit CTouchApiLoader(LPCWSTR fileNameBesideModule);

private:
    void BindEntries();
};
