#include "textrender/TextRenderRecord.h"

#include <cmath>

#include "classlib/Rounding.h"

namespace {

int LineEndMargin(const CGdipTextHelper2& helper) { return static_cast<int>(std::ceil(helper.m_fFontSize / 6)); }

}  // namespace

BOOL CTextRenderRecord::BeginRendering(int kind, LPCWSTR text, CGdipTextHelper2* style, int width, int height,
                                       bool* unchanged) {
    *unchanged = false;
    if (m_nKind != kind || !text) return FALSE;
    // Only a picture that exists is still right: a failed rendering is tried again.
    if (m_pImage && m_strText == text && width == m_nWidth && height == m_nHeight) {
        *unchanged = true;
        return TRUE;
    }
    m_strText = text;
    if (!style) return FALSE;
    m_pTextHelper.reset(new CGdipTextHelper2);
    CopyTextStyle(m_pTextHelper.get(), style);
    m_nWidth = width;
    m_nHeight = height;
    m_pImage.reset();
    if (!m_pMeasureSurface) {
        m_pMeasureSurface.reset(new CMemBitmapDC);
        m_pMeasureSurface->Resize(width, height);
    }
    return m_pMeasureSurface->GetSafeHdc() != nullptr;
}

BOOL CTextRenderRecord::RenderFitted(LPCWSTR text, CGdipTextHelper2* style, UINT flags, int width, int height) {
    // A box without area shows nothing (and would divide by its height below).
    if (m_nKind == kTextRenderFitted && (width <= 0 || height <= 0)) return FALSE;
    bool unchanged = false;
    if (!BeginRendering(kTextRenderFitted, text, style, width, height, &unchanged)) return FALSE;
    if (unchanged) return TRUE;

    int textWidth = 0, textHeight = 0;
    MeasureTextSize(m_pTextHelper.get(), m_pMeasureSurface->GetDC(), text, &textWidth, &textHeight);
    int imageHeight = height;
    m_nVerticalOffset = 0;
    if (textHeight > height) {  // drawn at its own height, then scaled down to the box
        imageHeight = textHeight;
        m_nVerticalOffset = static_cast<int>((height - textHeight) * 0.5 + 0.5);
    }
    // A right-aligned text that does not fit keeps its start in view.
    if ((flags & DT_RIGHT) && textWidth > width) flags &= ~static_cast<UINT>(DT_RIGHT);
    // The box's shape at the picture's height, in integers (a box without height gets no picture).
    const int imageWidth = height ? RoundHalfUpRatio(static_cast<long long>(imageHeight) * width, height) : 0;

    m_pImage.reset(new CGdipImgHelper);
    if (!CreateTextImage(imageWidth, m_pImage.get(), imageHeight)) {
        m_pImage.reset();
        return FALSE;
    }
    // GDI+ keeps a sixth of the font size free at each end of a line and trims the
    // characters that would reach into it; the measured width includes that room. A
    // text whose characters fit the picture but whose margins do not is laid out with
    // its margins outside the picture, so that only a text wider than the box is cut.
    RECT layout = {0, 0, imageWidth, imageHeight};
    if (textWidth >= imageWidth) InflateRect(&layout, LineEndMargin(*m_pTextHelper), 0);
    DrawTextOnImage(m_pTextHelper.get(), m_pImage->GetImage(), text, layout, flags | DT_VCENTER | DT_SINGLELINE);
    ResizeImage(m_pImage.get(), width, height, TRUE);
    return TRUE;
}

BOOL CTextRenderRecord::RenderSqueezed(CGdipTextHelper2* style, LPCWSTR text, UINT flags, int width, int height) {
    bool unchanged = false;
    if (!BeginRendering(kTextRenderSqueezed, text, style, width, height, &unchanged)) return FALSE;
    if (unchanged) return TRUE;
    m_nVerticalOffset = height < 0 ? static_cast<int>(height * 0.5 + 0.5) : 0;
    const int imageHeight = height < 0 ? 0 : height;
    m_pImage.reset(new CGdipImgHelper);
    if (!CreateTextImage(width, m_pImage.get(), imageHeight)) {
        m_pImage.reset();
        return FALSE;
    }
    DrawTextSqueezed(RECT{0, 0, width, imageHeight}, m_pTextHelper.get(), m_pImage->GetImage(), text,
                     flags | DT_VCENTER | DT_SINGLELINE, 0.0f);
    return TRUE;
}

BOOL CTextRenderRecord::RenderSlantedCaption(CGdipTextHelper2* style, LPCWSTR text, int secondLineY, int width,
                                             int height, double lineBoxFactor) {
    bool unchanged = false;
    if (!BeginRendering(kTextRenderSlantedCaption, text, style, width, height, &unchanged)) return FALSE;
    if (unchanged) return TRUE;

    CStringArray wrapped;
    WrapWordsFromEnd(text, m_pMeasureSurface->GetDC(), width, &wrapped, m_pTextHelper.get());
    CString line1, line2;
    PickCaptionLines(wrapped, &line1, &line2);

    const float tilt = static_cast<float>(std::tan(7 * 3.14 / 180));
    const float rise = width * tilt;
    const float slant = height * tilt;
    m_pImage.reset(new CGdipImgHelper);
    if (!CreateTextImage(width, m_pImage.get(), height + RoundHalfUp(rise))) {
        m_pImage.reset();
        return FALSE;
    }
    m_pTextHelper->m_fRotation = -7.0f;
    m_pTextHelper->m_fTranslateX = 0;
    m_pTextHelper->m_fTranslateY = rise;
    DrawTextOnImageTransformed(m_pTextHelper.get(), m_pImage->GetImage(), line1, RECT{0, 0, width, 0});
    // The second line ends half a slant further left, following the tilt.
    const int right = width - RoundHalfUp(slant * 0.5);
    DrawTextOnImageTransformed(m_pTextHelper.get(), m_pImage->GetImage(), line2,
                               RECT{right - RoundHalfUp(width * lineBoxFactor), secondLineY, right, secondLineY});
    return TRUE;
}

BOOL CreateTextImage(int width, CGdipImgHelper* image, int height) {
    if (!image || width < 0 || height < 0) return FALSE;
    auto* bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) {
        delete bitmap;
        image->Free();
        return FALSE;
    }
    Gdiplus::Graphics(bitmap).Clear(Gdiplus::Color(0, 0, 0, 0));
    image->SetImage(bitmap);
    return TRUE;
}

BOOL CopyTextStyle(CGdipTextHelper2* destination, const CGdipTextHelper2* source) {
    if (!destination || !source || !source->m_pFont) return FALSE;
    delete destination->m_pFont;
    destination->m_pFont = source->m_pFont->Clone();
    destination->m_strFace = source->m_strFace;
    destination->m_bBold = source->m_bBold;
    destination->m_bItalic = source->m_bItalic;
    destination->m_bUnderline = source->m_bUnderline;
    destination->m_bStrikeout = source->m_bStrikeout;
    destination->m_crText = source->m_crText;
    destination->m_nTextAlpha = source->m_nTextAlpha;
    destination->m_fSize = source->m_fSize;
    destination->m_fFontSize = source->m_fFontSize;
    destination->m_nEmHeight = source->m_nEmHeight;
    destination->m_nCellAscent = source->m_nCellAscent;
    destination->m_fAscent = source->m_fAscent;
    destination->m_nCellDescent = source->m_nCellDescent;
    destination->m_fDescent = source->m_fDescent;
    destination->m_nLineSpacing = source->m_nLineSpacing;
    destination->m_fLineSpacing = source->m_fLineSpacing;
    destination->m_bShadow = source->m_bShadow;
    destination->m_crShadow = source->m_crShadow;
    destination->m_nShadowAlpha = source->m_nShadowAlpha;
    destination->m_nShadowOffset = source->m_nShadowOffset;
    destination->m_nShadowBlur = source->m_nShadowBlur;
    return TRUE;
}
