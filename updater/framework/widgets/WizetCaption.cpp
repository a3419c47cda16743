/*
 * Keeps the font size unscaled and makes the font from it again at each change of font or zoom, so
 * zooms do not add up: size 12 at 150 gives 18.
 */
#include "framework/widgets/WizetCaption.h"

namespace wizet {

void CWizetCaption::SetFont(LPCWSTR face, float size, BOOL bold, BOOL italic, BOOL underline, BOOL strikeout) {
    m_bDefaultFace = face == nullptr;
    m_strFace = face ? face : L"";
    m_fFontSize = size;
    m_bBold = bold;
    m_bItalic = italic;
    m_bUnderline = underline;
    m_bStrikeOut = strikeout;
    MakeFont();
}

void CWizetCaption::SetZoom(int percent) {
    m_nZoom = percent;
    MakeFont();
}

void CWizetCaption::MakeFont() {
    m_text.SetFontWide(m_bDefaultFace ? nullptr : m_strFace.GetString(), m_fFontSize * m_nZoom / 100.0f, m_bBold,
                       m_bItalic, m_bUnderline, m_bStrikeOut);
}

void CWizetCaption::Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) {
    if (m_strText.IsEmpty()) return;
    const RECT rect = {x, y, x + width, y + height};
    // The alpha of the layer replaces the one given to SetTextColor.
    m_text.m_nTextAlpha = alpha;
    if (m_nTextMode == kTextModeFitWidth) m_text.DrawTextToBitmap(dc, m_strText.GetString(), rect, m_nTextFormat);
    else m_text.DrawText(dc, m_strText.GetString(), rect, m_nTextFormat);
}

}  // namespace wizet
