// The display control library Palmora_Varu as its clients see it: the display
// record, the notify codes and the types of its fifteen exports (clients bind them
// by name at run time).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "classlib/Collections.h"

// One display, built by the library; the client reads it and hands it back to
// PMR_DeleteDeviceList. Unused bytes are zero.
struct PMR_VARU_DEVICE {
    WCHAR name[260];        // the nivo's name
    int32_t nivoId;
    WCHAR adapterText[36];  // the adapter identification, compared with Windows display device names
    uint32_t flags;         // kVaruFlags, plus kVaruFlagBrightness when the monitor has a brightness value
    WCHAR hidPath[260];     // the monitor's HID interface, empty when none was found
};
static_assert(sizeof(PMR_VARU_DEVICE) == 1120, "the display record is 1120 bytes in both builds");
static_assert(offsetof(PMR_VARU_DEVICE, nivoId) == 520, "display record layout");
static_assert(offsetof(PMR_VARU_DEVICE, adapterText) == 524, "display record layout");
static_assert(offsetof(PMR_VARU_DEVICE, flags) == 596, "display record layout");
static_assert(offsetof(PMR_VARU_DEVICE, hidPath) == 600, "display record layout");

constexpr uint32_t kVaruFlags = 0x80000007;
constexpr uint32_t kVaruFlagBrightness = 0x08;

// wParam of the notify message given to PMR_Init.
enum VaruNotifyCode : WPARAM {
    _Noti_Need_Refresh_List = 100,  // a display connected or disconnected; lParam 0
    _Noti_PropChanged = 101,        // a display's property changed; lParam = nivo id
};

// The exports, all with the C calling convention. Brightness answers are one byte: 1 true, 0 false.
typedef HANDLE(__cdecl* PFN_PMR_Init)(HWND window, UINT message, const DWORD* productIds, int count);
typedef void(__cdecl* PFN_PMR_Uninit)();
typedef int(__cdecl* PFN_PMR_GetDeviceList)(CPtrList* list);
typedef void(__cdecl* PFN_PMR_DeleteDeviceList)(CPtrList* list);
typedef int(__cdecl* PFN_PMR_GetRotation)(int nivoId);
typedef int(__cdecl* PFN_PMR_SetRotation)(int nivoId, int rotation);
typedef int(__cdecl* PFN_PMR_GetTurnOn)(int nivoId);
typedef int(__cdecl* PFN_PMR_SetTurnOn)(int nivoId, BOOL on);
typedef int(__cdecl* PFN_PMR_GetMode)(int nivoId);
typedef int(__cdecl* PFN_PMR_SetMode)(int nivoId, int mode);
typedef int(__cdecl* PFN_PMR_SetAsPrimary)(int nivoId);
typedef BOOLEAN(__cdecl* PFN_PMR_GetBrightnessRange)(int nivoId, int* min, int* max, int* step);
typedef BOOLEAN(__cdecl* PFN_PMR_GetBrightness)(int nivoId, int* value);
typedef BOOLEAN(__cdecl* PFN_PMR_SetBrightness)(int nivoId, int value);
typedef int(__cdecl* PFN_PMR_AdjustBrightness)(int nivoId, int delta);
