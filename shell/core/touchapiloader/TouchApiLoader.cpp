/*
 * Loads the touch library from the program's folder and looks up its thirty exports one by one
 * into the loader's public pointers. Both constructors take the same path: load, bind, then tell
 * the base class whether every lookup succeeded. A failed load or lookup shows only as null
 * pointers, and SelectDevice is the one call here that tests its pointer itself.
 */
#include "touchapiloader/TouchApiLoader.h"

CTouchApiLoader::CTouchApiLoader() : CTouchApiLoader(kFileName) {}

CTouchApiLoader::CTouchApiLoader(LPCWSTR fileNameBesideModule) {
    // Beside the program, never through the search path: a library of that name in
    // the current folder must not stand in for ours.
    LoadBesideModule(fileNameBesideModule);
    // Runs whether or not the load worked: without a module each lookup fails and the pointers
    // stay null.
    BindEntries();
}

void CTouchApiLoader::BindEntries() {
    // Every lookup runs even after one fails, so each entry that exists is usable.
    bool all = true;
    // The &= evaluates its right side even when all is already false; && would stop looking at the
    // first missing export.
    all &= Bind(m_pfnInit, "PMR_Touch_Init");
    all &= Bind(m_pfnUninit, "PMR_Touch_Uninit");
    all &= Bind(m_pfnGetNumDevice, "PMR_Touch_GetNumDevice");
    all &= Bind(m_pfnGetDeviceInfo, "PMR_Touch_GetDeviceInfo");
    all &= Bind(m_pfnStartHandle, "PMR_Touch_StartHandle");
    all &= Bind(m_pfnStopHandle, "PMR_Touch_StopHandle");
    all &= Bind(m_pfnRequestPrepareUnload, "PMR_Touch_RequestPrepareUnload");
    all &= Bind(m_pfnRequestScreenFlipState, "PMR__RequestScreenFlipState");
    all &= Bind(m_pfnRequestScreenFlip, "PMR__RequestScreenFlip");
    all &= Bind(m_pfnGetScreenRotate, "PMR__GetScreenRotate");
    all &= Bind(m_pfnSetScreenRotate, "PMR__SetScreenRotate");
    all &= Bind(m_pfnGetTurnOnState, "PMR__GetTurnOnState");
    all &= Bind(m_pfnSetTurnOnState, "PMR__SetTurnOnState");
    all &= Bind(m_pfnGetDisplayMode, "PMR__GetDisplayMode");
    all &= Bind(m_pfnSetDisplayMode, "PMR__SetDisplayMode");
    all &= Bind(m_pfnSetAsPrimary, "PMR__SetAsPrimary");
    all &= Bind(m_pfnGetBrRange, "PMR__GetBrRange");
    all &= Bind(m_pfnGetBr, "PMR__GetBr");
    all &= Bind(m_pfnSetBr, "PMR__SetBr");
    all &= Bind(m_pfnRequestBrandelPosition, "PMR__RequestBrandelPosition");
    all &= Bind(m_pfnRequestBatteryChargeStatus, "PMR__RequestBatteryChargeStatus");
    all &= Bind(m_pfnRequestBatteryChargeLevel, "PMR__RequestBatteryChargeLevel");
    all &= Bind(m_pfnRequestUsbConnectionType, "PMR__RequestUsbConnectionType");
    all &= Bind(m_pfnRequestEarphoneStatus, "PMR__RequestEarphoneStatus");
    // The export names differ in their underscores: the PMR_Touch_ names above have one after
    // Touch, those from here on have two.
    all &= Bind(m_pfnGetCurTouchInfo, "PMR_Touch__GetCurTouchInfo");
    all &= Bind(m_pfnGetCurrentMotionsTrack, "PMR_Touch__GetCurrentMotionsTrack");
    all &= Bind(m_pfnReleaseCurrentMotionsTrack, "PMR_Touch__ReleaseCurrentMotionsTrack");
    all &= Bind(m_pfnSelectDevice, "PMR_Touch__SelectDevice");
    all &= Bind(m_pfnRequestBacklightStatus, "PMR__RequestBacklightStatus");
    all &= Bind(m_pfnSetBacklightStatus, "PMR__SetBacklightStatus");
    // One missing export is enough to make IsLoaded answer false, although the module stays loaded
    // and the entries that were found can still be called.
    SetBound(all);
}

int CTouchApiLoader::SelectDevice(WORD deviceId) const {
    return m_pfnSelectDevice ? m_pfnSelectDevice(deviceId) : 1;
}
