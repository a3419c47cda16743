/*
 * Keeps a control's design rectangle and derives from it the scaled one, to which it moves the
 * control's window.
 */
#include "framework/wizetdlg/QVWizetLayer.h"

#include "framework/drawing/Zoom.h"

namespace wizet {

CQVWizetLayer* CQVWizetLayer::Init(CWnd* owner, int visible, UINT kind, int x, int y, int width, int height,
                                   int zoom, BYTE alpha) {
    m_pOwner = owner;
    // A cross-cast from the window to its drawing interface; null when the owner has none, and
    // IsDrawn is then false.
    m_pDrawable = dynamic_cast<IWizetLayerDrawable*>(owner);
    m_nVisible = visible;
    m_nKind = kind;
    m_x = x;
    m_y = y;
    m_nWidth = width;
    m_nHeight = height;
    m_nAlpha = m_nCurAlpha = alpha;
    SetZoom(zoom);
    return this;
}

void CQVWizetLayer::SetRect(int x, int y, int width, int height) {
    m_x = x;
    m_y = y;
    m_nWidth = width;
    m_nHeight = height;
    SetZoom(m_nZoom);
}

void CQVWizetLayer::SetZoom(int zoom) {
    m_nZoom = zoom;
    // Always computed from the design values, so rounding does not add up: 9 becomes 14 at zoom
    // 150 and is 9 again at 100.
    m_xScaled = ScaleByZoom(m_x, zoom);
    m_yScaled = ScaleByZoom(m_y, zoom);
    m_nWidthScaled = ScaleByZoom(m_nWidth, zoom);
    m_nHeightScaled = ScaleByZoom(m_nHeight, zoom);
    if (m_pOwner && m_pOwner->IsWindow())
        m_pOwner->MoveWindow(m_xScaled, m_yScaled, m_nWidthScaled, m_nHeightScaled, TRUE);
}

}  // namespace wizet
