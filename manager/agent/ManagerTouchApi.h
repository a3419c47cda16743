// The five entries of the touch interface library the manager calls, bound at run
// time from "PalmoraTouchApi.dll" beside the program. Each entry may be null (an
// older or damaged library): callers test it before the call.
#pragma once

#include <windows.h>

#include "dll/Cdll.h"
#include "touchapi/PalmoraTouchApi.h"

struct ManagerTouchEntries {
    int (*Init)(HWND clientWindow, UINT clientMessage) = nullptr;
    int (*Uninit)() = nullptr;
    int (*GetNumDevice)(int* count) = nullptr;
    int (*GetDeviceInfo)(int index, PMR_TOUCH_DEVICE_INFO* info) = nullptr;
    int (*RequestPrepareUnload)() = nullptr;
};

class CManagerTouchApi : public Cdll {
public:
    // Loads the library and binds what it has; a missing library leaves every entry null.
    CManagerTouchApi();

    const ManagerTouchEntries& Entries() const { return m_entries; }

private:
    ManagerTouchEntries m_entries;
};
