// CWizetCaption: the text of a skinned button or label: font, colour, layout flags
// and mode, drawn through a CGdipTextHelper2 at the control's zoom. Texts are kept
// as UTF-16; 8-bit texts are taken in the ANSI code page.
#pragma once

#include <windows.h>

#include "classlib/Gdi.h"
#include "classlib/String.h"
#include "framework/drawing/GdipTextHelper2.h"

namespace wizet {

constexpr UINT kDefaultTextFormat = DT_VCENTER | DT_SINGLELINE;  // 0x24
constexpr int kTextModePlain = 0;
constexpr int kTextModeFitWidth = 1;

class CWizetCaption {
public:
    void SetText(LPCSTR text) { m_strText = AnsiToWide(text); }
    void SetText(LPCWSTR text) { m_strText = text ? text : L""; }
    // Stores the face (null: the default GUI font's) and style and makes the font at
    // size x zoom / 100.
    void SetFont(LPCWSTR face, float size, BOOL bold, BOOL italic, BOOL underline, BOOL strikeout);
    // The same with a face in the ANSI code page.
    void SetFontAnsi(LPCSTR face, float size, BOOL bold, BOOL italic, BOOL underline, BOOL strikeout) {
        if (!face) SetFont(nullptr, size, bold, italic, underline, strikeout);
        else SetFont(AnsiToWide(face), size, bold, italic, underline, strikeout);
    }
    void SetTextColor(COLORREF colour, int alpha) {
        m_text.m_textColor = colour;
        m_text.m_nTextAlpha = alpha;
    }
    // Makes the font again at the new zoom.
    void SetZoom(int percent);
    // The text in (x, y, width, height) at the alpha, by the mode: plain with the
    // format, or squeezed to the width. Nothing for an empty text.
    void Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha);

    const CString& GetText() const { return m_strText; }
    CGdipTextHelper2& TextHelper() { return m_text; }

    UINT m_nTextFormat = kDefaultTextFormat;
    int m_nTextMode = kTextModePlain;
    int m_nZoom = 100;
    CString m_strFace;
    bool m_bDefaultFace = false;
    float m_fFontSize = 0;
    BOOL m_bBold = FALSE, m_bItalic = FALSE, m_bUnderline = FALSE, m_bStrikeOut = FALSE;

private:
    void MakeFont();

    CGdipTextHelper2 m_text;
    CString m_strText;
};

}  // namespace wizet
