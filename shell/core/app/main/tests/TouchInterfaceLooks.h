// What a user must be able to see on the touch interface's screenshots of the 800 x 480
// monitor (the information page's title on any monitor), checked on the pixels: the
// pages' tabs, the bars' indicators and row labels, the current entry's mark, icons
// that stand out from their tiles, the wheel's caption. Rectangles are design units of
// a 1920 x 1080 screen relative to a layer's top-left (layers in monitor pixels), as
// the pages lay themselves out.
#pragma once

#include <gtest/gtest.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "ScreenCapture.h"

namespace looks {

constexpr double kScale = 480.0 / 1080.0;

inline LONG Px(double v) { return static_cast<LONG>(std::lround(v * kScale)); }
inline RECT Area(const RECT& layer, double l, double t, double r, double b) {
    return {layer.left + Px(l), layer.top + Px(t), layer.left + Px(r), layer.top + Px(b)};
}

inline int Luma(uint32_t rgb) { return (((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)) / 10; }

// WCAG relative luminance and contrast.
inline double Luminance(uint32_t rgb) {
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}
inline double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The share of r's pixels for which the test holds.
template <typename Test>
double Share(const CScreenCapture& shot, const RECT& r, Test test) {
    int all = 0, hits = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            ++all;
            if (test(shot.At(x, y))) ++hits;
        }
    return all ? static_cast<double>(hits) / all : 0.0;
}

// Something drawn in r that is not the surface round it: a tile with a glyph, an
// indicator, a label with its caption.
inline void ExpectDrawnOver(const CScreenCapture& shot, const RECT& r, uint32_t surface, const char* what) {
    EXPECT_GT(Share(shot, r, [&](uint32_t c) { return c != surface; }), 0.3) << what;
    EXPECT_GT(Share(shot, r, [&](uint32_t c) { return Luma(c) > 120; }), 0.02) << what << ": its glyph or caption";
}

// The touch pad's and the remote page's tabs that are not the current one.
inline void ExpectOtherTabsShown(const CScreenCapture& shot, const RECT& page, bool touchPad) {
    const uint32_t band = shot.At(page.left + Px(600), page.top + Px(60));  // the drag strip
    if (touchPad) {
        ExpectDrawnOver(shot, Area(page, 865, 27, 962, 113), band, "the keyboard tab");
        ExpectDrawnOver(shot, Area(page, 1057, 27, 1153, 113), band, "the remote tab");
    } else {
        ExpectDrawnOver(shot, Area(page, 1309, 27, 1406, 113), band, "the keyboard tab");
        ExpectDrawnOver(shot, Area(page, 1406, 27, 1501, 113), band, "the touch-pad tab");
    }
}

// A one-row bar's three indicators on their background: the strip shows them.
inline void ExpectIndicatorsShown(const CScreenCapture& shot, const RECT& bar) {
    const uint32_t strip = shot.At(bar.left + Px(700), bar.top + Px(50));
    const uint32_t background = shot.At(bar.left + Px(180), bar.top + Px(66));  // between two indicators
    EXPECT_NE(strip, background) << "the indicators' background";
    const double lefts[3] = {72, 188, 304};
    for (double left : lefts) {
        const RECT r = Area(bar, left, 49, left + 100, 83);
        EXPECT_GT(Share(shot, r, [&](uint32_t c) { return c != background && c != strip; }), 0.05)
            << "indicator at " << left;
    }
    // The brightness indicator has a value: its digits are light.
    EXPECT_GT(Share(shot, Area(bar, 72, 49, 172, 83), [](uint32_t c) { return Luma(c) > 180; }), 0.05);
}

// The two-row bar: both row labels inside it, and its panels meeting between the rows.
inline void ExpectTwoRowBarWhole(const CScreenCapture& shot, const RECT& bar, uint32_t desktop) {
    const uint32_t strip = shot.At(bar.left + Px(700), bar.top + Px(50));
    ExpectDrawnOver(shot, Area(bar, 60, 13, 217, 94), strip, "the TV label");
    const uint32_t foot = shot.At(bar.left + Px(700), bar.top + Px(870));
    ExpectDrawnOver(shot, Area(bar, 60, 830, 217, 911), foot, "the Monitor label");
    for (int y = bar.top + Px(440); y < bar.top + Px(480); ++y)
        EXPECT_NE(desktop, shot.At(bar.left + Px(700), y)) << "a gap between the rows' panels at " << y;
    for (int y = bar.top + Px(860); y < bar.bottom - 2; ++y)
        EXPECT_NE(desktop, shot.At(bar.left + Px(700), y)) << "the bar ends above its bottom, at " << y;
}

// The mark strip (16 x 162 units left of a tile's square) of tile i of a one-row bar.
inline RECT TileMark(const RECT& bar, int i) {
    const double left = 23 + 22.5 + 272 * i + 19;
    return Area(bar, left + 2, 210, left + 14, 372);
}
inline bool IsScheme(uint32_t c, uint32_t scheme) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((scheme >> shift) & 0xFF)) > 40)
            return false;
    return true;
}
inline bool IsMarked(const CScreenCapture& shot, const RECT& bar, int i, uint32_t scheme) {
    return Share(shot, TileMark(bar, i), [&](uint32_t c) { return IsScheme(c, scheme); }) > 0.6;
}
inline void ExpectMarked(const CScreenCapture& shot, const RECT& bar, int i, uint32_t scheme) {
    EXPECT_TRUE(IsMarked(shot, bar, i, scheme)) << "the mark of tile " << i;
}
// Past the fifth tile, where the row ends, no mark without its tile.
inline void ExpectNoMarkAtTheRowsEnd(const CScreenCapture& shot, const RECT& bar, uint32_t scheme) {
    const RECT end = Area(bar, 1360, 200, 1433, 380);
    EXPECT_EQ(0.0, Share(shot, end, [&](uint32_t c) { return IsScheme(c, scheme); })) << "a lone mark";
}

// The icon of tile i of a one-row bar against what lies round its glyph: at least 3:1.
inline void ExpectIconStandsOut(const CScreenCapture& shot, const RECT& bar, int i) {
    const double left = 23 + 22.5 + 272 * i + 56;
    const RECT icon = Area(bar, left, 209, left + 110, 319);
    uint32_t glyph = 0;
    std::map<uint32_t, int> round;  // colours of the icon's ground, to 4 bits a channel
    for (int y = icon.top; y < icon.bottom; ++y)
        for (int x = icon.left; x < icon.right; ++x) {
            const uint32_t c = shot.At(x, y);
            if (Luma(c) > Luma(glyph)) glyph = c;
            if (Luma(c) < 200) ++round[c & 0xF0F0F0];
        }
    uint32_t ground = 0;
    int most = 0;
    for (const auto& colour : round)
        if (colour.second > most) most = colour.second, ground = colour.first | 0x080808;
    EXPECT_GE(Contrast(glyph, ground), 3.0) << "tile " << i << ": glyph " << std::hex << glyph << " on " << ground;
}

// The wheel page's caption along the dial at 46 degrees (the page's first tab), on
// the 800 x 480 monitor: dark text within its box on the tab's light plate, with
// nothing of the dial's picture crossing it.
inline void ExpectGaugeCaptionReadable(const CScreenCapture& shot) {
    const double s = 480.0 / 600.0;          // the wheel page's scale
    const POINT panel = {180, 31};            // the wheel centred on the monitor
    const double cx = panel.x + std::lround(290 * s), cy = panel.y + std::lround(260 * s);
    const RECT box = {panel.x + std::lround(246 * s), panel.y + std::lround(-21 * s), panel.x + std::lround(335 * s),
                      panel.y + std::lround(3 * s)};
    const double angle = 0.803375040988889, c = std::cos(angle), sn = std::sin(angle);
    int inBox = 0, ink = 0, plate = 0, accent = 0, beyond = 0;
    double inkFrom = 1e9, inkTo = -1e9;
    for (int y = 0; y < 200; ++y)
        for (int x = 420; x < 700; ++x) {
            // Turned back about the dial's centre onto the upright caption box.
            const double u = cx + (x - cx) * c + (y - cy) * sn, v = cy - (x - cx) * sn + (y - cy) * c;
            if (v < box.top + 1 || v > box.bottom - 1) continue;
            const uint32_t colour = shot.At(x, y);
            const bool dark = Luma(colour) < 90;
            if (u > box.right + 1 && u < box.right + 6 && dark) ++beyond;
            if (u < box.left + 1 || u > box.right - 1) continue;
            ++inBox;
            const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
            if (b > r + 60 && b > g + 40) ++accent;
            if (Luma(colour) > 170) ++plate;
            if (dark) {
                ++ink;
                inkFrom = std::min(inkFrom, u);
                inkTo = std::max(inkTo, u);
            }
        }
    ASSERT_GT(inBox, 500);
    EXPECT_EQ(0, accent) << "the dial's picture crosses the caption";
    EXPECT_GT(plate, inBox / 3) << "the caption's light plate";
    EXPECT_GT(ink, inBox / 20) << "the caption's text";
    EXPECT_GT(inkTo - inkFrom, 0.75 * (box.right - box.left)) << "the caption fills its box";
    EXPECT_EQ(0, beyond) << "text past the caption's box";
}

// The information page's title (the box 610, 20 - 818, 75 of the 954 x 666 panel, the
// text control's bold white style of 36 design pixels in the default GUI face): its
// ink as wide as the whole word drawn here in that face, not cut short. The panel
// gives the scale, so this holds on a monitor of any height.
inline void ExpectWholeTitle(const CScreenCapture& shot, const RECT& panel, const wchar_t* title) {
    const double scale = (panel.right - panel.left) / 954.0;
    auto px = [scale](double v) { return static_cast<LONG>(std::lround(v * scale)); };
    const RECT box = {panel.left + px(610), panel.top + px(20), panel.left + px(818), panel.top + px(75)};
    const int wordWidth = 2 * (box.right - box.left) + 20, wordHeight = 2 * (box.bottom - box.top) + 20;
    auto inkColumns = [](auto light, int left, int right, int top, int bottom) {
        int from = right, to = left - 1;
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (light(x, y)) {
                    from = std::min(from, x);
                    to = std::max(to, x);
                }
        return to - from + 1;
    };
    const int shown = inkColumns([&](int x, int y) { return Luma(shot.At(x, y)) > 170; }, box.left, box.right,
                                 box.top, box.bottom);

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
    int whole = 0;
    {
        LOGFONTW gui = {};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(gui), &gui);
        Gdiplus::FontFamily family(gui.lfFaceName);
        Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(36 * scale), Gdiplus::FontStyleBold,
                           Gdiplus::UnitPixel);
        Gdiplus::Bitmap word(wordWidth, wordHeight, PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&word);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        graphics.DrawString(title, -1, &font, Gdiplus::PointF(10, 10), &white);
        whole = inkColumns(
            [&](int x, int y) {
                Gdiplus::Color c;
                word.GetPixel(x, y, &c);
                return c.GetA() > 170;
            },
            0, wordWidth, 0, wordHeight);
    }
    Gdiplus::GdiplusShutdown(token);
    EXPECT_GT(whole, 20);
    EXPECT_NEAR(whole, shown, 3) << "the title is cut";
}

}  // namespace looks
