// CWndlessDialFlipCtrl: one picture that changes with a short roll, like the drum of
// a mechanical counter: the old picture slides out at one edge while the new one
// slides in from the other, in six frames 30 ms apart. The control has no window in
// its host, so it keeps a message-only window of its own for the animation timer.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/Sync.h"
#include "classlib/Window.h"
#include "imghelper/GdipImgHelper.h"
#include "windowless/WindowlessControlFUI.h"

// Posted (wParam 0, lParam 0) to the redraw window when a flip starts, at every frame
// and once more when it ends.
constexpr UINT WM_FLIP_REDRAW = WM_APP + 100;

class CWndlessDialFlipCtrl : public CWindowlessControlFUI {
public:
    static constexpr UINT_PTR kFlipTimer = 555;
    static constexpr UINT kFramePeriodMs = 30;
    static constexpr int kFrames = 6;

    // The background is drawn under the picture; neither it nor the redraw window
    // (either may be null) is owned.
    CWndlessDialFlipCtrl(CGdipImgHelper* background, CWnd* redrawWindow);
    ~CWndlessDialFlipCtrl() override;
    CWndlessDialFlipCtrl(const CWndlessDialFlipCtrl&) = delete;
    CWndlessDialFlipCtrl& operator=(const CWndlessDialFlipCtrl&) = delete;

    // Shows the image id. direction 1: the new picture comes in from the bottom, 0:
    // from the top. Without animation it is shown whole at once. The same id again
    // does nothing unless forced. A flip under way restarts from the picture then
    // current.
    void SetImage(int imageId, BOOL direction, BOOL animate, BOOL postRedraw, BOOL force);
    int GetImage() const { return m_nCurrentImage; }
    int GetPreviousImage() const { return m_nPreviousImage; }
    int GetFrame() const { return m_nFrame; }
    BOOL GetDirection() const { return m_bDirection; }
    BOOL IsFlipping() const { return m_nFlipTimer != 0; }
    // The rendered frame (the control's size), or null.
    CGdipImgHelper* GetFrameImage() const { return m_pFrameImage.get(); }
    // The window that owns the animation timer.
    HWND GetTimerWindow() const { return m_timerWnd.m_hWnd; }

    void Draw(CDC* dc, const RECT* clip, const POINT* origin) override;
    // A new size is rendered at once (the frame on show, at the new size).
    void UpdateLayout() override;

private:
    // The message-only window whose timer drives the roll.
    class CTimerWnd : public CWnd {
    public:
        explicit CTimerWnd(CWndlessDialFlipCtrl* owner) : m_pOwner(owner) {}

    protected:
        void OnTimer(UINT_PTR id) override;

    private:
        CWndlessDialFlipCtrl* m_pOwner;
    };

    void OnFlipTimer(UINT_PTR id);
    void RenderFrame();
    void StopTimer();
    void PostRedraw() const;

    int m_nPreviousImage = -1;
    int m_nCurrentImage = -1;
    UINT_PTR m_nFlipTimer = 0;
    int m_nFrame = kFrames;
    CWnd* m_pRedrawWnd;
    BOOL m_bPostRedraw = FALSE;
    CGdipImgHelper* m_pBackground;
    std::unique_ptr<CGdipImgHelper> m_pFrameImage;
    BOOL m_bDirection = TRUE;
    CCriticalSection m_flipLock;
    CTimerWnd m_timerWnd;
};
