// CGdipTextHelper2: the text style of an updater control (a GDI+ font in pixel units,
// a colour and an alpha) and its two ways of drawing a caption: laid out by DT_
// flags, or squeezed to the width of its rectangle. The download and copy managers
// hand it 8-bit texts in the ANSI code page; the firmware updater hands it UTF-16.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "classlib/Gdi.h"
#include "classlib/String.h"

namespace wizet {

// How a caption that may be too wide for its rectangle is drawn.
struct TextFitPlan {
    bool direct;      // fits: drawn straight into the rectangle
    int bitmapWidth;  // else rendered this wide apart, then squeezed to the rectangle
};
// A text of textWidth pixels (its widened bounds) in a rectangle rectWidth wide: it is
// drawn directly when it fits, else rendered at most twice the rectangle's width
// wide (the rest is cut) and squeezed.
TextFitPlan PlanTextFit(int textWidth, int rectWidth);

// The GDI+ layout that DT_ flags ask for (alignments, wrapping, trimming).
void ApplyFormatFlags(Gdiplus::StringFormat* format, UINT flags);

class CGdipTextHelper2 {
public:
    CGdipTextHelper2() = default;
    virtual ~CGdipTextHelper2();
    CGdipTextHelper2(const CGdipTextHelper2&) = delete;
    CGdipTextHelper2& operator=(const CGdipTextHelper2&) = delete;

    // Replaces the font: face (null: the default GUI font's face) at size pixels with
    // the style. An unknown face leaves no usable font: texts then draw nothing.
    void SetFont(LPCSTR face, float size, BOOL bold, BOOL italic, BOOL underline, BOOL strikeout);
    void SetFontWide(LPCWSTR face, float size, BOOL bold, BOOL italic, BOOL underline, BOOL strikeout);

    // The text laid out in the rectangle by the DT_ flags.
    void DrawText(CDC* dc, LPCSTR text, const RECT& rect, UINT flags);
    void DrawText(CDC* dc, LPCWSTR text, const RECT& rect, UINT flags);
    // The text fitted to the rectangle's width (see PlanTextFit), vertically centred.
    void DrawTextToBitmap(CDC* dc, LPCSTR text, const RECT& rect, UINT flags);
    void DrawTextToBitmap(CDC* dc, LPCWSTR text, const RECT& rect, UINT flags);

    bool HasUsableFont() const { return m_pFont && m_pFont->IsAvailable(); }
    const CString& GetFaceName() const { return m_strFace; }

    COLORREF m_textColor = 0;       // 0x00BBGGRR
    int m_nTextAlpha = 255;         // the owning control's layer alpha
    BOOL m_bAntiAlias = TRUE;       // anti-aliased text, else one bit per pixel
    float m_fFontSize = 0;          // pixels
    UINT16 m_nEmHeight = 0;         // design units of the style
    UINT16 m_nCellAscent = 0;
    UINT16 m_nCellDescent = 0;
    UINT16 m_nLineSpacing = 0;
    float m_fAscent = 0;            // pixels
    float m_fDescent = 0;
    float m_fLineSpacing = 0;

private:
    void DrawString(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::RectF& layout, UINT flags);
    void DrawOnDC(CDC* dc, const CString& text, const RECT& rect, UINT flags);
    void FitOnDC(CDC* dc, const CString& text, const RECT& rect, UINT flags);
    Gdiplus::TextRenderingHint RenderingHint() const {
        return m_bAntiAlias ? Gdiplus::TextRenderingHintAntiAlias : Gdiplus::TextRenderingHintSingleBitPerPixel;
    }

    Gdiplus::Font* m_pFont = nullptr;
    CString m_strFace;
};

// An ANSI text as UTF-16, converted with the ANSI code page.
CString AnsiToWide(LPCSTR text);

}  // namespace wizet
