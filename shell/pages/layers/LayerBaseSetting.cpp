#include "layers/LayerBaseSetting.h"

#include "fontcache/FontCache.h"
#include "imagecache/ImageCache.h"
#include "itemserver/ItemCommands.h"

CLayerBaseSetting::CLayerBaseSetting(UINT templateId, LPCWSTR title, const RECT& layerRect, CWnd* parent, int style)
    : CQVWizetDlgPseudoChild(templateId, parent),
      m_rcLayer(layerRect),
      m_pOwnerWnd(parent),
      m_nStyle(style),
      m_strTitle(title),
      m_pImageCache(CImageCache::Instance()),
      m_pFontCache(CFontCache::Instance()) {}

BOOL CLayerBaseSetting::OnInitDialog() {
    const int layerWidth = m_rcLayer.right - m_rcLayer.left;
    const int layerHeight = m_rcLayer.bottom - m_rcLayer.top;
    m_nWidth = m_nBaseWidth = layerWidth;
    m_nHeight = m_nBaseHeight = layerHeight;
    CQVWizetDlgPseudoChild::OnInitDialog();

    SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(GetStyle() & ~WS_CAPTION));
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                      static_cast<LONG_PTR>((GetExStyle() & ~WS_EX_DLGMODALFRAME) | WS_EX_TRANSPARENT));
    // Drawn as it shows, not now: most layers get their own size and content before
    // that, and a surface of the whole layer drawn and presented here cost a bar's
    // opening tens of milliseconds for each of its windows.
    DrawWhenShown();

    m_rcContent.left = (layerWidth - m_nWidth) / 2;
    m_rcContent.top = (layerHeight - m_nHeight) / 2;
    m_rcContent.right = m_rcContent.left + m_nWidth;
    m_rcContent.bottom = m_rcContent.top + m_nHeight;
    m_rcClip = m_rcLayer;
    PlaceInParent(&m_rcContent, TRUE);
    return TRUE;
}

void CLayerBaseSetting::DrawContent(CDC*) {}

void CLayerBaseSetting::OnTouch(int, int, int, int, int, int, double, double) {}

double CLayerBaseSetting::GetHdScale() const {
    return m_pImageCache ? m_pImageCache->GetHdScale() : 1.0;
}

void CLayerBaseSetting::PostChoice(LPARAM lParam) const {
    if (HWND parent = OwnerHwnd()) ::PostMessageW(parent, WM_INT_BAR_CHOICE, static_cast<WPARAM>(m_nKindCode), lParam);
}
