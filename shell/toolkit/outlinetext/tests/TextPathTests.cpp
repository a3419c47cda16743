/*
 * Checks the functions beneath the text styles directly, without drawing anything. Tables of small
 * cases cover the conversion of GDI paths, the change from page units to pixels and the measuring
 * of extents, each with hand-computed results. The last test sends real text through GDI recording
 * and checks where the outline lies, using limits and not exact numbers because glyph shapes
 * belong to the font.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTestSupport.h"
#include "outlinetext/TextStrategy.h"

using namespace TextDesign;

namespace {

class TextPathTest : public GdiplusTest {};

struct PathDump {
    std::vector<Gdiplus::PointF> points;
    std::vector<BYTE> types;
};

PathDump Dump(Gdiplus::GraphicsPath& path) {
    PathDump dump;
    const INT count = path.GetPointCount();
    dump.points.resize(static_cast<size_t>(count));
    dump.types.resize(static_cast<size_t>(count));
    // An empty path leaves both vectors empty, with no storage to hand to GDI+, so the calls are
    // skipped; the cut-off bezier case ends up here.
    if (count) {
        path.GetPathPoints(dump.points.data(), count);
        path.GetPathTypes(dump.types.data(), count);
    }
    return dump;
}

constexpr BYTE kStart = Gdiplus::PathPointTypeStart;
constexpr BYTE kLine = Gdiplus::PathPointTypeLine;
constexpr BYTE kBezier = Gdiplus::PathPointTypeBezier;
constexpr BYTE kClose = Gdiplus::PathPointTypeCloseSubpath;

// The cases pin down how figures end. A figure still open at the end of the data gets an explicit
// line to its start, but one interrupted by a move gets the close flag and no extra point. For a
// bezier the flag may arrive on its first or its last point and lands on the last one either way.
TEST_F(TextPathTest, GdiPathsBecomeGdiplusFigures) {
    struct Case {
        const char* name;
        std::vector<POINT> points;
        std::vector<BYTE> types;
        std::vector<Gdiplus::PointF> expectedPoints;
        std::vector<BYTE> expectedTypes;
    } cases[] = {
        {"open figure gets a line back to its start",
         {{0, 0}, {10, 0}, {10, 10}},
         {PT_MOVETO, PT_LINETO, PT_LINETO},
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}},
         {kStart, kLine, kLine, kLine}},
        {"closed figure",
         {{0, 0}, {10, 0}, {10, 10}},
         {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE},
         {{0, 0}, {10, 0}, {10, 10}},
         {kStart, kLine, kLine | kClose}},
        {"two figures: a move closes the open one",
         {{0, 0}, {5, 0}, {20, 20}, {25, 20}, {25, 25}},
         {PT_MOVETO, PT_LINETO, PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE},
         {{0, 0}, {5, 0}, {20, 20}, {25, 20}, {25, 25}},
         {kStart, kLine | kClose, kStart, kLine, kLine | kClose}},
        {"bezier closed on its last point, as GDI gives it",
         {{0, 0}, {1, 5}, {9, 5}, {10, 0}},
         {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO | PT_CLOSEFIGURE},
         {{0, 0}, {1, 5}, {9, 5}, {10, 0}},
         {kStart, kBezier, kBezier, kBezier | kClose}},
        {"bezier closed on its first point",
         {{0, 0}, {1, 5}, {9, 5}, {10, 0}},
         {PT_MOVETO, PT_BEZIERTO | PT_CLOSEFIGURE, PT_BEZIERTO, PT_BEZIERTO},
         {{0, 0}, {1, 5}, {9, 5}, {10, 0}},
         {kStart, kBezier, kBezier, kBezier | kClose}},
        {"open bezier, then a line back",
         {{0, 0}, {1, 5}, {9, 5}, {10, 0}},
         {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO},
         {{0, 0}, {1, 5}, {9, 5}, {10, 0}, {0, 0}},
         {kStart, kBezier, kBezier, kBezier, kLine}},
        {"unknown types are skipped",
         {{0, 0}, {3, 3}, {10, 0}},
         {PT_MOVETO, 0x40, PT_LINETO | PT_CLOSEFIGURE},
         {{0, 0}, {10, 0}},
         {kStart, kLine | kClose}},
        {"a cut-off bezier adds nothing",
         {{0, 0}, {1, 5}, {9, 5}},
         {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gdiplus::GraphicsPath path;
        // One count serves both arrays, so a new case must list as many types as points.
        ConvertGdiPath(c.points.data(), c.types.data(), static_cast<int>(c.points.size()), &path);
        const PathDump dump = Dump(path);
        // Has to stop the test on a mismatch, because the loop below indexes the expected vectors
        // by the actual size.
        ASSERT_EQ(c.expectedPoints.size(), dump.points.size());
        for (size_t i = 0; i < dump.points.size(); ++i) {
            EXPECT_FLOAT_EQ(c.expectedPoints[i].X, dump.points[i].X) << i;
            EXPECT_FLOAT_EQ(c.expectedPoints[i].Y, dump.points[i].Y) << i;
            // GDI+ keeps other flags in the same byte, so only the point kind and the close flag
            // are compared.
            EXPECT_EQ(c.expectedTypes[i], dump.types[i] & (Gdiplus::PathPointTypePathTypeMask | kClose)) << i;
        }
    }
}

TEST_F(TextPathTest, PageUnitsConvertToPixels) {
    Gdiplus::Bitmap bitmap(4, 4, PixelFormat32bppARGB);
    // Different resolutions across and down reveal a conversion that mixes up the axes: 10 points
    // become 13.33 pixels wide but 16.67 high.
    bitmap.SetResolution(96, 120);
    Gdiplus::Graphics graphics(&bitmap);
    struct Case {
        Gdiplus::Unit unit;
        bool ok;
        float x, y;  // pixels per unit
    } cases[] = {
        {Gdiplus::UnitPixel, true, 1, 1},
        {Gdiplus::UnitPoint, true, 96 / 72.0f, 120 / 72.0f},
        {Gdiplus::UnitInch, true, 96, 120},
        {Gdiplus::UnitDocument, true, 96 / 300.0f, 120 / 300.0f},
        {Gdiplus::UnitMillimeter, true, 96 / 25.4f, 120 / 25.4f},
        {Gdiplus::UnitWorld, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        if (graphics.SetPageUnit(c.unit) != Gdiplus::Ok) continue;  // GDI+ refuses the world unit as page unit
        // Set afresh for each case, because the conversion overwrites its arguments.
        float width = 10, height = 10;
        EXPECT_EQ(c.ok, PageUnitsToPixels(&graphics, &width, &height));
        if (!c.ok) continue;
        EXPECT_NEAR(10 * c.x, width, 1e-3);
        EXPECT_NEAR(10 * c.y, height, 1e-3);
    }
    float width = 1, height = 1;
    EXPECT_FALSE(PageUnitsToPixels(nullptr, &width, &height));
}

TEST_F(TextPathTest, ExtentsCountFromTheOriginAndAddTheDecoration) {
    Gdiplus::Bitmap bitmap(4, 4, PixelFormat32bppARGB);
    bitmap.SetResolution(96, 96);
    Gdiplus::Graphics graphics(&bitmap);
    // A loose extent runs from the origin to the far edge: for the box 10 to 40 by 10 to 30 with
    // origin (10, 5) that is 30 x 25, and the tight one is 30 x 20. Ink left of the origin is
    // added, so -3 to 10 counts as 10 + 3. The decoration is in page units as well: at 96 dpi 12
    // points become 16 pixels, so 72 points measure 96 + 16.
    struct Case {
        const char* name;
        Gdiplus::RectF box;  // the path is this rectangle
        float originX, originY;
        int decoration;
        Gdiplus::Unit unit;
        bool tight;
        float width, height;
    } cases[] = {
        {"from (0, 0)", {5, 4, 45, 16}, 0, 0, 12, Gdiplus::UnitPixel, false, 50 + 12, 20 + 12},
        {"negative x adds its overhang", {-3, 2, 13, 8}, 0, 0, 0, Gdiplus::UnitPixel, false, 10 + 3, 10},
        {"an origin is taken off", {10, 10, 30, 20}, 10, 5, 2, Gdiplus::UnitPixel, false, 30 + 2, 25 + 2},
        {"points at 96 dpi", {0, 0, 72, 36}, 0, 0, 12, Gdiplus::UnitPoint, false, 96 + 16, 48 + 16},
        {"tight: the box of the points", {10, 10, 30, 20}, 10, 5, 2, Gdiplus::UnitPixel, true, 30 + 2, 20 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The graphics is shared by the cases, so each one sets its own unit.
        graphics.SetPageUnit(c.unit);
        Gdiplus::GraphicsPath path;
        path.AddRectangle(c.box);
        float width = -1, height = -1;
        ASSERT_TRUE(MeasurePathExtent(&graphics, &path, c.originX, c.originY, c.decoration, c.tight, &width, &height));
        EXPECT_NEAR(c.width, width, 1e-3);
        EXPECT_NEAR(c.height, height, 1e-3);
    }
    // Makes the units pixels whatever the last case used, so the origin of 7 and 8 comes back
    // unscaled.
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    Gdiplus::GraphicsPath empty;
    float width = -1, height = -1;
    EXPECT_FALSE(MeasurePathExtent(&graphics, &empty, 7, 8, 0, false, &width, &height));
    EXPECT_EQ(7.0f, width);  // seeded with the origin
    EXPECT_EQ(8.0f, height);
}

TEST_F(TextPathTest, GdiRecordedTextBecomesClosedFigures) {
    Gdiplus::Bitmap bitmap(200, 60, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    LOGFONTW font = {};
    font.lfHeight = -40;
    wcscpy(font.lfFaceName, L"DejaVu Sans");
    auto path = GdiTextPath(&graphics, &font, L"HI", 10, 5);
    ASSERT_TRUE(path);
    Gdiplus::RectF bounds;
    path->GetBounds(&bounds);
    // The text is written at x = 10, and the H starts a little to the right of that because of the
    // space before its stem.
    EXPECT_GT(bounds.X, 10);
    EXPECT_LT(bounds.X, 20);
    EXPECT_GT(bounds.Width, 30);
    // y is the top of the character cell, and both letters stand on the baseline, so the outline
    // ends above 50.
    EXPECT_LT(bounds.GetBottom(), 5 + 45);
    EXPECT_FALSE(GdiTextPath(&graphics, &font, L"", 10, 5));  // nothing recorded
    EXPECT_FALSE(GdiTextPath(nullptr, &font, L"HI", 10, 5));

    // Centred in the rectangle.
    auto centred = GdiTextPathInRect(&graphics, &font, L"I", 0, 0, 200, 60);
    ASSERT_TRUE(centred);
    centred->GetBounds(&bounds);
    // The middle of the 200 wide rectangle is 100; the tolerance allows for unequal space on the
    // two sides of the glyph and for rounding.
    EXPECT_NEAR(100, bounds.X + bounds.Width / 2, 4);
}

}  // namespace
