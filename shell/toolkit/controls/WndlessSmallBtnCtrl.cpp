/*
 * Runs a touch from press to release and draws the button's single picture. OnTouch keeps
 * m_bPressed and the capture in step: both are taken on the accepted press and dropped on the
 * release.
 */
#include "controls/WndlessSmallBtnCtrl.h"

CWndlessSmallBtnCtrl::CWndlessSmallBtnCtrl(int imageId, const RECT& imageRect, const RECT& margins,
                                           UINT notifyMessage)
    : m_nImage(imageId), m_rcImage(imageRect), m_rcMargins(margins), m_nNotifyMessage(notifyMessage) {}

void CWndlessSmallBtnCtrl::UpdateLayout() { m_rcImageScaled = ScaleDesignRect(*this, m_rcImage); }

BOOL CWndlessSmallBtnCtrl::OnTouch(int x, int y, BOOL release) {
    const RECT touch = GetTouchRect();
    // PtInRect leaves out the right and bottom edges: a touch rectangle from 8 to 112 takes x 111
    // but not 112.
    const BOOL hit = PtInRect(&touch, POINT{x, y});
    if (!MayTakeTouch(hit, !m_bPressed)) return FALSE;
    if (release) {
        if (!m_bPressed) return TRUE;
        m_bPressed = FALSE;
        ReleaseCapture();
        // Id 0x12345 arrives as 0x2345, and the click is posted before NotifyChanged runs.
        if (hit && HasHostWindow())
            GetHostWnd()->PostMessage(WM_SMALLBTN_CLICKED, static_cast<WPARAM>(LOWORD(GetId())), 0);
        NotifyChanged(m_nNotifyMessage);
        return TRUE;
    }
    if (m_bPressed) return TRUE;
    m_bPressed = TRUE;
    SetCapture();
    NotifyChanged(m_nNotifyMessage);
    return TRUE;
}

void CWndlessSmallBtnCtrl::Draw(CDC* dc, const RECT*, const POINT* origin) {
    if (!m_pImageCache) return;
    CGdipImgHelper* image = m_pImageCache->GetImage(m_nImage, m_dImageScaleX, m_dImageScaleY);
    if (!image) return;
    const POINT at = DrawOrigin(origin, Rect());
    image->Draw(dc, at.x + m_rcImageScaled.left, at.y + m_rcImageScaled.top, static_cast<int>(image->GetWidth()),
                static_cast<int>(image->GetHeight()));
}
