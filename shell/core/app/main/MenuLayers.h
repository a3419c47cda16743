// What the main dialog needs of its layers (bars, pages) and of the mouse
// emulation. The layer classes themselves belong to the item pages; until a page is
// built, its maker gives null and the menu state falls back as for a layer that
// could not be created.
#pragma once

#include <windows.h>

#include "touchapi/PmrTouchTypes.h"

class IMenuLayer {
public:
    virtual ~IMenuLayer() = default;
    virtual HWND Window() = 0;
    virtual bool IsShown() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) = 0;
    virtual void MoveTo(const RECT& monitor) = 0;
    // Indicators 0 brightness, 1 battery, 2 a third value; negative hides one.
    virtual void SetIndicatorValue(int index, int value) = 0;
};

class IMenuBar : public IMenuLayer {
public:
    // 0 folded button, 1 open bar, 2 bar with a sub-bar.
    virtual int Mode() = 0;
    virtual void SetBarMode(int mode) = 0;
    virtual void StartShowAnimation() = 0;
    virtual void StartFadeOut() = 0;
    virtual void PrepareCloseAnimation() = 0;
    virtual bool IsAnimating() = 0;
    virtual void RefreshTexts() = 0;
    virtual void ResetSubBars() = 0;
};

class IMouseEmulation {
public:
    virtual ~IMouseEmulation() = default;
    virtual BOOL OnTouch(const PMR_MOTION_RECORD& motion, BOOL isEnd) = 0;
    virtual void OnTimer() = 0;
    virtual void ReleaseButtons() = 0;
    virtual int Mode() = 0;
    virtual void SetMode(int mode) = 0;
    virtual void ReloadSettings() = 0;
    virtual void SetGeometry(int primaryWidth, int primaryHeight, const RECT& touchMonitor, BOOL tvIsTouchMonitor) = 0;
    virtual int FocusReturnTime() = 0;  // ms
    virtual void SetFocusReturnTime(int ms) = 0;
};

// Makes the layers; every maker may give null.
class ILayerMaker {
public:
    virtual ~ILayerMaker() = default;
    virtual IMenuBar* MakeFloatBar(HWND dialog) = 0;
    virtual IMenuBar* MakeSubMenuBar(HWND dialog, int menuId) = 0;
    virtual IMenuLayer* MakePage(HWND dialog, int menuId) = 0;
    virtual IMouseEmulation* MakeMouseEmulation(HWND dialog) = 0;
};

// The layer maker of this build: the pages that exist.
ILayerMaker* GetLayerMaker();
