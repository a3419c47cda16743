/*
 * Draws and measures text with GDI+, using the font, colours, shadow and horizontal scale held in
 * a helper object. SetFont builds the font and the pixel metrics that drawing and measuring read
 * later. DrawText opens a graphics on the DC and hands over to DrawTextOnGraphics, which lays down
 * the shadow passes and then the text, each through RenderString. RenderString takes its colour
 * from the members, so the shadow passes swap them for a while; one helper must not draw on two
 * threads at once. DrawTextThroughTransform chooses between drawing directly and going through a
 * picture.
 */
#include "texthelper/GdipTextHelper2.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "classlib/DibSurface.h"
#include "classlib/Rounding.h"

namespace {

// The channels are taken out one by one because COLORREF keeps red in the low byte and ARGB keeps
// blue there. The cast keeps the low eight bits of alpha, so 256 would come out as 0, fully
// transparent.
Gdiplus::Color ToArgb(COLORREF colour, int alpha) {
    return Gdiplus::Color(static_cast<BYTE>(alpha), GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// White gives black and the other way round, but a middle grey hardly changes: 128 becomes 127.
COLORREF Inverse(COLORREF colour) {
    return RGB(255 - GetRValue(colour), 255 - GetGValue(colour), 255 - GetBValue(colour));
}

bool IsEmptyText(LPCWSTR text) { return !text || !*text; }

}  // namespace

CGdipTextHelper2::CGdipTextHelper2(LPCWSTR face, float size) {
    // SetFont deletes the previous m_pFont, so that member must already be null when this body
    // starts. The first font is bold.
    SetFont(face, size, TRUE, FALSE, FALSE, FALSE);
    m_crText = RGB(255, 255, 255);
    m_nTextAlpha = 255;
}

CGdipTextHelper2::~CGdipTextHelper2() {
    delete m_pFont;
}

// Reads the face name out of the stock GUI font; the result is empty when the font cannot be read.
CString CGdipTextHelper2::GetDefaultFaceName() {
    LOGFONTW font = {};
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    if (!stock || !GetObjectW(stock, sizeof(font), &font)) return CString();
    return CString(font.lfFaceName);
}

void GetDefaultGuiFontFace(CString& face) {
    face = CGdipTextHelper2::GetDefaultFaceName();
}

// Replaces the font and recomputes its metrics; a null face selects the default GUI face. The size
// is in pixels. The metrics are cleared first, so a font that fails to build leaves them at zero
// instead of keeping the old font's values.
void CGdipTextHelper2::SetFont(LPCWSTR face, float size, BOOL bold, BOOL italic, BOOL underline, BOOL strikeout) {
    m_fSize = size;
    m_bBold = bold;
    m_bItalic = italic;
    m_bUnderline = underline;
    m_bStrikeout = strikeout;
    m_strFace = face ? CString(face) : GetDefaultFaceName();
    delete m_pFont;
    m_pFont = nullptr;
    m_fFontSize = m_fAscent = m_fDescent = m_fLineSpacing = 0;
    m_nEmHeight = m_nCellAscent = m_nCellDescent = m_nLineSpacing = 0;

    Gdiplus::FontFamily family(m_strFace, nullptr);
    const INT style = (bold ? Gdiplus::FontStyleBold : 0) | (italic ? Gdiplus::FontStyleItalic : 0) |
                      (underline ? Gdiplus::FontStyleUnderline : 0) | (strikeout ? Gdiplus::FontStyleStrikeout : 0);
    m_pFont = new Gdiplus::Font(&family, size, style, Gdiplus::UnitPixel);
    // On failure m_pFont stays non-null, so the pointer alone does not show that the font is
    // usable; an m_fFontSize of 0 does.
    if (!m_pFont || m_pFont->GetLastStatus() != Gdiplus::Ok || family.GetLastStatus() != Gdiplus::Ok) return;
    m_fFontSize = m_pFont->GetSize();
    m_nEmHeight = family.GetEmHeight(style);
    m_nCellAscent = family.GetCellAscent(style);
    m_nCellDescent = family.GetCellDescent(style);
    m_nLineSpacing = family.GetLineSpacing(style);
    // The em height is the divisor below.
    if (!m_nEmHeight) return;
    // The family reports its metrics in design units, and size / em height turns them into pixels:
    // an ascent of 1900 in an em of 2048 at 16 pixels gives 1900 * 16 / 2048, about 14.8.
    m_fAscent = m_nCellAscent * m_fFontSize / m_nEmHeight;
    m_fDescent = m_nCellDescent * m_fFontSize / m_nEmHeight;
    m_fLineSpacing = m_nLineSpacing * m_fFontSize / m_nEmHeight;
}

// Translates DrawText-style DT_ flags into a GDI+ format. Where flags conflict the first one
// tested wins: centre over right, vertical centre over bottom, end ellipsis over path ellipsis.
void CGdipTextHelper2::ApplyFormatFlags(Gdiplus::StringFormat* format, UINT flags) {
    if (!format) return;
    const bool singleLine = (flags & DT_SINGLELINE) != 0;
    format->SetAlignment((flags & DT_CENTER)  ? Gdiplus::StringAlignmentCenter
                         : (flags & DT_RIGHT) ? Gdiplus::StringAlignmentFar
                                              : Gdiplus::StringAlignmentNear);
    // A single bottom line is placed by RenderString itself, so it stays Near here.
    format->SetLineAlignment((flags & DT_VCENTER)                 ? Gdiplus::StringAlignmentCenter
                             : ((flags & DT_BOTTOM) && !singleLine) ? Gdiplus::StringAlignmentFar
                                                                    : Gdiplus::StringAlignmentNear);
    // Text wraps unless DT_SINGLELINE is given; DT_WORDBREAK is not looked at. NoClip lets glyph
    // parts that reach beyond the box still show.
    format->SetFormatFlags(singleLine ? (Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip)
                                      : Gdiplus::StringFormatFlagsNoClip);
    format->SetTrimming((flags & DT_END_ELLIPSIS)    ? Gdiplus::StringTrimmingEllipsisCharacter
                        : (flags & DT_PATH_ELLIPSIS) ? Gdiplus::StringTrimmingEllipsisPath
                                                     : Gdiplus::StringTrimmingCharacter);
}

void CGdipTextHelper2::DrawText(CDC* dc, LPCWSTR text, const RECT& rect, UINT flags) {
    auto graphics = CSurfaceGraphics::FromDC(dc ? dc->GetSafeHdc() : nullptr);
    if (!graphics) return;
    graphics->Get().SetTextRenderingHint(RenderingHint());
    // Prepending makes the scale act on the text's coordinates before any transform already set.
    // RenderString divides the box by the same factor, so the glyphs are narrowed or widened while
    // the box stays in place.
    if (m_fHorizontalScale != 1.0f) graphics->Get().ScaleTransform(m_fHorizontalScale, 1.0f, Gdiplus::MatrixOrderPrepend);
    DrawTextOnGraphics(&graphics->Get(), text, rect, flags);
}

// Shadows go first so that the text covers them. A blur above 1 draws the soft shadow and a
// non-zero offset draws a sharp copy; with both set, both are drawn.
void CGdipTextHelper2::DrawTextOnGraphics(Gdiplus::Graphics* graphics, LPCWSTR text, const RECT& rect, UINT flags) {
    if (!graphics) return;
    if (m_bShadow) {
        const COLORREF textColour = m_crText;
        const int textAlpha = m_nTextAlpha;
        // RenderString has no colour parameter, so the shadow's colour and alpha stand in for the
        // text's until they are put back below. kInverseTextColor is a marker, not a colour to
        // draw with.
        m_crText = m_crShadow == kInverseTextColor ? Inverse(textColour) : m_crShadow;
        m_nTextAlpha = m_nShadowAlpha;
        if (m_nShadowBlur > 1) DrawSoftShadow(graphics, text, rect, flags);
        if (m_nShadowOffset != 0) {
            RECT moved = rect;
            OffsetRect(&moved, m_nShadowOffset, m_nShadowOffset);
            RenderString(moved, text, graphics, flags);
        }
        m_crText = textColour;
        m_nTextAlpha = textAlpha;
    }
    RenderString(rect, text, graphics, flags);
}

// The text drawn small (1/blur of the size) and stretched back with bicubic
// interpolation, which blurs it.
void CGdipTextHelper2::DrawSoftShadow(Gdiplus::Graphics* graphics, LPCWSTR text, const RECT& rect, UINT flags) {
    const int blur = m_nShadowBlur;
    // A box 100 pixels wide with a blur of 3 gives a picture 33 pixels wide.
    const int width = RoundHalfUp(static_cast<double>(rect.right - rect.left) / blur);
    const int height = RoundHalfUp(static_cast<double>(rect.bottom - rect.top) / blur);
    Gdiplus::Bitmap small(width, height, PixelFormat32bppARGB);
    // Without the small picture the soft shadow is left out; the caller still draws the text.
    if (small.GetLastStatus() != Gdiplus::Ok) return;
    {
        // The inner scope ends this graphics before the picture is used as a source, so its
        // drawing is finished by then.
        Gdiplus::Graphics g(&small);
        g.SetTextRenderingHint(RenderingHint());
        // The shift is added after the shrinking, so it counts in small pixels. With offset 2 and
        // blur 4 it is 0.5 + 0.5 = 1 small pixel, which stretches back to 4: the offset of 2 plus
        // half a small pixel.
        const Gdiplus::REAL d = static_cast<Gdiplus::REAL>(m_nShadowOffset) / blur + 0.5f;
        Gdiplus::Matrix shrink(1.0f / blur, 0, 0, 1.0f / blur, d, d);
        g.SetTransform(&shrink);
        RECT atOrigin = rect;
        // The picture covers just the rectangle, so the text has to start at its origin; shadow
        // falling outside the picture is cut off.
        OffsetRect(&atOrigin, -rect.left, -rect.top);
        RenderString(atOrigin, text, &g, flags);
    }
    // The graphics belongs to the caller, so its interpolation mode is put back after the stretch.
    const Gdiplus::InterpolationMode before = graphics->GetInterpolationMode();
    graphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    const Gdiplus::RectF target(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
                                static_cast<Gdiplus::REAL>(rect.right - rect.left),
                                static_cast<Gdiplus::REAL>(rect.bottom - rect.top));
    // The target is the full rectangle rather than width * blur, so the rounding above does not
    // change the shadow's extent: 33 pixels stretch to 100, not 99.
    graphics->DrawImage(&small, target, 0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height),
                        Gdiplus::UnitPixel);
    graphics->SetInterpolationMode(before);
}

// The common end of the text and shadow passes: it works out the layout box, then draws with the
// current m_crText and m_nTextAlpha.
void CGdipTextHelper2::RenderString(const RECT& rect, LPCWSTR text, Gdiplus::Graphics* graphics, UINT flags) {
    if (IsEmptyText(text) || !graphics || !m_pFont) return;
    Gdiplus::REAL left = static_cast<Gdiplus::REAL>(rect.left);
    Gdiplus::REAL width = static_cast<Gdiplus::REAL>(rect.right - rect.left);
    if (m_fHorizontalScale != 1.0f) {
        // DrawText's world scale maps this box back onto the requested pixels.
        left = static_cast<Gdiplus::REAL>(RoundHalfUp(rect.left / m_fHorizontalScale));
        // With a scale of 0.5, a box at 30 and 100 wide is laid out at 60 and 200 wide, which the
        // transform halves again.
        width = static_cast<Gdiplus::REAL>(RoundHalfUp((rect.right - rect.left) / m_fHorizontalScale));
    }
    // The box starts half a pixel below the rectangle's top; the bottom-aligned case keeps the
    // same half pixel.
    Gdiplus::REAL top = rect.top + 0.5f;
    Gdiplus::REAL height = static_cast<Gdiplus::REAL>(rect.bottom - rect.top);
    if ((flags & DT_BOTTOM) && (flags & DT_SINGLELINE)) {  // the line's cell sits on the bottom edge
        // With bottom 40, ascent 15 and descent 4 the box is 19 high and starts at 21.5. It is no
        // taller than the line's cell, so this placement also prevails when DT_VCENTER is set.
        height = m_fAscent + m_fDescent;
        top = rect.bottom + 0.5f - height;
    }
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    ApplyFormatFlags(&format, flags);
    Gdiplus::SolidBrush brush(ToArgb(m_crText, m_nTextAlpha));
    graphics->DrawString(text, -1, m_pFont, Gdiplus::RectF(left, top, width, height), &format, &brush);
}

bool MeasureTextBounds(Gdiplus::Graphics& graphics, const CGdipTextHelper2& helper, LPCWSTR text, Gdiplus::REAL width,
                       Gdiplus::RectF* bounds) {
    // On true, bounds holds the layout box of the text in a box of the given width. No format
    // flags are applied, so long text wraps at that width.
    if (!helper.m_pFont || !bounds) return false;
    const Gdiplus::REAL size = helper.m_fFontSize;
    // Null is measured as an empty string instead of being handed to GDI+.
    const LPCWSTR measured = text ? text : L"";
    if (graphics.MeasureString(measured, -1, helper.m_pFont, Gdiplus::RectF(0, 0, width, size * 1.2f), bounds) !=
        Gdiplus::Ok)
        return false;
    // Some GDI+ implementations (Wine's) drop a line that is a little taller than the
    // box and report nothing; a face with tall lines would then measure empty.
    if (bounds->Height <= 0 && !IsEmptyText(measured)) {
        // At size 20 the first box is 24 high. If the face's line spacing is 45, the second is
        // max(40, 46) = 46, enough for one whole line.
        const Gdiplus::REAL lineBox = std::max(2.0f * size, helper.m_fLineSpacing + 1.0f);
        return graphics.MeasureString(measured, -1, helper.m_pFont, Gdiplus::RectF(0, 0, width, lineBox), bounds) ==
               Gdiplus::Ok;
    }
    return true;
}

namespace {

// The bounding box GDI+ gives the text in the helper's font, laid out in a box
// layoutChars font sizes wide; false without a DC or a font.
bool MeasureBoundingBox(CGdipTextHelper2* helper, CDC* dc, LPCWSTR text, int layoutChars, Gdiplus::RectF* box) {
    if (!helper || !helper->m_pFont) return false;
    auto graphics = CSurfaceGraphics::FromDC(dc ? dc->GetSafeHdc() : nullptr);
    if (!graphics) return false;
    // This is the hint DrawText uses too; glyph widths can depend on it, so a different one could
    // make measured and drawn text disagree.
    graphics->Get().SetTextRenderingHint(helper->RenderingHint());
    return MeasureTextBounds(graphics->Get(), *helper, text, layoutChars * helper->m_fFontSize, box);
}

// Counts UTF-16 units, so a surrogate pair counts as two, which only widens the layout box.
int TextLength(LPCWSTR text) { return text ? static_cast<int>(wcslen(text)) : 0; }

// Whether the transform scales both axes alike (turned, moved and zoomed only).
bool KeepsProportions(const Gdiplus::Matrix& transform) {
    Gdiplus::REAL e[6] = {};
    transform.GetElements(e);
    // The first two pairs of elements are the images of the x and y axes. Equal lengths mean equal
    // scaling, and a zero dot product means no skew. A turn of 30 degrees with zoom 2 gives
    // lengths 2 and 2 and product 0, so it passes; stretching x alone by 2 gives 2 and 1 and
    // fails.
    const double xScale = std::hypot(e[0], e[1]), yScale = std::hypot(e[2], e[3]);
    return std::fabs(xScale - yScale) < 1e-4 && std::fabs(e[0] * e[2] + e[1] * e[3]) < 1e-4;
}

}  // namespace

void MeasureTextSize(CGdipTextHelper2* helper, CDC* dc, LPCWSTR text, int* width, int* height) {
    // Cleared before anything can fail, so a missing helper, font or DC yields a size of 0 by 0.
    // Either pointer may be null.
    if (width) *width = 0;
    if (height) *height = 0;
    // Allows two font sizes of width per character, and at least two in all, to keep a line from
    // wrapping: "OK" at 16 pixels is laid out in 4 * 16 = 64 pixels.
    const int chars = TextLength(text) * 2 < 2 ? 2 : TextLength(text) * 2;
    Gdiplus::RectF box;
    if (!MeasureBoundingBox(helper, dc, text, chars, &box)) return;
    if (width) *width = RoundHalfUp((box.X + box.Width) - box.X);
    if (height) *height = RoundHalfUp((box.Y + box.Height) - box.Y);
}

// The transform replaces the one set on the graphics rather than combining with it, and the old
// one is put back afterwards.
void DrawTextThroughTransform(CGdipTextHelper2* helper, Gdiplus::Graphics* graphics, LPCWSTR text, const RECT& rect,
                              UINT flags, const Gdiplus::Matrix& transform) {
    if (!helper || !graphics || IsEmptyText(text)) return;
    Gdiplus::Matrix before;
    graphics->GetTransform(&before);
    if (KeepsProportions(transform)) {
        graphics->SetTransform(&transform);
        helper->DrawTextOnGraphics(graphics, text, rect, flags);
        graphics->SetTransform(&before);
        return;
    }
    // GDI+ implementations differ in laying text out under a transform that stretches
    // one axis more than the other (Wine's lays it out at its size on the device and
    // trims what no longer fits): the text is laid out untransformed in a picture, with
    // room round it for overhangs and shadows, and the picture goes through the transform.
    const int margin = std::max(4, static_cast<int>(helper->m_fFontSize / 2));
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // A 100 x 20 box in a 16-pixel font has a margin of 8, so the picture is 116 x 36.
    Gdiplus::Bitmap picture(width + 2 * margin, height + 2 * margin, PixelFormat32bppPARGB);
    // Nothing on the caller's graphics has been changed yet, so there is nothing to restore here.
    if (picture.GetLastStatus() != Gdiplus::Ok) return;
    {
        Gdiplus::Graphics pictureGraphics(&picture);
        pictureGraphics.SetTextRenderingHint(helper->RenderingHint());
        // Shadows are drawn into the picture as well, so they are stretched together with the
        // text.
        helper->DrawTextOnGraphics(&pictureGraphics, text, RECT{margin, margin, margin + width, margin + height}, flags);
    }
    const Gdiplus::InterpolationMode interpolation = graphics->GetInterpolationMode();
    graphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics->SetTransform(&transform);
    // Starting one margin up and to the left puts the text's box back on rect. The explicit size
    // maps one picture pixel to one unit before the transform, whatever resolution the bitmap
    // carries.
    graphics->DrawImage(&picture, rect.left - margin, rect.top - margin, width + 2 * margin, height + 2 * margin);
    graphics->SetTransform(&before);
    graphics->SetInterpolationMode(interpolation);
}
