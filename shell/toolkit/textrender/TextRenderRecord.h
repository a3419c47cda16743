// CTextRenderRecord: a control's text turned into a 32-bpp ARGB picture once, kept
// until the text or the box size changes, so that drawing the control costs one
// picture draw. Three kinds: a fitted single line, a squeezed single line, and the
// slanted two-line caption of the item icons, whose lines fill from the text's end.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>

#include "classlib/Collections.h"
#include "classlib/Gdi.h"
#include "classlib/String.h"
#include "imghelper/GdipImgHelper.h"
#include "pseudochild/DialogDrawHelpers.h"
#include "surface/MemBitmapDC.h"
#include "texthelper/GdipTextHelper2.h"

enum TextRenderKind {
    kTextRenderFitted = 0,
    kTextRenderSlantedCaption = 2,
    kTextRenderSqueezed = 3,
};

class CTextRenderRecord {
public:
    explicit CTextRenderRecord(int kind) : m_nKind(kind) {}
    CTextRenderRecord(const CTextRenderRecord&) = delete;
    CTextRenderRecord& operator=(const CTextRenderRecord&) = delete;

    // One line in the box: a text taller than the box is scaled down as a whole to
    // the box height, a text that is only too wide is cut at the right edge.
    BOOL RenderFitted(LPCWSTR text, CGdipTextHelper2* style, UINT flags, int width, int height);
    // Up to two lines tilted by 7 degrees; the second line's top at secondLineY, its
    // box width width x lineBoxFactor.
    BOOL RenderSlantedCaption(CGdipTextHelper2* style, LPCWSTR text, int secondLineY, int width, int height,
                              double lineBoxFactor);
    // One line; a text too wide for the box is squeezed horizontally into it (and
    // loses its shadow).
    BOOL RenderSqueezed(CGdipTextHelper2* style, LPCWSTR text, UINT flags, int width, int height);

    // The rendered text (null before a successful rendering); the record keeps it.
    CGdipImgHelper* GetImage() const { return m_pImage.get(); }
    // Where the caller draws the picture relative to its box top.
    int GetVerticalOffset() const { return m_nVerticalOffset; }
    int GetKind() const { return m_nKind; }

private:
    // The steps all three kinds start with; FALSE when there is nothing to render,
    // *unchanged when the kept picture is still right.
    BOOL BeginRendering(int kind, LPCWSTR text, CGdipTextHelper2* style, int width, int height, bool* unchanged);

    std::unique_ptr<CGdipTextHelper2> m_pTextHelper;  // private copy of the caller's style
    std::unique_ptr<CMemBitmapDC> m_pMeasureSurface;  // where texts are measured
    std::unique_ptr<CGdipImgHelper> m_pImage;
    CString m_strText;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nKind;
    int m_nVerticalOffset = 0;
};

// Draws into the box; a text wider than the box (or than widthCap x box width when
// the cap is above 0) is drawn once without shadow and squeezed to the box width.
void DrawTextSqueezed(const RECT& box, CGdipTextHelper2* helper, Gdiplus::Image* image, LPCWSTR text, UINT flags,
                      float widthCap);
// The helper's full drawing (shadow passes, then the text) into the image.
void DrawTextOnImage(CGdipTextHelper2* helper, Gdiplus::Image* image, LPCWSTR text, const RECT& rect, UINT flags);
// One pass of the text, right-aligned on a single line, turned by the helper's
// rotation and moved by its translation.
void DrawTextOnImageTransformed(CGdipTextHelper2* helper, Gdiplus::Image* image, LPCWSTR text, const RECT& rect);
// Gives the picture a new transparent width x height 32-bpp ARGB bitmap; FALSE for a
// negative size or when the bitmap cannot be made.
BOOL CreateTextImage(int width, CGdipImgHelper* image, int height);
// Copies the font (a clone), colour, size, metrics and shadow of the source; the
// destination keeps its anti-alias setting, horizontal scale, rotation and translation.
BOOL CopyTextStyle(CGdipTextHelper2* destination, const CGdipTextHelper2* source);

// Breaks the text at blanks into lines of at most maxWidth, filling them from the
// text's end: the lines come out last line first, each with trailing blanks. A word
// wider than maxWidth is split from its end (a character wider than maxWidth gets a
// line of its own). Widths are measured with MeasureTextExtent.
void WrapWordsFromEnd(LPCWSTR text, CDC* dc, int maxWidth, CStringArray* lines, CGdipTextHelper2* helper);
// The same with any measure of a line's width.
void WrapWordsFromEnd(LPCWSTR text, int maxWidth, CStringArray* lines,
                      const std::function<int(const CString&)>& widthOf);
// The two caption lines from the wrapped lines (last line first): one entry goes to
// the second line; of more, the last two, the earlier text on the first line.
void PickCaptionLines(const CStringArray& wrapped, CString* line1, CString* line2);
