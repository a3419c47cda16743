// PalmoraTouchApi: the touch and hardware interface library. Its whole boundary is
// the 30 C functions below and one client window message (codes and event layouts
// in PmrTouchTypes.h).
//
// Calling order: PMR_Touch_Init (the device list is ready when it returns);
// PMR_Touch_GetNumDevice and PMR_Touch_GetDeviceInfo; PMR_Touch_StartHandle and
// optionally PMR_Touch__SelectDevice. On PMRNOTI_DEVICELIST_CHANGED read the list
// again and start handling again. To quit: PMR_Touch_RequestPrepareUnload (on 1 wait
// for PMRNOTI_SAFE_TO_UNLOAD_API), then PMR_Touch_Uninit.
//
// Everything runs on the thread that called PMR_Touch_Init; it must pump messages.
// Device arguments are the 16-bit device ids of PMR_TOUCH_DEVICE_INFO.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "classlib/Collections.h"
#include "touchapi/PmrTouchTypes.h"

#ifdef PALMORA_TOUCH_API_BUILD
#define PMR_TOUCH_API extern "C" __declspec(dllexport)
#else
#define PMR_TOUCH_API extern "C" __declspec(dllimport)
#endif

// Results of the exports.
enum : int {
    PMR_OK = 0,
    PMR_FAILED = 1,
    PMR_INIT_FAILED = 2,
    PMR_NOT_INITIALISED = 4,
    PMR_NULL_POINTER = 5,
    PMR_ALREADY_HANDLING = 6,
};

// One touch device (664 bytes, little-endian); the layout is fixed.
struct PMR_TOUCH_DEVICE_INFO {
    uint16_t deviceId;
    uint16_t reserved1;         // not written
    int32_t deviceType;         // 101..113
    wchar_t adapterText[20];    // instance text of the paired display adapter
    wchar_t hidInstance[260];   // "hid#vid_...#..." of the touch controller, lower case
    wchar_t displayName[36];    // Windows display device name of the paired monitor
    RECT monitorRect;           // in virtual-screen coordinates; empty when unpaired
    uint16_t firmwareMajor;
    uint16_t firmwareMinor;
    uint16_t firmwareBuild;
    uint16_t reserved2;         // not written
};

static_assert(sizeof(wchar_t) == 2, "UTF-16 text fields");
static_assert(sizeof(PMR_TOUCH_DEVICE_INFO) == 664, "device info is 664 bytes");
static_assert(offsetof(PMR_TOUCH_DEVICE_INFO, deviceType) == 4, "type at 4");
static_assert(offsetof(PMR_TOUCH_DEVICE_INFO, adapterText) == 8, "adapter text at 8");
static_assert(offsetof(PMR_TOUCH_DEVICE_INFO, hidInstance) == 48, "HID instance at 48");
static_assert(offsetof(PMR_TOUCH_DEVICE_INFO, displayName) == 568, "display name at 568");
static_assert(offsetof(PMR_TOUCH_DEVICE_INFO, monitorRect) == 640, "rectangle at 640");
static_assert(offsetof(PMR_TOUCH_DEVICE_INFO, firmwareMajor) == 656, "firmware at 656");

// lParam of the posted client codes: device id in the high word, a value in the low
// word, as an unsigned 32-bit value.
inline LPARAM PmrMakeClientLParam(WORD deviceId, WORD value) {
    return static_cast<LPARAM>((static_cast<uint32_t>(deviceId) << 16) | value);
}
inline WORD PmrClientLParamId(LPARAM lParam) { return static_cast<WORD>(static_cast<uint32_t>(lParam) >> 16); }
inline WORD PmrClientLParamValue(LPARAM lParam) { return static_cast<WORD>(static_cast<uint32_t>(lParam) & 0xFFFF); }

// --- life cycle and devices ---
PMR_TOUCH_API int PMR_Touch_Init(HWND clientWindow, UINT clientMessage);
PMR_TOUCH_API int PMR_Touch_Uninit();
PMR_TOUCH_API int PMR_Touch_GetNumDevice(int* count);
PMR_TOUCH_API int PMR_Touch_GetDeviceInfo(int index, PMR_TOUCH_DEVICE_INFO* info);
PMR_TOUCH_API int PMR_Touch_StartHandle();
PMR_TOUCH_API int PMR_Touch_StopHandle();
PMR_TOUCH_API int PMR_Touch_RequestPrepareUnload();

// --- the current touch of a device ---
PMR_TOUCH_API int PMR_Touch__GetCurTouchInfo(WORD id, int* longPress, int* moved, int* swipeDirection,
                                             int* fewEvents);
PMR_TOUCH_API int PMR_Touch__GetCurrentMotionsTrack(WORD id, CDWordArray* directions, CDWordArray* distances,
                                                    CDWordArray* counts);
PMR_TOUCH_API int PMR_Touch__ReleaseCurrentMotionsTrack(WORD id, CDWordArray* directions,
                                                        CDWordArray* distances, CDWordArray* counts);
PMR_TOUCH_API int PMR_Touch__SelectDevice(WORD id);

// --- display control ---
PMR_TOUCH_API int PMR__RequestScreenFlipState(WORD id);
PMR_TOUCH_API int PMR__RequestScreenFlip(WORD id);
PMR_TOUCH_API int PMR__GetScreenRotate(WORD id, int* rotation);
PMR_TOUCH_API int PMR__SetScreenRotate(WORD id, int rotation);
PMR_TOUCH_API int PMR__GetTurnOnState(WORD id, int* state);
PMR_TOUCH_API int PMR__SetTurnOnState(WORD id, int on);
PMR_TOUCH_API int PMR__GetDisplayMode(WORD id, int* mode);
PMR_TOUCH_API int PMR__SetDisplayMode(WORD id, int mode);
PMR_TOUCH_API int PMR__SetAsPrimary(WORD id);
PMR_TOUCH_API int PMR__GetBrRange(WORD id, int* minimum, int* maximum, int* step);
PMR_TOUCH_API int PMR__GetBr(WORD id, int* value);
PMR_TOUCH_API int PMR__SetBr(WORD id, int value);

// --- hardware requests; the answers arrive later as client codes ---
PMR_TOUCH_API int PMR__RequestBrandelPosition(WORD id);
PMR_TOUCH_API int PMR__RequestBatteryChargeLevel(WORD id);
PMR_TOUCH_API int PMR__RequestBatteryChargeStatus(WORD id);
PMR_TOUCH_API int PMR__RequestUsbConnectionType(WORD id);
PMR_TOUCH_API int PMR__RequestEarphoneStatus(WORD id);
PMR_TOUCH_API int PMR__RequestBacklightStatus(WORD id);
PMR_TOUCH_API int PMR__SetBacklightStatus(WORD id, BOOL on);
