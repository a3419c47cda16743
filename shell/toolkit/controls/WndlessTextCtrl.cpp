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
    // The font takes the scale the box was laid out with. A layout scale of 1.0 is a
    // real scale (a 1080-high monitor), not "none": handing the cache 0 there would
    // give the monitor's 600-unit font scale, 1.8 times too large for the box.
    CGdipTextHelper2* font = m_pFontCache->GetFont(m_nFontStyle, FALSE, m_dImageScaleY, m_dLayoutScale);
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
