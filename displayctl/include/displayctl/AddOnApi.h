// The display adapter maker's add-on interface (AddOnApi.dll) as this library uses
// it: the records it fills, its notification callback, and its exported `dl`
// functions. Every function uses the C calling convention; a negative result is a
// failure and leaves the out-values untouched.
#pragma once

#include <cstdint>

extern "C" {

// The nivo identification that dlGetVaruID fills; `size` must be 72 on the call.
struct DL_VARU_ID {
    uint32_t size;
    uint32_t productId;
    char name[64];  // ANSI, not always terminated
};
static_assert(sizeof(DL_VARU_ID) == 72, "nivo identification is 72 bytes");

// The display adapter identification that dlGetDisplayAdapterID fills; `size` must be 48.
struct DL_ADAPTER_ID {
    uint32_t size;
    uint32_t reserved[2];
    char text[36];  // ANSI, not always terminated
};
static_assert(sizeof(DL_ADAPTER_ID) == 48, "adapter identification is 48 bytes");

// Called on the thread that runs dlPumpMessages; `flags` points at a 32-bit flag word or is null.
typedef void(__cdecl* DL_NOTIFICATION_CALLBACK)(void* context, int type, int nivoId, const uint32_t* flags);

typedef int(__cdecl* PFN_dlSubscribePids)(const uint32_t* productIds, int count, int reserved);
typedef int(__cdecl* PFN_dlUnSubscribePids)(const uint32_t* productIds, int count, int reserved);
typedef int(__cdecl* PFN_dlRegisterVaruDisplayNotification)(DL_NOTIFICATION_CALLBACK callback, void* context,
                                                               int reserved);
typedef int(__cdecl* PFN_dlUnRegisterVaruDisplayNotification)(DL_NOTIFICATION_CALLBACK callback, void* context,
                                                                 int reserved);
typedef int(__cdecl* PFN_dlPumpMessages)(int timeoutMs, int reserved);
typedef int(__cdecl* PFN_dlGetExecutionState)(int nivoId, uint32_t tag, int* state);
typedef int(__cdecl* PFN_dlGetVaruID)(int nivoId, DL_VARU_ID* id);
typedef int(__cdecl* PFN_dlGetDisplayAdapterID)(int nivoId, uint32_t tag, DL_ADAPTER_ID* id);
typedef int(__cdecl* PFN_dlGetRotation)(int nivoId, uint32_t tag, int* rotation);
typedef int(__cdecl* PFN_dlSetRotation)(int nivoId, uint32_t tag, int rotation);
typedef int(__cdecl* PFN_dlGetActivityType)(int nivoId, uint32_t tag, int* activity);
typedef int(__cdecl* PFN_dlSetActivityType)(int nivoId, uint32_t tag, int activity, int option);
typedef int(__cdecl* PFN_dlGetVaruDeviceStringInfo)(const DL_VARU_ID* id, int reserved);
typedef int(__cdecl* PFN_dlGetVaruDeviceString)(const DL_VARU_ID* id, int reserved, int size, char* buffer);

}  // extern "C"

namespace dl {

// Every call that addresses a nivo passes this value right after the nivo id.
constexpr uint32_t kNivoCallTag = 0x10000;

// Notification types of the callback.
enum NotificationType : int {
    kNotifyVaruAppeared = 2,
    kNotifyVaruStateChanged = 3,
    kNotifyManagerDisconnecting = 4,
    kNotifyUnloadRequested = 5,
};

// Bits of the state-change flag word.
constexpr uint32_t kFlagChangeInProgress = 0x08;
constexpr uint32_t kFlagChangeDone = 0x10;

// Execution state of a nivo that is gone.
constexpr int kExecutionStateGone = 6;

}  // namespace dl
