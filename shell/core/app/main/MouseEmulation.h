// CMouseEmulation: the main dialog's mouse emulation (touches outside the menus
// become mouse input) over the item pages' CMouseController.
#pragma once

#include <windows.h>

#include <memory>

#include "touchapi/PmrTouchTypes.h"
#include "mouse/MouseController.h"

// The record the mouse controllers take: the touch's motion record with its point in
// calibrated monitor pixels.
MouseTouchRecord TouchRecordOf(const PMR_MOTION_RECORD& motion);

class CMouseEmulation {
public:
    explicit CMouseEmulation(HWND owner);
    ~CMouseEmulation();

    BOOL OnTouch(const PMR_MOTION_RECORD& motion, BOOL isEnd);
    void OnTimer();
    void ReleaseButtons();
    int Mode();
    void SetMode(int mode);
    void ReloadSettings();
    void SetGeometry(int primaryWidth, int primaryHeight, const RECT& touchMonitor, BOOL tvIsTouchMonitor);
    int FocusReturnTime();  // ms
    void SetFocusReturnTime(int ms);

private:
    HWND m_hOwner;
    int m_nMode = kMouseTouch;
    std::unique_ptr<CMouseController> m_controller;  // made with the first geometry
};
