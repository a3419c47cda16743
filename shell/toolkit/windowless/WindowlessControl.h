// CWindowlessControl: a control that is no window. It owns a rectangle inside one host
// window, draws into whatever DC the host paints with and takes the touches the host
// forwards to it. The host creates, paints and feeds its controls:
//   1. construct; Create(host window, id, focus manager, rect);
//   2. set the scale, show state, enable state, position and the control's own values;
//   3. when painting, Paint(dc, TRUE) on every control in drawing order;
//   4. offer every touch (host-window coordinates) to each interactive control's
//      touch entry until one takes it; forward WM_KEYDOWN to the focused control's OnKey;
//   5. redraw itself when a control's notification message arrives;
//   6. on destruction, RemoveAll on the focus manager, then delete the controls.
// Ticks of the multimedia timer base run on winmm's thread.
#pragma once

#include <windows.h>

#include "classlib/Gdi.h"
#include "classlib/String.h"
#include "classlib/Sync.h"
#include "classlib/Window.h"
#include "mmtimer/MmTimerObj.h"
#include "windowless/WindowlessControlFocusManager.h"

class CWindowlessControl : public CMmTimerObj {
public:
    enum Neighbour { kLeft = 0, kUp = 1, kRight = 2, kDown = 3 };

    CWindowlessControl() = default;
    ~CWindowlessControl() override;

    // The show command (SW_*); the control counts as visible at SW_SHOW and
    // SW_SHOWNA. FALSE without a host window; else whether it was visible before.
    virtual BOOL ShowControl(int nCmdShow);
    virtual BOOL IsVisible() const { return m_nShowState == SW_SHOW || m_nShowState == SW_SHOWNA; }
    // Invalidates the rectangle (or the given one) in the host window, erasing.
    virtual void Invalidate(BOOL bOnlyIfVisible = TRUE);
    virtual void InvalidateRect(const RECT* rect, BOOL bOnlyIfVisible = TRUE);
    // Draw clipped to the DC's clip box.
    virtual void Paint(CDC* pDC, BOOL bOnlyIfVisible = TRUE);
    // Non-zero makes Create fail.
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    // origin: where the control's top-left goes; null for its own rectangle's.
    virtual void Draw(CDC*, const RECT* /*clip*/, const POINT* /*origin*/) {}
    virtual void OnSetFocus(CWindowlessControl* /*previous*/) { m_bFocused = TRUE; }
    virtual void OnKillFocus(CWindowlessControl* /*next*/) { m_bFocused = FALSE; }
    virtual void OnEnable(BOOL) {}
    virtual void OnSize(int /*width*/, int /*height*/) {}
    virtual void OnMove(int /*left*/, int /*top*/, int /*dx*/, int /*dy*/) {}
    // Arrow keys move the focus to the neighbour on that side. TRUE for an arrow key
    // when the control has any neighbour.
    virtual BOOL OnKey(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL Create(CWnd* pHostWnd, int nId, CWindowlessControlFocusManager* pManager, const RECT* rect);
    // TRUE when the control was disabled before. Disabling the focused control hands
    // the focus to a neighbour; disabling the capturing one releases the capture.
    BOOL EnableControl(BOOL bEnable);
    BOOL IsEnabled() const { return m_bEnabled; }
    void GetRect(RECT* out) const { *out = m_rect; }
    const RECT& Rect() const { return m_rect; }
    // Relative to the parent control's top-left when there is one.
    void MoveControl(int left, int top, int width, int height, BOOL bRedraw);
    // The control that had the focus before. A disabled control passes the focus on
    // in the direction it came from.
    CWindowlessControl* SetFocus();
    BOOL HasFocus() const { return m_bFocused; }
    // The control that held the capture before; null without a host window.
    CWindowlessControl* SetCapture();
    void ReleaseCapture();
    // Null means empty; a change invalidates.
    void SetText(const wchar_t* text);
    const CString& GetText() const { return m_strCaption; }

    int GetId() const { return m_nId; }
    CWnd* GetHostWnd() const { return m_pHostWnd; }
    CWindowlessControlFocusManager* GetFocusManager() const { return m_pFocusManager; }
    void SetNeighbour(Neighbour side, CWindowlessControl* control) { m_pNeighbours[side] = control; }
    void SetNeighbours(CWindowlessControl* left, CWindowlessControl* up, CWindowlessControl* right,
                       CWindowlessControl* down);
    CWindowlessControl* GetNeighbour(Neighbour side) const { return m_pNeighbours[side]; }
    void SetParentControl(CWindowlessControl* parent) { m_pParentControl = parent; }
    int GetShowState() const { return m_nShowState; }

    // Tells the host that the control's look changed: posts the message (wParam = id)
    // when there is one and a host window, else invalidates the control.
    void NotifyChanged(UINT nNotifyMessage);
    // The touch rule every interactive control follows: while a control holds the
    // capture only that one takes touches; otherwise an idle control that is hit.
    BOOL MayTakeTouch(BOOL bHit, BOOL bIdle) const;

protected:
    BOOL HasHostWindow() const { return m_pHostWnd && m_pHostWnd->IsWindow(); }
    BOOL HoldsCapture() const { return m_pFocusManager && m_pFocusManager->IsCaptureId(m_nId); }
    // Taken by controls that rebuild cached pictures while drawing may happen.
    CCriticalSection m_drawLock;

private:
    CWnd* m_pHostWnd = nullptr;
    RECT m_rect = {0, 0, 0, 0};
    int m_nId = 0;
    CWindowlessControl* m_pParentControl = nullptr;
    int m_nShowState = SW_SHOWNA;
    BOOL m_bEnabled = TRUE;
    CString m_strCaption;
    BOOL m_bFocused = FALSE;
    CWindowlessControlFocusManager* m_pFocusManager = nullptr;
    CWindowlessControl* m_pNeighbours[4] = {nullptr, nullptr, nullptr, nullptr};
};
