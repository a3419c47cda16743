// CPMRVaruApiDyn: the display control library bound at run time from the touch
// library's folder. On Windows 7, 8 and 8.1 (NT 6.1 to 6.3) that is the outside
// variant Palmora_Varu_w7.dll (the same fifteen exports with the same meanings); on
// XP, Vista and NT 10.0 our own Palmora_Varu.dll.
#pragma once

#include <windows.h>

#include "VaruApi.h"
#include "displayctl/PalmoraVaru.h"
#include "dll/Cdll.h"

// The library's file name for a Windows version.
LPCWSTR VaruLibraryFor(const OSVERSIONINFOW& version);
// The file name for the Windows this runs on.
LPCWSTR VaruLibraryForThisWindows();

class CPMRVaruApiDyn final : public Cdll, public IVaruApi {
public:
    static constexpr const wchar_t* kPlainLibrary = L"Palmora_Varu.dll";
    static constexpr const wchar_t* kWindows7Library = L"Palmora_Varu_w7.dll";

    // Binds the library of this Windows.
    CPMRVaruApiDyn() : CPMRVaruApiDyn(VaruLibraryForThisWindows()) {}
    explicit CPMRVaruApiDyn(LPCWSTR fileName);

    bool IsAvailable() const override { return m_hModule != nullptr; }
    bool CanInit() const override { return m_pfnInit != nullptr; }

    void Init(HWND window, UINT message, const DWORD* productIds, int count) override;
    void Uninit() override;
    void GetDeviceList(CPtrList& list) override;
    void DeleteDeviceList(CPtrList& list) override;
    int GetRotation(int displayId) override;
    void SetRotation(int displayId, int rotation) override;
    int GetTurnOn(int displayId) override;
    void SetTurnOn(int displayId, BOOL on) override;
    int GetMode(int displayId) override;
    void SetMode(int displayId, int mode) override;
    void SetAsPrimary(int displayId) override;
    bool GetBrightnessRange(int displayId, int* minimum, int* maximum, int* step) override;
    bool GetBrightness(int displayId, int* value) override;
    bool SetBrightness(int displayId, int value) override;

private:
    PFN_PMR_Init m_pfnInit = nullptr;
    PFN_PMR_Uninit m_pfnUninit = nullptr;
    PFN_PMR_GetDeviceList m_pfnGetDeviceList = nullptr;
    PFN_PMR_DeleteDeviceList m_pfnDeleteDeviceList = nullptr;
    PFN_PMR_GetRotation m_pfnGetRotation = nullptr;
    PFN_PMR_SetRotation m_pfnSetRotation = nullptr;
    PFN_PMR_GetTurnOn m_pfnGetTurnOn = nullptr;
    PFN_PMR_SetTurnOn m_pfnSetTurnOn = nullptr;
    PFN_PMR_GetMode m_pfnGetMode = nullptr;
    PFN_PMR_SetMode m_pfnSetMode = nullptr;
    PFN_PMR_SetAsPrimary m_pfnSetAsPrimary = nullptr;
    PFN_PMR_GetBrightnessRange m_pfnGetBrightnessRange = nullptr;
    PFN_PMR_GetBrightness m_pfnGetBrightness = nullptr;
    PFN_PMR_SetBrightness m_pfnSetBrightness = nullptr;
    PFN_PMR_AdjustBrightness m_pfnAdjustBrightness = nullptr;  // bound; the touch library never adjusts
};
