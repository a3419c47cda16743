/*
 * Takes a constructed layer through window creation, placement, first drawing and showing, and
 * answers whether and where it is visible; the hide and query calls accept a layer without a
 * window.
 */
#include "layers/LayerMaker.h"

#include "layers/LayerBaseSetting.h"
#include "layers/LayerTemplate.h"

bool OpenLayer(CLayerBaseSetting* layer, CWnd* dialog, const RECT& layerRect, bool shown) {
    if (!layer || !layer->Create(IDD_LAYER_SETTING, dialog)) return false;
    // Set once the window exists, and before PresentLayer shows it.
    layer->m_rcLayer = layerRect;
    layer->m_bSnapToWorkArea = FALSE;
    PresentLayer(layer, shown);
    return true;
}

void PresentLayer(CQVWizetDlg* layer, bool shown) {
    // Drawn before it shows: a layer never drawn is drawn by its show, once.
    layer->RedrawNowOrWhenShown();
    layer->ShowWindow(shown ? SW_SHOWNA : SW_HIDE);
    layer->EnableWindow(FALSE);
    layer->SetZOrderMode(1);
}

void HideLayer(CWnd* layer) {
    if (!layer || !layer->m_hWnd) return;
    ::SetWindowPos(layer->m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

bool IsLayerShown(const CWnd* layer) {
    return layer && layer->m_hWnd && ::IsWindowVisible(layer->m_hWnd);
}

// An all-zero rectangle stands for no window; otherwise both corners go from screen to client
// coordinates.
RECT LayerRectInDialog(const CWnd* layer, HWND dialog) {
    RECT r = {};
    if (!layer || !layer->m_hWnd) return r;
    ::GetWindowRect(layer->m_hWnd, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}
