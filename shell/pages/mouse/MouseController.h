// CMouseController: turns touches on the touch monitor into mouse input. The main
// dialog owns one for the whole monitor (mode 3 touch mouse or 4 tap-and-scroll);
// the touch pad owns one in mode 5 (relative pad). It decides clicks, double
// clicks, right clicks (long press), drags and wheel scrolling and, after each
// gesture, returns the cursor and the keyboard focus to where they were.
//
// The controller has no window: input goes through an IMouseSystem, so tests watch
// the input it would send without moving the real cursor.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class CXmlProfile;

// The touch as the main dialog hands it on: monitor pixels, the motion state (5 for
// the first record of a touch), the time and the deltas from the previous record.
struct MouseTouchRecord {
    int32_t x;
    int32_t y;
    int32_t state;
    uint32_t time;
    int32_t dx;
    int32_t dy;
};
constexpr int32_t kMotionFirstRecord = 5;

// What the controller asks of the system.
class IMouseSystem {
public:
    virtual void SendInput(const std::vector<INPUT>& inputs) = 0;
    virtual DWORD Now() = 0;
    virtual POINT GetCursorPos() = 0;
    virtual void SetCursorPos(POINT point) = 0;
    virtual HWND GetForegroundWindow() = 0;
    virtual bool IsWindow(HWND window) = 0;
    // Makes the window foreground and focused, its thread's input attached to the
    // owner's thread for the call.
    virtual void FocusWindow(HWND window, HWND owner) = 0;
    // The window under a screen point.
    virtual HWND WindowFromPoint(POINT point) = 0;

protected:
    ~IMouseSystem() = default;
};
// The real system: SendInput, GetTickCount, the cursor and the foreground window.
IMouseSystem* GetRealMouseSystem();

// The profiles the settings come from; the device profile may be null.
struct MouseProfiles {
    CXmlProfile* common = nullptr;
    CXmlProfile* device = nullptr;
};

enum MouseMode : int { kMouseTouch = 3, kMouseTapAndScroll = 4, kMousePad = 5 };

class CMouseController {
public:
    struct Settings {
        int clickSpeed = 200;
        int dblClickSpeed = 200;
        int touchAndClickDelay = 200;
        int realMoveLimit = 40;
        int sensitivity = 5;
        int longClickTime = 500;
        int moveRangeX = 10, moveRangeY = 10;
        int tabRangeX = 50, tabRangeY = 50;
        int clickDelay = 200;
        int focusReturnTicks = 100;
        int scrollSpeed = 3;
        int clickTime = 500;
        int useRightClick = 0;
    };

    CMouseController(int mode, HWND owner, int referenceWidth, int referenceHeight, int areaX, int areaY,
                     int areaWidth, int areaHeight, BOOL focusReturnOff, const MouseProfiles& profiles,
                     IMouseSystem* system = GetRealMouseSystem());

    // Forgets the gesture and re-reads the common profile's settings.
    void ReloadSettings();
    // 1 when handled; 0 without a record or (modes 3, 4) without a reference size.
    int OnTouch(const MouseTouchRecord* record, BOOL isUp);
    // The 10 ms tick.
    void OnTimer();
    // Before the owner destroys the controller: lifts a dragged button and returns the focus.
    void ReleaseButtons();
    void StoreFocusReturnTime(int ms);
    void SetFocusReturnTime(int ms) { StoreFocusReturnTime(ms); }
    void Wheel(int amount);
    void RightButton(BOOL down);

    int m_nMode;

    int GetState() const { return m_nState; }
    const Settings& GetSettings() const { return m_settings; }
    bool IsFocusReturnPending() const { return m_bFocusReturnPending; }
    bool WillRefocusOnWheel() const { return m_bRefocusOnWheel; }

private:
    struct Norm {
        int x, y;
    };

    void ReadCommonSettings(bool writeBack);
    void ReadDeviceSettings();
    Norm Normalise(int x, int y) const;
    bool Within(const Norm& a, const Norm& b) const;
    void Send(std::initializer_list<INPUT> inputs);
    INPUT Absolute(const Norm& at, DWORD buttonFlags) const;
    static INPUT Buttons(DWORD buttonFlags);
    static INPUT Relative(int dx, int dy);
    void CaptureFocus();
    void ArmFocusReturn();
    void PerformFocusReturn();
    void Scroll(int x, int y);

    void TouchMode3(const MouseTouchRecord& r, int kind);
    void TouchMode4(const MouseTouchRecord& r, int kind);
    void TouchMode5(const MouseTouchRecord& r, int kind);

    IMouseSystem* m_pSystem;
    MouseProfiles m_profiles;
    HWND m_hOwner;
    DWORD m_dwOwnerThread = 0;
    int m_nRefWidth, m_nRefHeight;
    int m_nAreaX, m_nAreaY, m_nAreaWidth, m_nAreaHeight;
    BOOL m_bFocusReturnOff;
    Settings m_settings;
    WORD m_wLimitX = 0, m_wLimitY = 0;

    POINT m_ptSavedCursor = {0, 0};
    HWND m_hSavedForeground = nullptr;
    DWORD m_dwDownTime = 0;
    Norm m_downNorm = {0, 0};
    POINT m_ptDown = {0, 0};  // pixels (mode 5)
    DWORD m_dwLastClickTime = 0;
    bool m_bHasLastClick = false;
    Norm m_lastClickNorm = {0, 0};  // also the pending click of mode 4
    POINT m_ptPendingPad = {0, 0};  // pending tap of mode 5
    POINT m_ptLast = {0, 0};
    int m_nState = 0;
    bool m_bFocusReturnPending = false;
    int m_nFocusCountdown = 0;
    bool m_bRefocusOnWheel = false;
};
