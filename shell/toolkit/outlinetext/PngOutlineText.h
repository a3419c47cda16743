// PngOutlineText: draws a string with a text style (glow, outline or double outline)
// and, on request, a drop shadow into a 32-bpp ARGB GDI+ bitmap of the caller's, and
// measures how large the decorated text will be.
//
// Use: select a style; for a shadow call Shadow, then SetPngImage or SetBitmap, then
// EnableShadow(true); measure if the bitmap's size depends on the text; assign the
// output bitmap to m_pPngBitmap; draw with a graphics whose settings are to be used
// (the graphics itself is not drawn on).
#pragma once

#include <functional>

#include "outlinetext/TextStrategy.h"

namespace TextDesign {

// The drawing and measuring operations are the text strategies' own.
class IOutlineText : public ITextStrategy {
public:
    virtual void TextGlow(Gdiplus::ARGB text, Gdiplus::ARGB glow, int thickness) = 0;
    virtual void TextOutline(Gdiplus::ARGB text, Gdiplus::ARGB outline, int thickness) = 0;
    virtual void TextDblOutline(Gdiplus::ARGB text, Gdiplus::ARGB inner, Gdiplus::ARGB outer, int innerThickness,
                                int outerThickness) = 0;
    virtual void SetPngImage(Gdiplus::ARGB colour, int width, int height) = 0;
    virtual void SetBitmap(Gdiplus::Bitmap* bitmap) = 0;
    virtual void SetNullShadow() = 0;
    virtual void EnableShadow(bool enable) = 0;
    virtual void Shadow(Gdiplus::ARGB colour, int thickness, int offsetX, int offsetY) = 0;
};

class PngOutlineText : public IOutlineText {
public:
    PngOutlineText() = default;
    ~PngOutlineText() override;
    PngOutlineText(const PngOutlineText&) = delete;
    PngOutlineText& operator=(const PngOutlineText&) = delete;

    void TextGlow(Gdiplus::ARGB text, Gdiplus::ARGB glow, int thickness) override;
    void TextOutline(Gdiplus::ARGB text, Gdiplus::ARGB outline, int thickness) override;
    void TextDblOutline(Gdiplus::ARGB text, Gdiplus::ARGB inner, Gdiplus::ARGB outer, int innerThickness,
                        int outerThickness) override;
    // A new bitmap of that size filled with the colour bounds the shadow; it is owned.
    void SetPngImage(Gdiplus::ARGB colour, int width, int height) override;
    // The caller's bitmap bounds the shadow; it stays the caller's.
    void SetBitmap(Gdiplus::Bitmap* bitmap) override;
    void SetNullShadow() override;
    void EnableShadow(bool enable) override;
    // The shadow's colour, outline thickness and offset; EnableShadow switches it on.
    void Shadow(Gdiplus::ARGB colour, int thickness, int offsetX, int offsetY) override;

    bool DrawStringInRect(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family, Gdiplus::FontStyle style,
                          int emSize, const wchar_t* text, int x, int y, int width, int height,
                          const Gdiplus::StringFormat* format) override;
    bool DrawString(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family, Gdiplus::FontStyle style, int emSize,
                    const wchar_t* text, int x, int y, const Gdiplus::StringFormat* format) override;
    bool GdiDrawStringInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x, int y,
                             int width, int height) override;
    bool GdiDrawString(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x, int y) override;
    bool MeasureStringInRect(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family, Gdiplus::FontStyle style,
                             int emSize, const wchar_t* text, int x, int y, int width, int height,
                             const Gdiplus::StringFormat* format, float* outWidth, float* outHeight) override;
    bool MeasureString(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family, Gdiplus::FontStyle style, int emSize,
                       const wchar_t* text, int x, int y, const Gdiplus::StringFormat* format, float* outWidth,
                       float* outHeight) override;
    bool GdiMeasureStringInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x, int y,
                                int width, int height, float* outWidth, float* outHeight) override;
    bool GdiMeasureString(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x, int y,
                          float* outWidth, float* outHeight) override;
    bool GdiMeasureTightSizeInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x,
                                   int y, int width, int height, float* outWidth, float* outHeight) override;
    bool GdiMeasureTightSize(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x, int y,
                             float* outWidth, float* outHeight) override;

    // The bitmap that is drawn into (32-bpp ARGB), the caller's; assign it before drawing.
    Gdiplus::Bitmap* m_pPngBitmap = nullptr;

private:
    // One of the four drawing calls with one style, on a graphics, at the caller's
    // position moved by (dx, dy).
    using StyleDraw = std::function<bool(ITextStrategy*, Gdiplus::Graphics*, int dx, int dy)>;
    // One of the six measuring calls with one style.
    using StyleMeasure = std::function<bool(ITextStrategy*, float*, float*)>;

    bool Draw(Gdiplus::Graphics* graphics, const StyleDraw& draw);
    bool DrawShadow(Gdiplus::Graphics* settings, const StyleDraw& draw);
    bool Measure(Gdiplus::Graphics* graphics, const StyleMeasure& measure, float* outWidth, float* outHeight);
    void FreeShadowArea();

    std::unique_ptr<ITextStrategy> m_pTextStrategy;
    std::unique_ptr<TextOutlineStrategy> m_pShadowStrategy;
    std::unique_ptr<TextOutlineStrategy> m_pFontBodyShadowMask;  // the outline band
    std::unique_ptr<TextOutlineStrategy> m_pBkgdShadowMask;      // the letters
    int m_nShadowOffsetX = 0;
    int m_nShadowOffsetY = 0;
    Gdiplus::ARGB m_clrShadow = 0xFF000000;
    Gdiplus::Bitmap* m_pShadowArea = nullptr;
    bool m_bOwnShadowArea = false;
    bool m_bEnableShadow = false;
};

// Gives the target the rendering settings of the source: compositing mode and quality,
// interpolation, smoothing, text rendering hint, page unit and page scale.
void CopyGraphicsSettings(Gdiplus::Graphics* source, Gdiplus::Graphics* target);

}  // namespace TextDesign
