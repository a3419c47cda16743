/*
 * A dialog stripped of its caption and frame that shows one icon control, drawn shifted by
 * m_ptOffset; without a control it draws nothing.
 */
#include "layers/LayerIconCtrl.h"

#include "listitem/WndlessIconCtrl.h"

BOOL CLayerIconCtrl::OnInitDialog() {
    CQVWizetDlg::OnInitDialog();
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(GetStyle() & ~(WS_CAPTION | WS_THICKFRAME | DS_3DLOOK)));
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(GetExStyle() & ~WS_EX_DLGMODALFRAME));
    return TRUE;
}

void CLayerIconCtrl::DrawContent(CDC* dc) {
    if (m_pIconCtrl && dc) m_pIconCtrl->DrawAtOffset(dc, m_ptOffset.x, m_ptOffset.y);
}

LRESULT CLayerIconCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CQVWizetDlg::WindowProc(message, wParam, lParam);
    // Runs after the base class has handled WM_CREATE, and only when a host is set.
    if (message == WM_CREATE && m_pGuiHost) RegisterWithHost();
    return result;
}
