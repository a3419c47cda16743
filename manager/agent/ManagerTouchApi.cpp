/*
 * Binds the touch library's entries one by one and passes on whether all were found.
 */
#include "agent/ManagerTouchApi.h"

CManagerTouchApi::CManagerTouchApi() {
    if (!LoadBesideModule(L"PalmoraTouchApi.dll")) return;
    bool all = Bind(m_entries.Init, "PMR_Touch_Init");
    // Bind stands before && so that a missing entry does not skip the later ones.
    all = Bind(m_entries.Uninit, "PMR_Touch_Uninit") && all;
    all = Bind(m_entries.GetNumDevice, "PMR_Touch_GetNumDevice") && all;
    all = Bind(m_entries.GetDeviceInfo, "PMR_Touch_GetDeviceInfo") && all;
    all = Bind(m_entries.RequestPrepareUnload, "PMR_Touch_RequestPrepareUnload") && all;
    SetBound(all);
}
