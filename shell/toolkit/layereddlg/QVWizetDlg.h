// CQVWizetDlg: the base of every window of the touch interface except the main
// dialog: a dialog from a template whose whole look is a 32-bit per-pixel-alpha
// image. It paints into an off-screen surface and hands that to the window manager
// with UpdateLayeredWindow, so it can have any shape and soft edges and never paints
// on WM_PAINT. Derived classes draw in DrawContent; the base keeps the surface, the
// presentation with an optional fade-in, z-order modes, edge snapping, the saved
// position and the drawable-object face.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>

#include "classlib/Dialog.h"
#include "classlib/Gdi.h"
#include "classlib/String.h"
#include "classlib/Sync.h"
#include "layereddlg/GuiObject.h"
#include "monitors/MonitorList.h"
#include "surface/LayeredWindowHelperST.h"
#include "surface/MemBitmapDC.h"
#include "surface/PresentedFrame.h"

// Asks a layered dialog to redraw (ignored while it fades in); wParam and lParam unused.
const UINT WM_WIZET_REDRAW = WM_APP + 1501;

class CQVWizetDlg : public CDialog, public CGuiObjectImpl {
public:
    // The fade-in timer: 8 ticks of 30 ms.
    static constexpr UINT_PTR kFadeTimerId = 1101;
    static constexpr UINT kFadeTickMs = 30;
    static constexpr int kFadeTicks = 8;

    enum ZOrderMode { kTopMost0 = 0, kTopMost = 1, kNotTopMost = 2, kBottom = 3, kOnDesktop = 4, kTop = 5 };

    CQVWizetDlg(UINT nIDTemplate, CWnd* pParent);
    ~CQVWizetDlg() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    // A layer ends only when its owner destroys it: a close it did not ask for (the
    // system's, another program's WM_CLOSE, IDOK or IDCANCEL) would leave the owner
    // holding a window that is gone.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}
    // Derived classes set m_nWidth and m_nHeight before calling it.
    BOOL OnInitDialog() override;

    // Draws the content into the surface, which starts every redraw fully transparent.
    virtual void DrawContent(CDC* pDC);
    // Paints and presents (or, with a host, asks the host to redraw). TRUE when
    // presented; FALSE when there is no 32-bpp surface to present or the system
    // refused to present it. bFadeIn presents
    // invisibly first and fades in over 8 ticks unless bNoTimer. Any thread may call it.
    virtual BOOL Redraw(BOOL bFadeIn, BOOL bNoTimer, int reserved);
    // Makes the window layered without drawing it: it shows nothing until drawn, and
    // is drawn as it next shows unless drawn before. A layer whose size is still to
    // be set is thus never drawn at a size it will not keep.
    void DrawWhenShown();
    // Redraw, except for a hidden window: it is drawn as it next shows instead, so a
    // layer changed several times while hidden (a bar changing its mode, then shown)
    // is drawn once, and not while the touch that changed it waits for nothing seen.
    BOOL RedrawNowOrWhenShown();
    virtual BOOL SetZoom(int nPercent, BOOL bNoRedraw);
    // Size = base size x zoom, halves up; the window keeps its top-left.
    virtual void ApplyZoom();
    virtual void SaveWindowPos();
    // Saves this rectangle as the position (the one a move is about to give).
    void SaveWindowRect(const RECT& window);
    // Moves the window to the saved rectangle when it lies on a monitor.
    virtual BOOL RestoreWindowPos();
    virtual BOOL SetZOrderMode(int nMode);

    // A compositor to present through, or null.
    void SetGuiHost(IGuiObjectHost* pHost);
    void RegisterWithHost();

    // IGuiObject: paints into the target's DC.
    BOOL STDMETHODCALLTYPE Draw(IGuiDrawTarget* pTarget) override;

    BOOL IsFading() const { return m_nFadeTimer != 0; }

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBaseWidth = 0;
    int m_nBaseHeight = 0;
    int m_nZoom = 100;
    POINT m_ptSource = {0, 0};
    // -1 in a dimension: the whole surface in that dimension.
    SIZE m_sizeSource = {-1, -1};
    int m_nZOrderMode = kNotTopMost;
    BOOL m_bSnapToWorkArea = TRUE;
    // Where the position is saved; an empty section switches saving off.
    CString m_strProfileSection;
    CString m_strProfileEntry;

protected:
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    virtual void OnWindowPosChanging(WINDOWPOS* pos);
    virtual void OnWindowPosChanged(WINDOWPOS* pos);
    LRESULT OnRedrawRequest();

    void PaintLayers(CDC* pDC) { DrawContent(pDC); }
    // Makes the surface or resets it, then sizes it; FALSE when it cannot be made.
    BOOL EnsureSurface();
    void MakeLayered();
    // The result of UpdateLayeredWindow; FALSE without a surface. A frame the window
    // shows already is not presented again (TRUE).
    BOOL UpdateLayered(HDC surfaceDC, const BITMAP* bitmap, BYTE alpha);
    // The next frame is presented whatever the last one was: the window was shown or
    // hidden, or the screens changed, and the system may have let its image go.
    void ForgetPresentedFrame();
    // The window's top-left relative to its parent window's.
    POINT PositionInParent(const RECT& window) const;

    CLayeredWindowHelperST m_layeredHelper;
    BOOL m_bLayeredStyle = FALSE;
    bool m_bDrawWhenShown = false;
    std::unique_ptr<CMemBitmapDC> m_pSurface;
    std::optional<PresentedFrame> m_presented;  // under m_redrawLock
    // Set without the lock: the window's own messages may come while another thread
    // presents (and waits for them).
    std::atomic<bool> m_forgetPresented{false};
    BYTE m_nAlpha = 255;
    UINT_PTR m_nFadeTimer = 0;
    int m_nFadeTick = 0;
    int m_nFadeDirection = 1;  // showing
    BOOL m_bKeepAtBottom = FALSE;
    CMonitorList m_monitors;
    int m_nMonitorCount = 1;
    CCriticalSection m_redrawLock;

    IGuiObjectHost* m_pGuiHost = nullptr;  // not reference-counted
    BOOL m_bRegisteredWithHost = FALSE;
    int m_nHostWidth = -1;
    int m_nHostHeight = -1;
    int m_nHostLayer = 2;
    BYTE m_nHostFlags = 0;
};
