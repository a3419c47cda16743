// CMouseEmulation: the mouse emulation of the main dialog over the item pages'
// CMouseController.
#pragma once

#include <windows.h>

#include <memory>

#include "MenuLayers.h"
#include "mouse/MouseController.h"

class CMouseEmulation : public IMouseEmulation {
public:
    explicit CMouseEmulation(HWND owner);
    ~CMouseEmulation() override;

    BOOL OnTouch(const PMR_MOTION_RECORD& motion, BOOL isEnd) override;
    void OnTimer() override;
    void ReleaseButtons() override;
    int Mode() override;
    void SetMode(int mode) override;
    void ReloadSettings() override;
    void SetGeometry(int primaryWidth, int primaryHeight, const RECT& touchMonitor, BOOL tvIsTouchMonitor) override;
    int FocusReturnTime() override;
    void SetFocusReturnTime(int ms) override;

private:
    HWND m_hOwner;
    int m_nMode = kMouseTouch;
    std::unique_ptr<CMouseController> m_controller;  // made with the first geometry
};
