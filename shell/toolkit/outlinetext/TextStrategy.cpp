/*
 * Turns a string into a GDI+ path and then either paints or measures it. Each public draw call
 * builds the path with TextPath or a Gdi builder and hands it to the virtual DrawPath, where the
 * style strokes its decoration first and fills the letters last. Each measuring call builds the
 * same kind of path but passes it to Measure, which adds the style's DecorationSize. A path that
 * could not be built ends either route with false.
 */
#include "outlinetext/TextStrategy.h"

namespace TextDesign {

namespace {

// The zero size gives GDI+ an anchor point without a box, so the text is neither wrapped nor
// clipped to a width.
Gdiplus::RectF PointLayout(int x, int y) {
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y), 0, 0);
}

Gdiplus::RectF RectLayout(int x, int y, int width, int height) {
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                          static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
}

// Strokes the path with a round-joined pen; a failing stroke does not fail the drawing.
void Stroke(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path, Gdiplus::ARGB colour, int width) {
    // The pen is centred on the letter's edge, so a width of 6 reaches 3 units outwards and 3
    // inwards.
    Gdiplus::Pen pen(Gdiplus::Color(colour), static_cast<Gdiplus::REAL>(width));
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    graphics->DrawPath(&pen, path);
}

bool Fill(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path, Gdiplus::ARGB colour) {
    // The extra parentheses around the colour matter: without them the line would declare a
    // function named brush instead of an object.
    Gdiplus::SolidBrush brush((Gdiplus::Color(colour)));
    return graphics->FillPath(&brush, path) == Gdiplus::Ok;
}

}  // namespace

bool PathTextStrategy::DrawStringInRect(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family,
                                        Gdiplus::FontStyle style, int emSize, const wchar_t* text, int x, int y,
                                        int width, int height, const Gdiplus::StringFormat* format) {
    auto path = TextPath(family, style, emSize, text, RectLayout(x, y, width, height), format);
    // TextPath does not take the graphics, so it is checked here, before DrawPath dereferences it.
    return graphics && path && DrawPath(graphics, path.get());
}

bool PathTextStrategy::DrawString(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family, Gdiplus::FontStyle style,
                                  int emSize, const wchar_t* text, int x, int y, const Gdiplus::StringFormat* format) {
    auto path = TextPath(family, style, emSize, text, PointLayout(x, y), format);
    return graphics && path && DrawPath(graphics, path.get());
}

bool PathTextStrategy::GdiDrawStringInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text,
                                           int x, int y, int width, int height) {
    auto path = GdiTextPathInRect(graphics, font, text, x, y, width, height);
    // The builder receives the graphics itself, so only its result is tested before drawing.
    return path && DrawPath(graphics, path.get());
}

bool PathTextStrategy::GdiDrawString(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x,
                                     int y) {
    auto path = GdiTextPath(graphics, font, text, x, y);
    return path && DrawPath(graphics, path.get());
}

// Takes over the path, so callers can pass a builder's result straight in; a null one returns
// false and leaves both outputs as they were. x and y must be the position the path was built at,
// since the loose extent is counted from there.
bool PathTextStrategy::Measure(Gdiplus::Graphics* graphics, std::unique_ptr<Gdiplus::GraphicsPath> path, int x,
                               int y, bool tight, float* outWidth, float* outHeight) const {
    if (!graphics || !path) return false;
    return MeasurePathExtent(graphics, path.get(), static_cast<float>(x), static_cast<float>(y), DecorationSize(),
                             tight, outWidth, outHeight);
}

bool PathTextStrategy::MeasureStringInRect(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family,
                                           Gdiplus::FontStyle style, int emSize, const wchar_t* text, int x, int y,
                                           int width, int height, const Gdiplus::StringFormat* format,
                                           float* outWidth, float* outHeight) {
    return Measure(graphics, TextPath(family, style, emSize, text, RectLayout(x, y, width, height), format), x, y,
                   false, outWidth, outHeight);
}

bool PathTextStrategy::MeasureString(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family,
                                     Gdiplus::FontStyle style, int emSize, const wchar_t* text, int x, int y,
                                     const Gdiplus::StringFormat* format, float* outWidth, float* outHeight) {
    return Measure(graphics, TextPath(family, style, emSize, text, PointLayout(x, y), format), x, y, false, outWidth,
                   outHeight);
}

bool PathTextStrategy::GdiMeasureStringInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text,
                                              int x, int y, int width, int height, float* outWidth,
                                              float* outHeight) {
    return Measure(graphics, GdiTextPathInRect(graphics, font, text, x, y, width, height), x, y, false, outWidth,
                   outHeight);
}

bool PathTextStrategy::GdiMeasureString(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x,
                                        int y, float* outWidth, float* outHeight) {
    return Measure(graphics, GdiTextPath(graphics, font, text, x, y), x, y, false, outWidth, outHeight);
}

bool PathTextStrategy::GdiMeasureTightSizeInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font,
                                                 const wchar_t* text, int x, int y, int width, int height,
                                                 float* outWidth, float* outHeight) {
    // The true asks for the box of the path's points, leaving out the gap between (x, y) and the
    // first ink.
    return Measure(graphics, GdiTextPathInRect(graphics, font, text, x, y, width, height), x, y, true, outWidth,
                   outHeight);
}

bool PathTextStrategy::GdiMeasureTightSize(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text,
                                           int x, int y, float* outWidth, float* outHeight) {
    return Measure(graphics, GdiTextPath(graphics, font, text, x, y), x, y, true, outWidth, outHeight);
}

bool TextGlowStrategy::DrawPath(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path) {
    // The strokes overlap, so a translucent colour is densest at the letter and fades outwards.
    // With thickness 3 the pens are 1, 2 and 3 wide, and only the last reaches 1.5 units out. A
    // thickness of 0 skips the loop and leaves the fill alone.
    for (int width = 1; width <= m_nThickness; ++width) Stroke(graphics, path, m_clrGlow, width);
    return Fill(graphics, path, m_clrText);
}

bool TextOutlineStrategy::DrawPath(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path) {
    // Must come before the fill, which covers the inner half of the stroke; a thickness of 6
    // leaves a visible band of 3.
    Stroke(graphics, path, m_clrOutline, m_nThickness);
    return Fill(graphics, path, m_clrText);
}

bool TextDblOutlineStrategy::DrawPath(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path) {
    // The wider pen goes first, or it would paint over the inner band. With 4 and 4 the outer pen
    // is 8 wide and reaches 4 units out, then the inner pen covers the nearest 2, leaving the
    // outer colour from 2 to 4.
    Stroke(graphics, path, m_clrOuter, m_nInnerThickness + m_nOuterThickness);
    Stroke(graphics, path, m_clrInner, m_nInnerThickness);
    return Fill(graphics, path, m_clrText);
}

}  // namespace TextDesign
