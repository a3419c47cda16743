/*
 * Draws the picture of the current state and, over it, a caption kept as a rendered picture
 * between paints. SetPressed and OnEnable let the caption show; UpdateLayout scales the picture's
 * place and forces a new caption. Draw reads the state once and uses it for both picture and
 * caption colour, so the two cannot disagree.
 */
#include "controls/WndlessBtnCtrl.h"

namespace {
constexpr int kCaptionStyle = 1117;
}

CWndlessBtnCtrl::CWndlessBtnCtrl(int normalImage, int pressedImage, int disabledImage, const RECT& imageRect,
                                 const RECT& margins)
    : m_pFontCache(CFontCache::Instance()),
      m_nImages{normalImage, pressedImage, disabledImage},
      m_rcImage(imageRect),
      m_rcMargins(margins) {}

void CWndlessBtnCtrl::SetPressed(BOOL pressed) {
    // Both sides are reduced to truth values, so pressing with 2 while TRUE is stored is no change
    // and sends no notification.
    if (!m_bMomentary || !pressed == !m_bPressed) return;
    m_bPressed = pressed ? TRUE : FALSE;
    m_bCaptionShown = TRUE;
    NotifyChanged(m_nNotifyMessage);
}

void CWndlessBtnCtrl::SetCaptionColors(COLORREF normal, COLORREF pressed, COLORREF disabled) {
    m_crCaption[kNormal] = normal;
    m_crCaption[kPressed] = pressed;
    m_crCaption[kDisabled] = disabled;
}

void CWndlessBtnCtrl::OnEnable(BOOL) { m_bCaptionShown = TRUE; }

void CWndlessBtnCtrl::UpdateLayout() {
    m_rcImageScaled = ScaleDesignRect(*this, m_rcImage);
    m_sizeRendered = {-1, -1};  // the font may have changed too: render the caption again
}

CWndlessBtnCtrl::State CWndlessBtnCtrl::CurrentState() const {
    // Disabled wins over pressed; outside momentary mode a check value of exactly 1 gives the
    // pressed look, while 2 shows the normal one.
    if (!IsEnabled()) return kDisabled;
    if (m_bMomentary ? m_bPressed : m_nChecked == 1) return kPressed;
    return kNormal;
}

void CWndlessBtnCtrl::RenderCaption(COLORREF color) {
    CGdipTextHelper2* font = m_pFontCache ? m_pFontCache->GetFont(kCaptionStyle, FALSE, m_dImageScaleY, 0.0) : nullptr;
    if (!font) return;
    // The colour goes on a copy: the cached style is shared with every other caption.
    CGdipTextHelper2 style;
    CopyTextStyle(&style, font);
    style.m_crText = color;
    style.m_nTextAlpha = 255;
    m_pCaption.reset(new CTextRenderRecord(kTextRenderSqueezed));
    // The text is laid out in the whole control rectangle, so Draw places the result at the
    // control's origin, not at the picture's.
    const RECT& r = Rect();
    m_pCaption->RenderSqueezed(&style, GetText(), DT_CENTER, r.right - r.left, r.bottom - r.top);
}

void CWndlessBtnCtrl::Draw(CDC* dc, const RECT*, const POINT* origin) {
    const POINT at = DrawOrigin(origin, Rect());
    const State state = CurrentState();
    if (m_nImages[state] != 0 && m_pImageCache) {
        CGdipImgHelper* image = m_pImageCache->GetImage(m_nImages[state], m_dImageScaleX, m_dImageScaleY);
        if (image)
            image->Draw(dc, at.x + m_rcImageScaled.left, at.y + m_rcImageScaled.top,
                        static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
    }
    // Rendered in the colour of the state it is drawn in, again only when that colour,
    // the text or the size changed; a state without a colour shows no caption.
    const COLORREF colour = m_bCaptionShown ? m_crCaption[state] : kNoCaptionColor;
    const RECT& r = Rect();
    const SIZE size = {r.right - r.left, r.bottom - r.top};
    // These stored values are the cache key: a press whose colour equals the normal one reuses the
    // caption, while the -1 sizes left by UpdateLayout match no real size.
    if (colour != m_crRendered || GetText() != m_strRendered || size.cx != m_sizeRendered.cx ||
        size.cy != m_sizeRendered.cy || m_dImageScaleY != m_dScaleRendered) {
        m_pCaption.reset();
        if (colour != kNoCaptionColor) RenderCaption(colour);
        m_crRendered = colour;
        m_strRendered = GetText();
        m_sizeRendered = size;
        m_dScaleRendered = m_dImageScaleY;
    }
    if (m_pCaption && m_pCaption->GetImage()) m_pCaption->GetImage()->DrawAt(dc, at.x, at.y, TRUE);
}
