// IVaruApi: the display control library (Palmora_Varu, or its Windows 7 variant) as
// the touch library calls it. The library is loaded at run time and may be missing,
// as may any of its exports: a missing one answers as nothing there would (getters
// 0, brightness false) and does nothing.
#pragma once

#include <windows.h>

#include "classlib/Collections.h"

class IVaruApi {
public:
    virtual ~IVaruApi() = default;

    // The library is there (single exports may still be missing).
    virtual bool IsAvailable() const = 0;
    // The library can be initialised, so it will announce its displays to the window
    // given to Init.
    virtual bool CanInit() const = 0;

    virtual void Init(HWND window, UINT message, const DWORD* productIds, int count) = 0;
    virtual void Uninit() = 0;
    // Appends the library's display records (PMR_VARU_DEVICE) to list; they stay the
    // library's until DeleteDeviceList, which also empties the list.
    virtual void GetDeviceList(CPtrList& list) = 0;
    virtual void DeleteDeviceList(CPtrList& list) = 0;

    virtual int GetRotation(int displayId) = 0;
    virtual void SetRotation(int displayId, int rotation) = 0;
    virtual int GetTurnOn(int displayId) = 0;
    virtual void SetTurnOn(int displayId, BOOL on) = 0;
    virtual int GetMode(int displayId) = 0;
    virtual void SetMode(int displayId, int mode) = 0;
    virtual void SetAsPrimary(int displayId) = 0;
    virtual bool GetBrightnessRange(int displayId, int* minimum, int* maximum, int* step) = 0;
    virtual bool GetBrightness(int displayId, int* value) = 0;
    virtual bool SetBrightness(int displayId, int value) = 0;
};
