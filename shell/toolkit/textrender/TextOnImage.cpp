// Drawing a text style's text into GDI+ pictures: plainly, transformed, or squeezed.
#include <cwchar>

#include "classlib/Rounding.h"
#include "textrender/TextRenderRecord.h"

namespace {

// A Graphics on the picture with the helper's text rendering and horizontal scale.
void PrepareGraphics(Gdiplus::Graphics& graphics, const CGdipTextHelper2* helper) {
    // A new Graphics knows nothing of the helper's anti-alias setting, so the hint is set before
    // any text is drawn.
    graphics.SetTextRenderingHint(helper->RenderingHint());
    if (helper->m_fHorizontalScale != 1.0f)
        graphics.ScaleTransform(helper->m_fHorizontalScale, 1.0f, Gdiplus::MatrixOrderPrepend);
}

}  // namespace

void DrawTextOnImage(CGdipTextHelper2* helper, Gdiplus::Image* image, LPCWSTR text, const RECT& rect, UINT flags) {
    if (!helper || !image) return;
    Gdiplus::Graphics graphics(image);
    PrepareGraphics(graphics, helper);
    helper->DrawTextOnGraphics(&graphics, text, rect, flags);
}

void DrawTextOnImageTransformed(CGdipTextHelper2* helper, Gdiplus::Image* image, LPCWSTR text, const RECT& rect) {
    if (!helper || !image) return;
    Gdiplus::Graphics graphics(image);
    PrepareGraphics(graphics, helper);
    // Each call prepends, so a point is first translated, then rotated and last scaled. The
    // translation therefore runs along the turned axes: with a rotation of 90 degrees, a
    // horizontal move of 10 shifts the text 10 pixels down. Swapping the two calls would move the
    // text elsewhere.
    if (helper->m_fRotation != 0.0f) graphics.RotateTransform(helper->m_fRotation, Gdiplus::MatrixOrderPrepend);
    if (helper->m_fTranslateX != 0.0f || helper->m_fTranslateY != 0.0f)
        graphics.TranslateTransform(helper->m_fTranslateX, helper->m_fTranslateY, Gdiplus::MatrixOrderPrepend);
    // RenderString is the single pass, so a shadow set in the helper does not appear here.
    helper->RenderString(rect, text, &graphics, DT_RIGHT | DT_SINGLELINE);
}

void DrawTextSqueezed(const RECT& box, CGdipTextHelper2* helper, Gdiplus::Image* image, LPCWSTR text, UINT flags,
                      float widthCap) {
    if (!helper || !helper->m_pFont || !image || !text || !*text) return;
    Gdiplus::Graphics graphics(image);
    graphics.SetTextRenderingHint(helper->RenderingHint());

    const Gdiplus::REAL size = helper->m_fFontSize;
    Gdiplus::RectF bounds;
    // One font size per character is a generous layout width, 200 pixels for 10 characters at size
    // 20, meant to keep the line from wrapping while it is measured.
    MeasureTextBounds(graphics, *helper, text, static_cast<Gdiplus::REAL>(wcslen(text)) * size, &bounds);
    const int left = RoundHalfUp(bounds.X);
    const int top = RoundHalfUp(bounds.Y);
    // A quarter of the font size is added as room at the line's end: at size 20, bounds from 0 to
    // 100.4 give a right edge of 100 + 5 = 105.
    const int right = RoundHalfUp(bounds.X + bounds.Width) + static_cast<int>(size / 4);
    const int bottom = RoundHalfUp(bounds.Y + bounds.Height);
    int textWidth = right - left;
    const int textHeight = bottom - top;

    const int boxWidth = box.right - box.left;
    const int available =
        helper->m_fHorizontalScale != 1.0f ? RoundHalfUp(boxWidth / helper->m_fHorizontalScale) : boxWidth;
    if (textWidth <= available) {
        helper->DrawTextOnGraphics(&graphics, text, box, flags);
        return;
    }

    // Too wide: drawn once, without shadow, at its own width and stretched into the box.
    if (widthCap > 0 && RoundHalfUp(widthCap * boxWidth) < textWidth) textWidth = RoundHalfUp(widthCap * boxWidth);
    Gdiplus::Bitmap line(textWidth, textHeight, PixelFormat32bppARGB);
    if (line.GetLastStatus() != Gdiplus::Ok) return;
    {
        // The enclosing block ends this Graphics before the bitmap serves as the source of
        // DrawImage, so its drawing is complete by then.
        Gdiplus::Graphics lineGraphics(&line);
        lineGraphics.SetTextRenderingHint(helper->RenderingHint());
        lineGraphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        lineGraphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        // Alpha 0 everywhere keeps the picture's own background visible around the glyphs.
        lineGraphics.Clear(Gdiplus::Color(0x00FFFFFF));
        helper->RenderString(RECT{0, 0, textWidth, textHeight}, text, &lineGraphics, flags);
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    const int boxHeight = box.bottom - box.top;
    // Only the width is squeezed; the height stays the text's own and is centred. A text of 20 in
    // a box of 30 starts 5 pixels down, and one of 40 starts 5 pixels above the box.
    graphics.DrawImage(&line, Gdiplus::Rect(box.left, box.top + (boxHeight - textHeight) / 2, boxWidth, textHeight));
}
