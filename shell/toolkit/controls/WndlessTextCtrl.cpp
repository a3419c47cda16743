#include "controls/WndlessTextCtrl.h"

#include "controls/ControlGeometry.h"

CWndlessTextCtrl::CWndlessTextCtrl() : m_pFontCache(CFontCache::Instance()) {}

void CWndlessTextCtrl::SetText(const wchar_t* text) {
    if (!text || m_strText == text) return;
    if (m_pFontCache) {
        m_pFontCache->m_colorOverride = RGB(255, 255, 255);
        m_pFontCache->Clear();
    }
    m_strText = text;
    UpdateLayout();
    Invalidate(TRUE);
}

void CWndlessTextCtrl::Rebuild() {
    CSingleLock lock(&m_drawLock, TRUE);
    if (m_nRenderMode < 0 || m_nRenderMode > 3 || !m_pFontCache) return;
    const double scale = m_dLayoutScale == 1.0 ? 0.0 : m_dLayoutScale;
    CGdipTextHelper2* font = m_pFontCache->GetFont(m_nFontStyle, FALSE, m_dImageScaleY, scale);
    const RECT& r = Rect();
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (m_nRenderMode == 3) {
        m_pTextRecord.reset(new CTextRenderRecord(kTextRenderSqueezed));
        m_pTextRecord->RenderSqueezed(font, m_strText, m_nFormatFlags, width, height);
    } else {
        m_pTextRecord.reset(new CTextRenderRecord(kTextRenderFitted));
        m_pTextRecord->RenderFitted(m_strText, font, m_nFormatFlags, width, height);
    }
}

void CWndlessTextCtrl::Draw(CDC* dc, const RECT*, const POINT* origin) {
    if (m_bDirty) {
        m_bDirty = FALSE;
        Rebuild();
    }
    CSingleLock lock(&m_drawLock, TRUE);
    CGdipImgHelper* image = m_pTextRecord ? m_pTextRecord->GetImage() : nullptr;
    if (!image) return;
    const POINT at = DrawOrigin(origin, Rect());
    const RECT& r = Rect();
    image->Draw(dc, at.x, at.y, r.right - r.left, r.bottom - r.top);
}
