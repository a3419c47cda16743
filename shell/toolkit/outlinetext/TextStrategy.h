// Text styles of the outline-text component: a string becomes a GDI+ path (from a
// font family through GDI+, or from a LOGFONTW through GDI path recording) and is
// drawn filled with a decoration around it: a soft glow, one outline or two.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

namespace TextDesign {

// The abstract text style.
class ITextStrategy {
public:
    virtual ~ITextStrategy() = default;

    virtual bool DrawStringInRect(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family, Gdiplus::FontStyle style,
                                  int emSize, const wchar_t* text, int x, int y, int width, int height,
                                  const Gdiplus::StringFormat* format) = 0;
    virtual bool DrawString(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family, Gdiplus::FontStyle style,
                            int emSize, const wchar_t* text, int x, int y, const Gdiplus::StringFormat* format) = 0;
    virtual bool GdiDrawStringInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x,
                                     int y, int width, int height) = 0;
    virtual bool GdiDrawString(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x,
                               int y) = 0;
    virtual bool MeasureStringInRect(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family,
                                     Gdiplus::FontStyle style, int emSize, const wchar_t* text, int x, int y,
                                     int width, int height, const Gdiplus::StringFormat* format, float* outWidth,
                                     float* outHeight) = 0;
    virtual bool MeasureString(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family, Gdiplus::FontStyle style,
                               int emSize, const wchar_t* text, int x, int y, const Gdiplus::StringFormat* format,
                               float* outWidth, float* outHeight) = 0;
    virtual bool GdiMeasureStringInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x,
                                        int y, int width, int height, float* outWidth, float* outHeight) = 0;
    virtual bool GdiMeasureString(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x, int y,
                                  float* outWidth, float* outHeight) = 0;
    virtual bool GdiMeasureTightSizeInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text,
                                           int x, int y, int width, int height, float* outWidth,
                                           float* outHeight) = 0;
    virtual bool GdiMeasureTightSize(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x,
                                     int y, float* outWidth, float* outHeight) = 0;
};

// What the three styles share: building the path and measuring it. A style adds how
// the path is drawn and how far its decoration reaches beyond the letters.
class PathTextStrategy : public ITextStrategy {
public:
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

protected:
    // Strokes the decoration and fills the letters; true when the fill succeeded.
    virtual bool DrawPath(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path) = 0;
    // How far the decoration reaches, in page units.
    virtual int DecorationSize() const = 0;

private:
    bool Measure(Gdiplus::Graphics* graphics, std::unique_ptr<Gdiplus::GraphicsPath> path, int x, int y, bool tight,
                 float* outWidth, float* outHeight) const;
};

class TextGlowStrategy : public PathTextStrategy {
public:
    TextGlowStrategy() = default;
    TextGlowStrategy(Gdiplus::ARGB text, Gdiplus::ARGB glow, int thickness)
        : m_clrText(text), m_clrGlow(glow), m_nThickness(thickness) {}

    Gdiplus::ARGB m_clrText = 0xFF000000;
    Gdiplus::ARGB m_clrGlow = 0xFF000000;
    int m_nThickness = 8;

protected:
    // One stroke for every pixel of thickness, widths 1 to thickness, then the fill.
    bool DrawPath(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path) override;
    int DecorationSize() const override { return m_nThickness; }
};

class TextOutlineStrategy : public PathTextStrategy {
public:
    TextOutlineStrategy() = default;
    TextOutlineStrategy(Gdiplus::ARGB text, Gdiplus::ARGB outline, int thickness)
        : m_clrText(text), m_clrOutline(outline), m_nThickness(thickness) {}

    Gdiplus::ARGB m_clrText = 0xFF000000;
    Gdiplus::ARGB m_clrOutline = 0xFF000000;
    int m_nThickness = 2;

protected:
    bool DrawPath(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path) override;
    int DecorationSize() const override { return m_nThickness; }
};

class TextDblOutlineStrategy : public PathTextStrategy {
public:
    TextDblOutlineStrategy() = default;
    TextDblOutlineStrategy(Gdiplus::ARGB text, Gdiplus::ARGB inner, Gdiplus::ARGB outer, int innerThickness,
                           int outerThickness)
        : m_clrText(text), m_clrInner(inner), m_clrOuter(outer), m_nInnerThickness(innerThickness),
          m_nOuterThickness(outerThickness) {}

    Gdiplus::ARGB m_clrText = 0xFF000000;
    Gdiplus::ARGB m_clrInner = 0xFF000000;
    Gdiplus::ARGB m_clrOuter = 0xFF000000;
    int m_nInnerThickness = 2;
    int m_nOuterThickness = 2;

protected:
    bool DrawPath(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path) override;
    int DecorationSize() const override { return m_nInnerThickness + m_nOuterThickness; }
};

// --- the building blocks the styles use ---

// The string's outline from GDI+ text layout at a point (a 0 x 0 rectangle) or in a
// rectangle; null when GDI+ cannot add the string.
std::unique_ptr<Gdiplus::GraphicsPath> TextPath(Gdiplus::FontFamily* family, Gdiplus::FontStyle style, int emSize,
                                                const wchar_t* text, const Gdiplus::RectF& layout,
                                                const Gdiplus::StringFormat* format);
// The string's outline recorded by GDI on the graphics' device context, written with
// TextOutW at (x, y); null when the font cannot be made or the path is empty.
std::unique_ptr<Gdiplus::GraphicsPath> GdiTextPath(Gdiplus::Graphics* graphics, const LOGFONTW* font,
                                                   const wchar_t* text, int x, int y);
// The same with DrawTextW and DT_CENTER into the rectangle.
std::unique_ptr<Gdiplus::GraphicsPath> GdiTextPathInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font,
                                                         const wchar_t* text, int x, int y, int width, int height);
// Adds the points of a GDI path (GetPath's points and PT_ types) to a GDI+ path.
void ConvertGdiPath(const POINT* points, const BYTE* types, int count, Gdiplus::GraphicsPath* path);
// Converts a width and a height from the graphics' page unit to pixels; false for the
// world unit or an unknown one, or without a graphics.
bool PageUnitsToPixels(Gdiplus::Graphics* graphics, float* width, float* height);
// The path's extent from the origin (tight: the box of its points), in pixels, plus
// the decoration on both axes; false for an empty path or an unusable page unit.
bool MeasurePathExtent(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path, float originX, float originY,
                       int decoration, bool tight, float* outWidth, float* outHeight);

}  // namespace TextDesign
