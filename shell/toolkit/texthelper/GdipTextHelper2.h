// CGdipTextHelper2: a text style (GDI+ font from face, pixel size and style bits,
// colour with alpha, optional soft shadow) and the drawing of a string into a
// rectangle laid out by DrawText-style flags.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "classlib/Gdi.h"
#include "classlib/String.h"

// Shadow colour that means "the inverse of the text colour".
constexpr COLORREF kInverseTextColor = static_cast<COLORREF>(-1);

class CGdipTextHelper2 {
public:
    CGdipTextHelper2() = default;
    // A bold font of that face (null: the default GUI face) and pixel size, white text.
    CGdipTextHelper2(LPCWSTR face, float size);
    virtual ~CGdipTextHelper2();
    CGdipTextHelper2(const CGdipTextHelper2&) = delete;
    CGdipTextHelper2& operator=(const CGdipTextHelper2&) = delete;

    // Replaces the font and its metrics. A face GDI+ does not know leaves no usable
    // font and every metric 0.
    void SetFont(LPCWSTR face, float size, BOOL bold, BOOL italic, BOOL underline, BOOL strikeout);
    // The face name of the stock DEFAULT_GUI_FONT.
    static CString GetDefaultFaceName();
    // Alignment, wrapping and trimming of a string format from DT_ flags (DT_CENTER,
    // DT_RIGHT, DT_VCENTER, DT_BOTTOM, DT_SINGLELINE, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS).
    static void ApplyFormatFlags(Gdiplus::StringFormat* format, UINT flags);

    // Draws the text with its shadow into the rectangle of the device context.
    void DrawText(CDC* dc, LPCWSTR text, const RECT& rect, UINT flags);
    // The shadow passes, then the text.
    void DrawTextOnGraphics(Gdiplus::Graphics* graphics, LPCWSTR text, const RECT& rect, UINT flags);
    // One pass of the text in the current colour and alpha.
    void RenderString(const RECT& rect, LPCWSTR text, Gdiplus::Graphics* graphics, UINT flags);

    Gdiplus::TextRenderingHint RenderingHint() const {
        return m_bAntiAlias ? Gdiplus::TextRenderingHintAntiAlias : Gdiplus::TextRenderingHintSingleBitPerPixel;
    }

    BOOL m_bBold = FALSE;
    BOOL m_bItalic = FALSE;
    BOOL m_bUnderline = FALSE;
    BOOL m_bStrikeout = FALSE;
    Gdiplus::Font* m_pFont = nullptr;  // owned
    COLORREF m_crText = 0;
    int m_nTextAlpha = 255;
    BOOL m_bAntiAlias = TRUE;
    float m_fHorizontalScale = 1.0f;  // DrawText stretches horizontally; the layout compensates
    CString m_strFace;
    float m_fSize = 0;                // requested em size in pixels
    float m_fRotation = 0;            // degrees; only the transformed text drawing uses it
    float m_fTranslateX = 0;
    float m_fTranslateY = 0;
    float m_fFontSize = 0;            // em size GDI+ reports back
    UINT16 m_nEmHeight = 0;           // design units, for the current style
    UINT16 m_nCellAscent = 0;
    float m_fAscent = 0;              // pixels
    UINT16 m_nCellDescent = 0;
    float m_fDescent = 0;
    UINT16 m_nLineSpacing = 0;
    float m_fLineSpacing = 0;
    BOOL m_bShadow = FALSE;
    COLORREF m_crShadow = kInverseTextColor;
    int m_nShadowAlpha = 255;
    int m_nShadowOffset = 1;  // sharp pass, down and right; 0 draws none
    int m_nShadowBlur = 1;    // above 1: a soft pass drawn at 1/blur size and stretched back

private:
    void DrawSoftShadow(Gdiplus::Graphics* graphics, LPCWSTR text, const RECT& rect, UINT flags);
};

// The default GUI face name; empty when there is no stock font.
void GetDefaultGuiFontFace(CString& face);

// Pixel size of the text in the helper's font (0 x 0 without a DC or font).
void MeasureTextSize(CGdipTextHelper2* helper, CDC* dc, LPCWSTR text, int* width, int* height);

// The bounding box of the text in the helper's font laid out in a box `width` pixels
// wide and 1.2 font sizes high, as the measuring of single lines does; a line taller
// than that box is still measured. False without a font or when GDI+ fails.
bool MeasureTextBounds(Gdiplus::Graphics& graphics, const CGdipTextHelper2& helper, LPCWSTR text, Gdiplus::REAL width,
                       Gdiplus::RectF* bounds);

// The helper's text (with its shadow) laid out in rect as on an untransformed graphics
// and shown through the transform, which may squeeze one axis more than the other;
// the graphics' own transform is kept.
void DrawTextThroughTransform(CGdipTextHelper2* helper, Gdiplus::Graphics* graphics, LPCWSTR text, const RECT& rect,
                              UINT flags, const Gdiplus::Matrix& transform);
