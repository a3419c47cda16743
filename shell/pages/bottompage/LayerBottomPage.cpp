/*
 * Keeps a picture-sized window near the bottom of its layer and lets touches push it up and down.
 * PlacePage computes the resting position in m_ptPage. A drag runs BeginStripDrag, DragStrip, then
 * EndStripDrag, which reads the position back from the window.
 */
#include "bottompage/LayerBottomPage.h"

#include "imagecache/ImageCache.h"
#include "layers/LayerTemplate.h"

CLayerBottomPage::CLayerBottomPage(const RECT& layerRect, CWnd* parent, int backgroundImage)
    : CLayerBaseSetting(IDD_LAYER_SETTING, L"", layerRect, parent, kLayerStylePlain),
      m_nBackgroundImage(backgroundImage) {}

void CLayerBottomPage::PlacePage() {
    CGdipImgHelper* background = m_pImageCache ? m_pImageCache->GetImage(m_nBackgroundImage) : nullptr;
    const int width = background ? static_cast<int>(background->GetWidth()) : 0;
    const int height = background ? static_cast<int>(background->GetHeight()) : 0;
    const int layerWidth = m_rcLayer.right - m_rcLayer.left;
    const int layerHeight = m_rcLayer.bottom - m_rcLayer.top;
    // An 800 by 480 layer and a 700 by 300 picture give (50, 175); without a picture the page is 0
    // by 0.
    m_ptPage = {(layerWidth - width) / 2, layerHeight - height - kBottomGap};
    m_nWidth = m_nBaseWidth = width;
    m_nHeight = m_nBaseHeight = height;
    m_rcClip = m_rcLayer;
    const RECT page = {m_ptPage.x, m_ptPage.y, m_ptPage.x + width, m_ptPage.y + height};
    PlaceInParent(&page, TRUE);
}

void CLayerBottomPage::SetLayoutRect(const RECT& layerRect) {
    m_rcLayer = layerRect;
    // Before the window exists only the rectangle is stored; afterwards, placing again discards a
    // dragged position.
    if (IsWindow()) PlacePage();
}

POINT CLayerBottomPage::ToDragPoint(POINT touch) const {
    const RECT& bounds = m_drag.GetBounds();
    return {touch.x + m_rcLayer.left - bounds.left, touch.y + m_rcLayer.top - bounds.top};
}

void CLayerBottomPage::BeginStripDrag(POINT touch, int stripHeight) {
    RECT window = {};
    GetWindowRect(&window);
    // Up and down only, and never further down than the drag strip.
    const RECT bounds = {window.left, m_rcLayer.top, window.right,
                         m_rcLayer.bottom + (window.bottom - window.top) - stripHeight};
    // Attached before ToDragPoint, which reads these bounds. With layer bottom 480, page height
    // 300 and strip 40, the lower bound is 740, leaving the page's top at 440 at the lowest.
    m_drag.Attach(&bounds, this);
    const POINT at = ToDragPoint(touch);
    m_drag.BeginDrag(at.x, at.y);
}

void CLayerBottomPage::DragStrip(POINT touch) {
    const POINT at = ToDragPoint(touch);
    m_drag.DragTo(nullptr, at.x, at.y);
}

void CLayerBottomPage::EndStripDrag() {
    RECT window = {};
    GetWindowRect(&window);
    // Screen coordinates become layer-relative, as PlacePage stores them.
    m_ptPage = {window.left - m_rcLayer.left, window.top - m_rcLayer.top};
}

void CLayerBottomPage::DrawBackground(CDC* pDC) {
    if (!m_pImageCache || !pDC) return;
    if (CGdipImgHelper* background = m_pImageCache->GetImage(m_nBackgroundImage))
        background->Draw(pDC, 0, 0, background->GetWidth(), background->GetHeight(), TRUE);
}
