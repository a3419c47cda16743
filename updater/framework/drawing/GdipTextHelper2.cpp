/*
 * Builds a GDI+ font with its pixel measures and draws captions with it, either laid out by DT_
 * flags or squeezed into a width. SetFont must succeed before anything is drawn; without a usable
 * font the drawing calls return silently. The fitting path measures the text first, then either
 * joins the direct path or renders into a bitmap of its own and shrinks that into the rectangle.
 * Both paths end in the same DrawString, so colour, alpha and flags act alike in them.
 */
#include "framework/drawing/GdipTextHelper2.h"

#include <memory>

#include "classlib/DibSurface.h"
#include "classlib/Rounding.h"

namespace wizet {

CString AnsiToWide(LPCSTR text) {
    if (!text || !*text) return CString();
    // The length of -1 makes the count include the terminating zero. A result of 1 is thus an
    // empty text and 0 a failed conversion, and both give an empty string.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1) return CString();
    CString wide;
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.GetBuffer(length), length);
    wide.ReleaseBuffer();
    return wide;
}

// For a rectangle 100 wide, a text of 90 is drawn directly, one of 150 is rendered 150 wide and
// squeezed to 100, and one of 300 is rendered only 200 wide, so that glyphs never shrink below
// half their width. A rectangle of width 0 gives a limit of 0, at which FitOnDC stops.
TextFitPlan PlanTextFit(int textWidth, int rectWidth) {
    if (rectWidth >= textWidth) return {true, textWidth};
    const int limit = static_cast<int>(2.0 * rectWidth + 0.5);
    return {false, textWidth < limit ? textWidth : limit};
}

void ApplyFormatFlags(Gdiplus::StringFormat* format, UINT flags) {
    if (!format) return;
    // DT_LEFT and DT_TOP have the value 0 and cannot be tested for, so they are what remains when
    // no other flag is set. Centring wins when it is combined with DT_RIGHT.
    if (flags & DT_CENTER) format->SetAlignment(Gdiplus::StringAlignmentCenter);
    else if (flags & DT_RIGHT) format->SetAlignment(Gdiplus::StringAlignmentFar);
    else format->SetAlignment(Gdiplus::StringAlignmentNear);

    // A single line with DT_BOTTOM stays at the near edge here, because DrawString has already
    // moved its layout box down to the bottom. Aligning it far as well would place it twice.
    if (flags & DT_VCENTER) format->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    else if ((flags & DT_BOTTOM) && !(flags & DT_SINGLELINE)) format->SetLineAlignment(Gdiplus::StringAlignmentFar);
    else format->SetLineAlignment(Gdiplus::StringAlignmentNear);

    // NoClip lets parts of glyphs reach beyond the layout box instead of being cut at its edge.
    if (flags & DT_SINGLELINE) format->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip);
    else format->SetFormatFlags(Gdiplus::StringFormatFlagsNoClip);

    if (flags & DT_END_ELLIPSIS) format->SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    else if (flags & DT_PATH_ELLIPSIS) format->SetTrimming(Gdiplus::StringTrimmingEllipsisPath);
    else format->SetTrimming(Gdiplus::StringTrimmingCharacter);
}

CGdipTextHelper2::~CGdipTextHelper2() { delete m_pFont; }

void CGdipTextHelper2::SetFont(LPCSTR face, float size, BOOL bold, BOOL italic, BOOL underline, BOOL strikeout) {
    // A null face must be passed on as null. AnsiToWide would turn it into an empty string, which
    // no longer selects the default GUI font.
    if (!face) {
        SetFontWide(nullptr, size, bold, italic, underline, strikeout);
        return;
    }
    SetFontWide(AnsiToWide(face), size, bold, italic, underline, strikeout);
}

void CGdipTextHelper2::SetFontWide(LPCWSTR face, float size, BOOL bold, BOOL italic, BOOL underline,
                                   BOOL strikeout) {
    if (!face) {
        LOGFONTW logFont = {};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
        m_strFace = logFont.lfFaceName;
    } else {
        m_strFace = face;
    }
    // The old font and its measures go before the new family is looked up, so the early returns
    // below cannot leave values of the previous font behind. The face name is already the new one,
    // even when no such family exists.
    delete m_pFont;
    m_pFont = nullptr;
    m_fFontSize = 0;
    m_nEmHeight = m_nCellAscent = m_nCellDescent = m_nLineSpacing = 0;
    m_fAscent = m_fDescent = m_fLineSpacing = 0;

    const INT style = (bold ? Gdiplus::FontStyleBold : 0) | (italic ? Gdiplus::FontStyleItalic : 0) |
                      (underline ? Gdiplus::FontStyleUnderline : 0) | (strikeout ? Gdiplus::FontStyleStrikeout : 0);
    Gdiplus::FontFamily family(m_strFace);
    if (family.GetLastStatus() != Gdiplus::Ok) return;
    m_pFont = new Gdiplus::Font(&family, size, style, Gdiplus::UnitPixel);
    // The font object is kept even when it is unavailable; HasUsableFont then reports false and
    // the measures stay 0.
    if (!m_pFont->IsAvailable()) return;

    m_fFontSize = m_pFont->GetSize();
    m_nEmHeight = family.GetEmHeight(style);
    m_nCellAscent = family.GetCellAscent(style);
    m_nCellDescent = family.GetCellDescent(style);
    m_nLineSpacing = family.GetLineSpacing(style);
    // Turns design units into pixels: an ascent of 1536 in an em of 2048 is 12 pixels at size 16.
    // The test keeps an em height of 0 from being divided by.
    if (m_nEmHeight) {
        m_fAscent = m_nCellAscent * m_fFontSize / m_nEmHeight;
        m_fDescent = m_nCellDescent * m_fFontSize / m_nEmHeight;
        m_fLineSpacing = m_nLineSpacing * m_fFontSize / m_nEmHeight;
    }
}

// Uses m_pFont without a check, so callers must have tested HasUsableFont first.
void CGdipTextHelper2::DrawString(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::RectF& rect,
                                  UINT flags) {
    graphics.SetTextRenderingHint(RenderingHint());
    Gdiplus::RectF layout = rect;
    if ((flags & DT_BOTTOM) && (flags & DT_SINGLELINE)) {
        // One line sitting on the rectangle's bottom.
        layout.Height = m_fAscent + m_fDescent;
        // With a rectangle from 10 to 40, an ascent of 12 and a descent of 4, the box is 16 high
        // and starts at 24.
        layout.Y = rect.GetBottom() - layout.Height;
    }
    Gdiplus::StringFormat format;
    ApplyFormatFlags(&format, flags);
    // Clamped before the cast, since a byte would wrap: 300 would become 44 instead of fully
    // opaque.
    const BYTE alpha = static_cast<BYTE>(m_nTextAlpha < 0 ? 0 : m_nTextAlpha > 255 ? 255 : m_nTextAlpha);
    Gdiplus::SolidBrush brush(
        Gdiplus::Color(alpha, GetRValue(m_textColor), GetGValue(m_textColor), GetBValue(m_textColor)));
    graphics.DrawString(text, text.GetLength(), m_pFont, layout, &format, &brush);
}

void CGdipTextHelper2::DrawText(CDC* dc, LPCSTR text, const RECT& rect, UINT flags) {
    DrawOnDC(dc, AnsiToWide(text), rect, flags);
}

void CGdipTextHelper2::DrawText(CDC* dc, LPCWSTR text, const RECT& rect, UINT flags) {
    DrawOnDC(dc, CString(text), rect, flags);
}

void CGdipTextHelper2::DrawTextToBitmap(CDC* dc, LPCSTR text, const RECT& rect, UINT flags) {
    FitOnDC(dc, AnsiToWide(text), rect, flags);
}

void CGdipTextHelper2::DrawTextToBitmap(CDC* dc, LPCWSTR text, const RECT& rect, UINT flags) {
    FitOnDC(dc, CString(text), rect, flags);
}

void CGdipTextHelper2::DrawOnDC(CDC* dc, const CString& text, const RECT& rect, UINT flags) {
    if (!dc || !dc->GetSafeHdc() || !HasUsableFont() || text.IsEmpty()) return;
    auto graphics = CSurfaceGraphics::FromDC(dc->GetSafeHdc());
    if (!graphics) return;
    const Gdiplus::RectF layout(static_cast<float>(rect.left), static_cast<float>(rect.top),
                                static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top));
    DrawString(graphics->Get(), text, layout, flags);
}

void CGdipTextHelper2::FitOnDC(CDC* dc, const CString& text, const RECT& rect, UINT flags) {
    if (!dc || !dc->GetSafeHdc() || !HasUsableFont() || text.IsEmpty()) return;
    auto graphics = CSurfaceGraphics::FromDC(dc->GetSafeHdc());
    if (!graphics) return;

    // Measured from an origin rather than in a box one line high (font size x 1.2):
    // such a box is lower than some fonts' line spacing, and some GDI+
    // implementations (Wine's among them) then measure no line at all. A box as wide
    // as font size x characters never limits a single line anyway.
    Gdiplus::RectF measured;
    Gdiplus::StringFormat defaultFormat;
    graphics->Get().MeasureString(text, text.GetLength(), m_pFont, Gdiplus::PointF(0, 0), &defaultFormat, &measured);
    // The edges are rounded one by one and the size is taken from their difference, so width and
    // height are whole pixels.
    const int left = RoundHalfUp(measured.X);
    const int top = RoundHalfUp(measured.Y);
    int right = RoundHalfUp(measured.GetRight());
    const int bottom = RoundHalfUp(measured.GetBottom());
    // Adds a quarter of the font size to the right edge: at size 12, an edge of 80 becomes 83. A
    // text that only just fits by its measured width can therefore still be squeezed.
    right = TruncateTowardZero(m_fFontSize * 0.25 + right);  // room for the last glyph's overhang

    const int rectWidth = rect.right - rect.left;
    const TextFitPlan plan = PlanTextFit(right - left, rectWidth);
    // A text that fits follows the flags in the full rectangle, including its vertical alignment,
    // whereas the squeezed one below is always centred vertically.
    if (plan.direct) {
        DrawOnDC(dc, text, rect, flags);
        return;
    }
    const int height = bottom - top;
    // A bitmap needs at least one pixel each way; an empty rectangle or a text measured as flat
    // draws nothing.
    if (plan.bitmapWidth <= 0 || height <= 0) return;
    Gdiplus::Bitmap apart(plan.bitmapWidth, height, PixelFormat32bppARGB);
    {
        // The inner Graphics must be gone before the bitmap is drawn from, so it lives in its own
        // block.
        Gdiplus::Graphics inner(&apart);
        // Alpha 0 leaves the background see-through, so only the glyphs cover what is already on
        // the target.
        inner.Clear(Gdiplus::Color(0x00FFFFFF));
        inner.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        inner.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        DrawString(inner, text,
                   Gdiplus::RectF(0, 0, static_cast<float>(plan.bitmapWidth), static_cast<float>(height)), flags);
    }
    // These modes govern the shrinking of the bitmap, which happens in the DrawImage call below.
    graphics->Get().SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics->Get().SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    // In a rectangle from 10 to 40, a text 20 high starts at 15. One 36 high starts at 7, sticking
    // out above and below by the same amount.
    const int y = rect.top + (rect.bottom - rect.top - height) / 2;
    // Only the width is squeezed; the height stays as measured, so the line keeps its size from
    // top to bottom.
    graphics->Get().DrawImage(&apart, Gdiplus::Rect(rect.left, y, rectWidth, height));
}

}  // namespace wizet
