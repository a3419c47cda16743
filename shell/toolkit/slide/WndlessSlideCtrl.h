// CWndlessSlideCtrl: picks an integer value by dragging. The arc form (the one the
// program uses) is a coloured knob running along an arc around a centre the host
// shares with its wheel; the linear form is a vertical level bar with a thumb.
// Touches only record the point; the value is worked out every 30 ms on the control's
// multimedia timer, which runs for the control's whole life.
#pragma once

#include <windows.h>

#include "classlib/Sync.h"
#include "slide/SlideTrack.h"
#include "windowless/WindowlessControlFUI.h"

// Posted to the host when a drag changed the value: wParam = control id & 0xFFFF,
// lParam = the value.
constexpr UINT WM_SLIDE_CHANGED = WM_APP + 5265;

class CWndlessSlideCtrl : public CWindowlessControlFUI {
public:
    static const int kTimerId = 8259;
    static const UINT kDefaultNotifyMessage = WM_APP + 5260;

    // The centre of the arc in host-window coordinates; starts the timer.
    CWndlessSlideCtrl(int centreX, int centreY);
    ~CWndlessSlideCtrl() override;

    void SetValue(int value);
    // 0 to 90 in steps of 1.
    void ResetRange();
    BOOL OnTouch(int x, int y, BOOL release);

    void UpdateLayout() override;
    using CWindowlessControlFUI::Draw;
    void Draw(CDC* pDC, const RECT* clip, const POINT* origin) override;

    // Range and form; set before use (the tick reads them).
    void SetRange(int minimum, int maximum, int step);
    void SetArcForm(BOOL arc);
    void SetHidden(BOOL hidden) { m_bHidden = hidden; }

    int GetValue() const;
    double GetAngle() const;
    COLORREF GetKnobColour() const;
    int GetDragState() const;

    UINT m_nNotifyMessage = kDefaultNotifyMessage;

protected:
    void OnMmTimer(int id) override;

private:
    void Notify();
    void DrawArc(CDC* pDC, POINT o);
    void DrawLinear(CDC* pDC, POINT o);

    mutable CCriticalSection m_stateLock;  // the track, shared with the tick
    CSlideTrack m_track;
    int m_nTimerId = 0;
    POINT m_centre;
    BOOL m_bHidden = FALSE;
    int m_outerRadiusSq = 0;
    int m_innerRadiusSq = 0;
    int m_arcRadius = 0;
    POINT m_arcCentre = {0, 0};
    SIZE m_knobSize = {0, 0};
    SIZE m_knobImageSize = {0, 0};
    RECT m_bottomCap = {}, m_topCap = {}, m_levelRange = {}, m_trackRect = {};
};
