/*
 * Splits a number into three digits and paints each as a picture stretched into its own cell over
 * a background. SetValue stores the split and notifies, UpdateLayout scales the cells, and Draw
 * combines the two, so the cells stay empty until the first layout.
 */
#include "controls/WndlessSmallIndicator.h"

namespace {
// Design geometry: the background and the hundreds, tens and units cells.
constexpr RECT kBackground = {0, 0, 100, 34};
// Each cell is 20 by 32 units with a one-unit gap between neighbours; at scale 2 the tens cell
// becomes {116, 2, 156, 66}.
constexpr RECT kDigitCells[3] = {{37, 1, 57, 33}, {58, 1, 78, 33}, {79, 1, 99, 33}};

void DrawStretched(CGdipImgHelper* image, CDC* dc, POINT at, const RECT& r) {
    if (image) image->Draw(dc, at.x + r.left, at.y + r.top, r.right - r.left, r.bottom - r.top);
}
}  // namespace

CWndlessSmallIndicator::CWndlessSmallIndicator(int enabledImage, int disabledImage, UINT notifyMessage)
    : m_nEnabledImage(enabledImage), m_nDisabledImage(disabledImage), m_nNotifyMessage(notifyMessage) {}

void CWndlessSmallIndicator::SetValue(int value) {
    m_nValue = value;
    // Division truncates toward zero: 1234 gives 12, 3 and 4, while -123 gives -1, -2 and -3.
    const int hundreds = value / 100;
    const int rest = value - 100 * hundreds;
    m_nDigits[0] = hundreds;
    m_nDigits[1] = rest / 10;
    m_nDigits[2] = rest % 10;
    NotifyChanged(m_nNotifyMessage);
}

void CWndlessSmallIndicator::OnEnable(BOOL) { NotifyChanged(m_nNotifyMessage); }

void CWndlessSmallIndicator::UpdateLayout() {
    m_rcBackground = ScaleDesignRect(*this, kBackground);
    for (int i = 0; i < 3; ++i) m_rcDigits[i] = ScaleDesignRect(*this, kDigitCells[i]);
}

void CWndlessSmallIndicator::Draw(CDC* dc, const RECT*, const POINT* origin) {
    if (!m_pImageCache) return;
    const POINT at = DrawOrigin(origin, Rect());
    const BOOL enabled = IsEnabled();
    DrawStretched(m_pImageCache->GetImage(enabled ? m_nEnabledImage : m_nDisabledImage, m_dImageScaleX,
                                          m_dImageScaleY),
                  dc, at, m_rcBackground);
    if (!enabled) return;
    for (int i = 0; i < 3; ++i) {
        // The substitution affects the picture only: 1234 appears as 034 while GetDigit(0) still
        // returns 12.
        const int digit = m_nDigits[i] >= 0 && m_nDigits[i] <= 9 ? m_nDigits[i] : 0;
        DrawStretched(m_pImageCache->GetImage(kDigitImageBase + digit, m_dImageScaleX, m_dImageScaleY), dc, at,
                      m_rcDigits[i]);
    }
}
