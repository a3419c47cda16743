// CQVWizetDlg: the base of each update program's one dialog. It turns a template
// dialog into a layered window whose whole picture it composes into a 32-bit
// surface (a background PNG plus one layer per skinned child control) and hands to
// UpdateLayeredWindow. The children stay real windows for the mouse but are never
// painted by the system. On top: timed fade-in and fade-out, dragging by any point,
// snapping to the work-area edges and a choice of z-order behaviours.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/Collections.h"
#include "classlib/Dialog.h"
#include "classlib/DibSurface.h"
#include "classlib/Sync.h"
#include "framework/drawing/GdipImgHelper.h"
#include "framework/drawing/LayeredWindowHelperST.h"
#include "framework/wizetdlg/QVWizetLayer.h"

namespace wizet {

// A skinned control's request that its dialog compose its picture again (wParam and
// lParam 0). Threads other than the dialog's post it instead of drawing.
constexpr UINT WM_WIZET_REDRAW = WM_APP + 1501;

constexpr UINT_PTR kFadeTimerId = 1101;
constexpr UINT_PTR kReservedTimerId = 1102;  // the base's; only ever killed
constexpr UINT kFadeTickMs = 30;

enum WizetZOrder {
    kZOrderTopMostClickThrough = 0,  // top-most, lets the mouse through
    kZOrderTopMost = 1,
    kZOrderNormal = 2,
    kZOrderBottom = 3,               // held at the bottom of the z-order
};

class CQVWizetDlg : public CDialog {
public:
    CQVWizetDlg(UINT templateId, CWnd* parent);
    ~CQVWizetDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Escape and Enter close nothing.
    BOOL PreTranslateMessage(MSG* msg) override;

    // With scale: the design size, and the window size = design size x zoom / 100;
    // without: the window size only. Neither moves nor redraws the window.
    void SetSize(int width, int height, BOOL scale);
    // Replaces the background by the PNG resource id; the target alpha becomes alpha.
    // TRUE when the picture loaded (a failed one stays set and draws nothing).
    BOOL SetBackground(UINT pngId, BYTE alpha);
    BOOL SetZOrderType(int type);
    // Composes and presents the picture: startHidden presents it at alpha 0 and,
    // unless noFade, fades it in; else it shows at the target alpha. FALSE when the
    // surface cannot be made (the window then stays as it was).
    BOOL UpdateLayered(BOOL startHidden, BOOL noFade);
    // Fades out, then hides the window (hide) or ends the dialog with IDOK. Before
    // anything was presented the dialog ends at once with IDCANCEL.
    void FadeOutAndClose(BOOL hide);
    // Sets the visible field of the owner's layers, or of every layer for null; no redraw.
    void SetLayerState(int visible, CWnd* owner);

    // Appends a layer at the current zoom; the list order is the drawing order.
    CQVWizetLayer* AddLayer(CWnd* owner, int visible, UINT kind, int x, int y, int width, int height,
                            BYTE alpha = 255);

    // Draws the picture's bottom when no background is set; empty here.
    virtual void DrawContent(CDC* dc);
    // Rescales every layer and the window, then redraws.
    virtual void SetZoom(int percent);
    // Resizes the window to the design size times the zoom, keeping its top-left corner.
    virtual void ApplyZoom();
    // Zooms the layers and the window size (m_nWidth, m_nHeight; the window itself is
    // placed by the caller) by the system DPI, so that the dialog shows as large as
    // at 96 DPI: the updaters are DPI aware, and Windows leaves their size to them.
    // Nothing changes at 96 DPI.
    void ZoomToSystemDpi();

    bool IsFading() const { return m_nFadeTimer != 0; }
    int GetZoom() const { return m_nZoom; }
    // The last composed picture (tests and derived dialogs read pixels from it).
    const CDibSurface* GetSurface() const { return m_pSurface.get(); }

    int m_nZOrderType = kZOrderNormal;
    BOOL m_bSnap = TRUE;
    BYTE m_nTargetAlpha = 255;
    CCriticalSection m_lock;
    CArray<CQVWizetLayer*, CQVWizetLayer*> m_layers;  // owned records
    int m_nZoom = 100;
    int m_nDesignWidth = 0, m_nDesignHeight = 0;
    int m_nWidth = 0, m_nHeight = 0;

protected:
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    // Enter and Escape reach a modal dialog as IDOK and IDCANCEL: both do nothing.
    void OnOK() override {}
    void OnCancel() override {}
    // Stores the zoom and applies it to every layer and its control.
    void ZoomLayers(int percent);
    // The system's close (WM_CLOSE: Alt+F4, the window menu, another program asking):
    // ends the dialog. A dialog with work that must not be cut off says otherwise.
    virtual void OnSystemClose() { EndDialog(IDCANCEL); }
    // Presents the kept picture with the alpha; nothing when none was composed.
    // Virtual so that tests can watch the fade's frames.
    virtual void PresentLayered(BYTE alpha);

private:
    void FreeSurface();
    void PaintLayers(CDC* dc);
    void OnFadeTick();
    void OnWindowPosChanging(WINDOWPOS* pos);
    void KeepAtBottom();
    void DeleteLayers();

    CLayeredWindowHelperST m_layered;
    std::unique_ptr<CGdipImgHelper> m_pBackground;
    std::unique_ptr<CDibSurface> m_pSurface;
    bool m_bPresented = false;  // a composed picture is kept for presenting
    UINT_PTR m_nFadeTimer = 0;
    int m_nFadeStep = 0;
    BOOL m_bFadeIn = TRUE;
    BOOL m_bHideAfterFadeOut = FALSE;
};

}  // namespace wizet
