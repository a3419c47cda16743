/*
 * Picks one of two display control libraries by the Windows version, loads it at run time and
 * forwards calls to the functions bound from it. The constructor looks up every export by name,
 * and each wrapper tests its own pointer before calling. A missing function therefore turns into a
 * call that does nothing, or into an answer of 0 or false, rather than a crash.
 */
#include "PMRVaruApiDyn.h"

// Both version numbers count: 6.1 gives the variant, while 5.1 has a nonzero minor number but
// fails the test for a major above 5 and gets the plain library.
LPCWSTR VaruLibraryFor(const OSVERSIONINFOW& version) {
    // The variant serves the NT 6.x releases from Windows 7 (6.1) on; a x.0 release
    // (Vista, and Windows 10 and 11 where they report 10.0) gets our own library,
    // which serves every version. (Windows 10 tells a program without a manifest
    // that names it 6.2, so such a program gets the variant there.)
    const bool variant = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 5 &&
                         version.dwMinorVersion != 0;
    return variant ? CPMRVaruApiDyn::kWindows7Library : CPMRVaruApiDyn::kPlainLibrary;
}

LPCWSTR VaruLibraryForThisWindows() {
    // The structure's first member is its own size, which GetVersionExW requires to be set before
    // the call.
    OSVERSIONINFOW version = {sizeof(version)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // With the version unknown, the choice falls on the library that serves every version.
    if (!::GetVersionExW(&version)) return CPMRVaruApiDyn::kPlainLibrary;
#pragma GCC diagnostic pop
    return VaruLibraryFor(version);
}

CPMRVaruApiDyn::CPMRVaruApiDyn(LPCWSTR fileName) {
    if (!LoadBesideModule(fileName)) return;
    bool all = Bind(m_pfnInit, "PMR_Init");
    // Bind stands left of && so that it runs even when an earlier name was missing. With "all &&
    // Bind(...)", one absent export would leave all later pointers unbound.
    all = Bind(m_pfnUninit, "PMR_Uninit") && all;
    all = Bind(m_pfnGetDeviceList, "PMR_GetDeviceList") && all;
    all = Bind(m_pfnDeleteDeviceList, "PMR_DeleteDeviceList") && all;
    all = Bind(m_pfnGetRotation, "PMR_GetRotation") && all;
    all = Bind(m_pfnSetRotation, "PMR_SetRotation") && all;
    all = Bind(m_pfnGetTurnOn, "PMR_GetTurnOn") && all;
    all = Bind(m_pfnSetTurnOn, "PMR_SetTurnOn") && all;
    all = Bind(m_pfnGetMode, "PMR_GetMode") && all;
    all = Bind(m_pfnSetMode, "PMR_SetMode") && all;
    all = Bind(m_pfnSetAsPrimary, "PMR_SetAsPrimary") && all;
    all = Bind(m_pfnGetBrightnessRange, "PMR_GetBrightnessRange") && all;
    all = Bind(m_pfnGetBrightness, "PMR_GetBrightness") && all;
    all = Bind(m_pfnSetBrightness, "PMR_SetBrightness") && all;
    all = Bind(m_pfnAdjustBrightness, "PMR_AdjustBrightness") && all;
    // True only when all fifteen names were found; the functions that were found can be called
    // through their wrappers either way.
    SetBound(all);
}

void CPMRVaruApiDyn::Init(HWND window, UINT message, const DWORD* productIds, int count) {
    if (m_pfnInit) m_pfnInit(window, message, productIds, count);
}

void CPMRVaruApiDyn::Uninit() {
    if (m_pfnUninit) m_pfnUninit();
}

void CPMRVaruApiDyn::GetDeviceList(CPtrList& list) {
    if (m_pfnGetDeviceList) m_pfnGetDeviceList(&list);
}

void CPMRVaruApiDyn::DeleteDeviceList(CPtrList& list) {
    if (m_pfnDeleteDeviceList) m_pfnDeleteDeviceList(&list);
}

// A 0 can be the library's own answer or mean that the function is missing; the caller cannot tell
// which. GetTurnOn and GetMode behave the same way.
int CPMRVaruApiDyn::GetRotation(int displayId) { return m_pfnGetRotation ? m_pfnGetRotation(displayId) : 0; }

void CPMRVaruApiDyn::SetRotation(int displayId, int rotation) {
    if (m_pfnSetRotation) m_pfnSetRotation(displayId, rotation);
}

int CPMRVaruApiDyn::GetTurnOn(int displayId) { return m_pfnGetTurnOn ? m_pfnGetTurnOn(displayId) : 0; }

void CPMRVaruApiDyn::SetTurnOn(int displayId, BOOL on) {
    if (m_pfnSetTurnOn) m_pfnSetTurnOn(displayId, on);
}

int CPMRVaruApiDyn::GetMode(int displayId) { return m_pfnGetMode ? m_pfnGetMode(displayId) : 0; }

void CPMRVaruApiDyn::SetMode(int displayId, int mode) {
    if (m_pfnSetMode) m_pfnSetMode(displayId, mode);
}

void CPMRVaruApiDyn::SetAsPrimary(int displayId) {
    if (m_pfnSetAsPrimary) m_pfnSetAsPrimary(displayId);
}

// The library answers its brightness questions with one byte; only 1 means true.
bool CPMRVaruApiDyn::GetBrightnessRange(int displayId, int* minimum, int* maximum, int* step) {
    return m_pfnGetBrightnessRange && m_pfnGetBrightnessRange(displayId, minimum, maximum, step) == 1;
}

// False covers both a missing function and any answer other than 1. Without the function, *value
// is left untouched, so callers should read it only after true.
bool CPMRVaruApiDyn::GetBrightness(int displayId, int* value) {
    return m_pfnGetBrightness && m_pfnGetBrightness(displayId, value) == 1;
}

bool CPMRVaruApiDyn::SetBrightness(int displayId, int value) {
    return m_pfnSetBrightness && m_pfnSetBrightness(displayId, value) == 1;
}
