// Text outlines as GDI+ paths, their conversion from GDI paths, and their measuring.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "outlinetext/TextStrategy.h"

namespace TextDesign {

std::unique_ptr<Gdiplus::GraphicsPath> TextPath(Gdiplus::FontFamily* family, Gdiplus::FontStyle style, int emSize,
                                                const wchar_t* text, const Gdiplus::RectF& layout,
                                                const Gdiplus::StringFormat* format) {
    // Null is returned for a missing family or text and when AddString fails, so callers must test
    // the result. The text must be null-terminated, as the length -1 below tells GDI+ to look for
    // the end, and emSize is in the path's units, not in points.
    if (!family || !text) return nullptr;
    std::unique_ptr<Gdiplus::GraphicsPath> path(new Gdiplus::GraphicsPath(Gdiplus::FillModeAlternate));
    // Some GDI+ implementations refuse a null format: the default format stands in for it.
    Gdiplus::StringFormat defaultFormat;
    const Gdiplus::Status status = path->AddString(text, -1, family, style, static_cast<Gdiplus::REAL>(emSize),
                                                   layout, format ? format : &defaultFormat);
    if (status != Gdiplus::Ok) return nullptr;
    return path;
}

namespace {

// Records the text that write() puts on the graphics' DC as a GDI path and converts it.
template <typename Write>
std::unique_ptr<Gdiplus::GraphicsPath> RecordGdiPath(Gdiplus::Graphics* graphics, const LOGFONTW* font,
                                                     const wchar_t* text, Write write) {
    if (!graphics || !font || !text) return nullptr;
    // From here until ReleaseHDC the graphics is tied up by its DC. Later failures are therefore
    // kept in ok instead of returning early, so that the DC is always restored and released.
    HDC dc = graphics->GetHDC();
    if (!dc) return nullptr;
    std::unique_ptr<Gdiplus::GraphicsPath> path(new Gdiplus::GraphicsPath(Gdiplus::FillModeWinding));
    // With an opaque background the recorded path would also take in the box behind the
    // characters, not just their outlines.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HFONT hfont = CreateFontIndirectW(font);
    bool ok = hfont != nullptr;
    if (ok) {
        HGDIOBJ oldFont = SelectObject(dc, hfont);
        BeginPath(dc);
        write(dc);
        EndPath(dc);
        // Called with size 0, GetPath only reports the number of points. Both an empty path (0)
        // and an error (-1) end in a null result.
        const int count = GetPath(dc, nullptr, nullptr, 0);
        ok = count > 0;
        if (ok) {
            std::vector<POINT> points(static_cast<size_t>(count));
            std::vector<BYTE> types(static_cast<size_t>(count));
            if (GetPath(dc, points.data(), types.data(), count) != -1)
                ConvertGdiPath(points.data(), types.data(), count, path.get());
        }
        // The font must be deselected before it is deleted, as GDI does not delete an object that
        // is still selected into a DC.
        SelectObject(dc, oldFont);
        DeleteObject(hfont);
    }
    SetBkMode(dc, oldMode);
    graphics->ReleaseHDC(dc);
    if (!ok) return nullptr;
    return path;
}

}  // namespace

std::unique_ptr<Gdiplus::GraphicsPath> GdiTextPath(Gdiplus::Graphics* graphics, const LOGFONTW* font,
                                                   const wchar_t* text, int x, int y) {
    // RecordGdiPath rejects a null text before it runs the callback, so wcslen never sees one.
    return RecordGdiPath(graphics, font, text,
                         [&](HDC dc) { TextOutW(dc, x, y, text, static_cast<int>(wcslen(text))); });
}

std::unique_ptr<Gdiplus::GraphicsPath> GdiTextPathInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font,
                                                         const wchar_t* text, int x, int y, int width, int height) {
    return RecordGdiPath(graphics, font, text, [&](HDC dc) {
        RECT rect = {x, y, x + width, y + height};
        // DT_CENTER centres each line between x and x + width. Without DT_WORDBREAK a long line is
        // not wrapped to the width.
        DrawTextW(dc, text, -1, &rect, DT_CENTER);
    });
}

void ConvertGdiPath(const POINT* points, const BYTE* types, int count, Gdiplus::GraphicsPath* path) {
    if (!points || !types || !path || count <= 0) return;
    auto pointAt = [&](int i) {
        return Gdiplus::PointF(static_cast<Gdiplus::REAL>(points[i].x), static_cast<Gdiplus::REAL>(points[i].y));
    };
    // previous is the current pen position and start the first point of the figure. GDI stores
    // only end points, while AddLine and AddBezier need the starting point as well.
    Gdiplus::PointF previous, start;
    bool figureOpen = false;
    for (int i = 0; i < count; ++i) {
        switch (types[i]) {
        case PT_MOVETO:
            // GDI+ would join an unclosed figure to the next one with a line, so a move closes the
            // earlier figure first.
            if (figureOpen && i > 0) path->CloseFigure();
            start = previous = pointAt(i);
            figureOpen = true;
            break;
        case PT_LINETO:
        case PT_LINETO | PT_CLOSEFIGURE:
            path->AddLine(previous, pointAt(i));
            previous = pointAt(i);
            if (types[i] & PT_CLOSEFIGURE) {
                if (figureOpen) {
                    path->CloseFigure();
                    // Closing returns the pen to the figure's start. For a move to (0,0) and lines
                    // to (10,0) and (10,10), the last one flagged, CloseFigure adds the edge back
                    // to (0,0), and drawing would go on from there.
                    previous = start;
                }
                figureOpen = false;
            }
            break;
        case PT_BEZIERTO:
        case PT_BEZIERTO | PT_CLOSEFIGURE:
            // A curve takes three entries, two control points and the end point, so i + 2 must
            // still be a valid index.
            if (i + 2 >= count) return;  // a cut-off curve: nothing sound to add
            path->AddBezier(previous, pointAt(i), pointAt(i + 1), pointAt(i + 2));
            previous = pointAt(i + 2);
            // GDI flags the curve's last point when the curve closes its figure.
            if ((types[i] | types[i + 2]) & PT_CLOSEFIGURE) {
                if (figureOpen) {
                    path->CloseFigure();
                    previous = start;
                }
                figureOpen = false;
            }
            // Skips the curve's other two entries: one starting at index 4 uses 4 to 6, and the
            // loop goes on at 7.
            i += 2;
            break;
        default:
            break;  // unknown types are skipped
        }
    }
    // A last figure without a close flag gets a straight line back to its start.
    if (figureOpen && count > 1) path->AddLine(previous, start);
}

namespace {

// Pixels per page unit at the given resolution; 0 for the world unit or an unknown one.
float PixelsPerUnit(Gdiplus::Unit unit, float dpi) {
    switch (unit) {
    case Gdiplus::UnitDisplay:
    case Gdiplus::UnitPixel:
        return 1.0f;
    // At 96 dpi a point is 96 / 72 = 1.33 pixels, a document unit 0.32 and a millimetre about
    // 3.78.
    case Gdiplus::UnitPoint:
        return dpi * (1.0f / 72.0f);
    case Gdiplus::UnitInch:
        return dpi;
    case Gdiplus::UnitDocument:
        return dpi * (1.0f / 300.0f);
    case Gdiplus::UnitMillimeter:
        return dpi * (1.0f / 25.4f);
    default:
        return 0.0f;
    }
}

}  // namespace

// Converts both values in place, each with the resolution of its own axis: 72 x 36 points at 96
// dpi become 96 x 48 pixels. On failure they stay unchanged. The page scale is not applied.
bool PageUnitsToPixels(Gdiplus::Graphics* graphics, float* width, float* height) {
    if (!graphics || !width || !height) return false;
    const Gdiplus::Unit unit = graphics->GetPageUnit();
    const float x = PixelsPerUnit(unit, graphics->GetDpiX());
    const float y = PixelsPerUnit(unit, graphics->GetDpiY());
    if (x == 0.0f || y == 0.0f) return false;
    *width *= x;
    *height *= y;
    return true;
}

bool MeasurePathExtent(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath* path, float originX, float originY,
                       int decoration, bool tight, float* outWidth, float* outHeight) {
    if (!graphics || !path || !outWidth || !outHeight) return false;
    *outWidth = originX;
    *outHeight = originY;
    const INT count = path->GetPointCount();
    // A path without points fails here, with the origin already stored in the results. The same
    // values remain after the later failures.
    if (count <= 0) return false;
    std::vector<Gdiplus::PointF> points(static_cast<size_t>(count));
    if (path->GetPathPoints(points.data(), count) != Gdiplus::Ok) return false;
    // The limits start out reversed so that the first point replaces all four.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const Gdiplus::PointF& p : points) {  // Bezier control points included
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    float width, height;
    if (tight) {
        width = maxX - minX;
        height = maxY - minY;
    } else {
        // Measured from the origin, the size includes the gap before the first letter: with origin
        // 10 and points from 12 to 112 it is 102, where the tight size is 100. A part left of zero
        // is added: origin 0 and points from -3 to 97 give 97 + 3 = 100.
        width = maxX + (minX < 0 ? -minX : 0) - originX;
        height = maxY + (minY < 0 ? -minY : 0) - originY;
    }
    if (!PageUnitsToPixels(graphics, &width, &height)) return false;
    // The decoration is converted with the horizontal resolution alone, for both axes.
    const float perUnit = PixelsPerUnit(graphics->GetPageUnit(), graphics->GetDpiX());
    *outWidth = width + decoration * perUnit;
    *outHeight = height + decoration * perUnit;
    return true;
}

}  // namespace TextDesign
