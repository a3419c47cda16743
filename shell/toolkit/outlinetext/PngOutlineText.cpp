/*
 * Draws decorated text, with an optional drop shadow, into the bitmap at m_pPngBitmap and measures
 * the space that both need. The public drawing calls wrap their arguments in a callback and hand
 * it to Draw, which can run it again with another strategy, target graphics and offset. DrawShadow
 * uses this to paint two white-on-black masks, merges them and writes the tinted result to the
 * output, and Draw then puts the text on top. Measuring calls go through Measure in the same way
 * but need no output bitmap. A style must be chosen before measuring, and the output bitmap
 * assigned before drawing.
 */
#include "outlinetext/PngOutlineText.h"

#include <algorithm>

namespace TextDesign {

namespace {

// White with the alpha of the colour: what the shadow masks draw with.
Gdiplus::ARGB MaskWhite(Gdiplus::ARGB colour) {
    // Keeping the alpha lets the mask carry the shadow's opacity: 0x80102030 becomes 0x80FFFFFF,
    // which blended over opaque black leaves about 0x80 in each colour channel.
    return (colour & 0xFF000000) | 0x00FFFFFF;
}

// A canvas of the size of the output image, filled with opaque black, set up like the caller's graphics.
struct ShadowCanvas {
    // When the bitmap cannot be created, graphics stays null and IsOk reports it. The black fill
    // makes untouched pixels read as density 0. The bitmap is declared before the graphics, so the
    // graphics that draws on it is destroyed first.
    ShadowCanvas(UINT width, UINT height, Gdiplus::Graphics* settings)
        : bitmap(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppARGB) {
        if (bitmap.GetLastStatus() != Gdiplus::Ok) return;
        graphics.reset(new Gdiplus::Graphics(&bitmap));
        graphics->Clear(Gdiplus::Color(255, 0, 0, 0));
        CopyGraphicsSettings(settings, graphics.get());
    }
    bool IsOk() const { return graphics && graphics->GetLastStatus() == Gdiplus::Ok; }
    Gdiplus::Bitmap bitmap;
    std::unique_ptr<Gdiplus::Graphics> graphics;
};

// Both bitmaps locked over the same area as 32-bpp ARGB.
class LockedPair {
public:
    // Locks both bitmaps or neither: if the second lock fails, the first is undone here, because
    // the destructor unlocks only when both succeeded. Check IsOk before using the rows.
    LockedPair(Gdiplus::Bitmap* first, UINT firstMode, Gdiplus::Bitmap* second, UINT secondMode,
               const Gdiplus::Rect& area)
        : m_first(first), m_second(second) {
        Gdiplus::Rect r = area;
        m_ok = first->LockBits(&r, firstMode, PixelFormat32bppARGB, &a) == Gdiplus::Ok;
        if (!m_ok) return;
        m_ok = second->LockBits(&r, secondMode, PixelFormat32bppARGB, &b) == Gdiplus::Ok;
        if (!m_ok) {
            first->UnlockBits(&a);
            m_first = nullptr;
        }
    }
    ~LockedPair() {
        if (!m_ok) return;
        m_second->UnlockBits(&b);
        m_first->UnlockBits(&a);
    }
    bool IsOk() const { return m_ok; }
    // The row number is cast to a signed type because Stride may be negative for a bottom-up
    // bitmap; an unsigned product would give a wrong address.
    DWORD* RowA(UINT y) const { return reinterpret_cast<DWORD*>(static_cast<BYTE*>(a.Scan0) + static_cast<INT>(y) * a.Stride); }
    DWORD* RowB(UINT y) const { return reinterpret_cast<DWORD*>(static_cast<BYTE*>(b.Scan0) + static_cast<INT>(y) * b.Stride); }

    Gdiplus::BitmapData a = {}, b = {};

private:
    Gdiplus::Bitmap* m_first;
    Gdiplus::Bitmap* m_second;
    bool m_ok = false;
};

}  // namespace

// A null source or target leaves everything as it is. The world transform and the clip region are
// not among the copied settings, so those of the caller's graphics do not affect the masks or the
// output.
void CopyGraphicsSettings(Gdiplus::Graphics* source, Gdiplus::Graphics* target) {
    if (!source || !target) return;
    target->SetCompositingMode(source->GetCompositingMode());
    target->SetCompositingQuality(source->GetCompositingQuality());
    target->SetInterpolationMode(source->GetInterpolationMode());
    target->SetSmoothingMode(source->GetSmoothingMode());
    target->SetTextRenderingHint(source->GetTextRenderingHint());
    target->SetPageUnit(source->GetPageUnit());
    target->SetPageScale(source->GetPageScale());
}

PngOutlineText::~PngOutlineText() {
    FreeShadowArea();
}

// Like the other two style selectors, this replaces the previous text strategy, so the last call
// wins. The shadow's strategies are left alone.
void PngOutlineText::TextGlow(Gdiplus::ARGB text, Gdiplus::ARGB glow, int thickness) {
    m_pTextStrategy.reset(new TextGlowStrategy(text, glow, thickness));
}

void PngOutlineText::TextOutline(Gdiplus::ARGB text, Gdiplus::ARGB outline, int thickness) {
    m_pTextStrategy.reset(new TextOutlineStrategy(text, outline, thickness));
}

void PngOutlineText::TextDblOutline(Gdiplus::ARGB text, Gdiplus::ARGB inner, Gdiplus::ARGB outer,
                                    int innerThickness, int outerThickness) {
    m_pTextStrategy.reset(new TextDblOutlineStrategy(text, inner, outer, innerThickness, outerThickness));
}

// Deletes the area only when SetPngImage created it. Clearing both the pointer and the flag makes
// a repeated call harmless and keeps a borrowed bitmap from being deleted later.
void PngOutlineText::FreeShadowArea() {
    if (m_bOwnShadowArea) delete m_pShadowArea;
    m_pShadowArea = nullptr;
    m_bOwnShadowArea = false;
}

// The former area is released first, so after a failed allocation there is none at all, and Draw
// then leaves out the shadow without reporting an error. DrawShadow uses only the area's width and
// height, not its pixels.
void PngOutlineText::SetPngImage(Gdiplus::ARGB colour, int width, int height) {
    FreeShadowArea();
    auto* area = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    if (!area || area->GetLastStatus() != Gdiplus::Ok) {
        delete area;
        return;
    }
    Gdiplus::Graphics(area).Clear(Gdiplus::Color(colour));
    m_pShadowArea = area;
    m_bOwnShadowArea = true;
}

// Only the pointer is kept: the bitmap must stay alive as long as shadows may be drawn with it.
// Null leaves no area, and Draw then skips the shadow.
void PngOutlineText::SetBitmap(Gdiplus::Bitmap* bitmap) {
    FreeShadowArea();
    m_pShadowArea = bitmap;
}

// Dropping this one strategy is enough to switch the shadow off, since both Draw and Measure test
// it. The masks, offset and enable flag stay, and a new Shadow call brings the shadow back.
void PngOutlineText::SetNullShadow() {
    m_pShadowStrategy.reset();
}

void PngOutlineText::EnableShadow(bool enable) {
    m_bEnableShadow = enable;
}

void PngOutlineText::Shadow(Gdiplus::ARGB colour, int thickness, int offsetX, int offsetY) {
    // This strategy is used for measuring, and Draw only checks that it exists. The painting is
    // done by the two masks below: one has transparent letters and a white outline, the other
    // white letters and an outline of thickness 0.
    m_pShadowStrategy.reset(new TextOutlineStrategy(0, colour, thickness));
    m_pFontBodyShadowMask.reset(new TextOutlineStrategy(0, MaskWhite(colour), thickness));
    m_pBkgdShadowMask.reset(new TextOutlineStrategy(MaskWhite(colour), 0, 0));
    m_nShadowOffsetX = offsetX;
    m_nShadowOffsetY = offsetY;
    m_clrShadow = colour;
}

bool PngOutlineText::Draw(Gdiplus::Graphics* graphics, const StyleDraw& draw) {
    if (!graphics) return false;
    // A shadow that is only partly set up is skipped, not treated as an error, and the text is
    // still drawn.
    if (m_bEnableShadow && m_pShadowArea && m_pShadowStrategy && m_pFontBodyShadowMask && m_pBkgdShadowMask) {
        // The shadow has to come first because it overwrites output pixels instead of blending
        // with them; drawn later, it would erase parts of the text.
        if (!DrawShadow(graphics, draw)) return false;
    }
    // Without a text style the call succeeds with the shadow alone, or with nothing drawn if that
    // is off too.
    if (!m_pTextStrategy) return true;
    if (!m_pPngBitmap) return false;
    Gdiplus::Graphics output(m_pPngBitmap);
    CopyGraphicsSettings(graphics, &output);
    return draw(m_pTextStrategy.get(), &output, 0, 0);
}

// The shadow is the union of the letters and their outline band, at the offset, in
// the shadow colour; it replaces the output's pixels where it lies.
bool PngOutlineText::DrawShadow(Gdiplus::Graphics* settings, const StyleDraw& draw) {
    if (!m_pPngBitmap) return false;
    const UINT width = m_pPngBitmap->GetWidth();
    const UINT height = m_pPngBitmap->GetHeight();
    // Both canvases have the output's size, so a mask pixel and the output pixel it affects share
    // the same coordinates.
    ShadowCanvas letters(width, height, settings);
    ShadowCanvas band(width, height, settings);
    if (!letters.IsOk() || !band.IsOk()) return false;
    if (!draw(m_pBkgdShadowMask.get(), letters.graphics.get(), m_nShadowOffsetX, m_nShadowOffsetY) ||
        !draw(m_pFontBodyShadowMask.get(), band.graphics.get(), m_nShadowOffsetX, m_nShadowOffsetY))
        return false;
    // The graphics are released before the bitmaps are locked, so that drawing is finished when
    // the pixels are accessed directly.
    letters.graphics.reset();
    band.graphics.reset();

    // Merge inside the shadow area, which cannot reach beyond the output image.
    const UINT mergeWidth = std::min(width, m_pShadowArea->GetWidth());
    // For a 200 x 100 output and a 120 x 150 area, 120 x 100 pixels are merged. Outside that part
    // the letters canvas keeps the letters without their band, and the last pass still reads it
    // over the whole output.
    const UINT mergeHeight = std::min(height, m_pShadowArea->GetHeight());
    if (mergeWidth && mergeHeight) {
        // This lock lives only inside the block: letters.bitmap must be unlocked again before the
        // composite lock below takes it.
        LockedPair merge(&letters.bitmap, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, &band.bitmap,
                         Gdiplus::ImageLockModeRead,
                         Gdiplus::Rect(0, 0, static_cast<INT>(mergeWidth), static_cast<INT>(mergeHeight)));
        if (!merge.IsOk()) return false;
        for (UINT y = 0; y < mergeHeight; ++y) {
            DWORD* a = merge.RowA(y);
            const DWORD* b = merge.RowB(y);
            for (UINT x = 0; x < mergeWidth; ++x) {
                const BYTE blueA = static_cast<BYTE>(a[x]);
                const BYTE blueB = static_cast<BYTE>(b[x]);
                // Keeps the denser of the two pixels, judged by blue, which is enough for white on
                // black. With 200 in the letters and 80 in the band the pixel stays; with 80 and
                // 200 the band's is copied. Taking the larger value instead of the sum keeps
                // overlapping edges from getting darker.
                if (blueA > 0 && blueB < blueA) continue;
                if (blueB > 0) a[x] = b[x];
            }
        }
    }

    LockedPair composite(m_pPngBitmap, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, &letters.bitmap,
                         Gdiplus::ImageLockModeRead, Gdiplus::Rect(0, 0, static_cast<INT>(width), static_cast<INT>(height)));
    if (!composite.IsOk()) return false;
    const DWORD shadowRgb = m_clrShadow & 0x00FFFFFF;
    for (UINT y = 0; y < height; ++y) {
        DWORD* out = composite.RowA(y);
        const DWORD* mask = composite.RowB(y);
        for (UINT x = 0; x < width; ++x) {
            const DWORD density = mask[x] & 0xFF;
            // The mask value becomes the alpha directly, since the shadow's own alpha went into
            // the mask through MaskWhite. Density 0x40 with shadow colour 0x80102030 writes
            // 0x40102030; density 0 leaves the output pixel untouched.
            if (density) out[x] = (density << 24) | shadowRgb;
        }
    }
    return true;
}

bool PngOutlineText::Measure(Gdiplus::Graphics* graphics, const StyleMeasure& measure, float* outWidth,
                             float* outHeight) {
    // The results are written only at the very end, so a false return leaves the caller's
    // variables unchanged.
    if (!graphics || !m_pTextStrategy || !outWidth || !outHeight) return false;
    float width = 0, height = 0;
    if (!measure(m_pTextStrategy.get(), &width, &height)) return false;
    float shadowWidth = 0, shadowHeight = 0;
    // Unlike Draw, this does not ask for a shadow area, so the shadow counts in the size before
    // SetPngImage or SetBitmap is called.
    if (m_bEnableShadow && m_pShadowStrategy) {
        if (!measure(m_pShadowStrategy.get(), &shadowWidth, &shadowHeight)) return false;
        float offsetX = static_cast<float>(m_nShadowOffsetX), offsetY = static_cast<float>(m_nShadowOffsetY);
        // The offset is in page units, as drawing positions are, and is converted to pixels before
        // it is added. A page unit that cannot be converted leaves it out. A text of 100 x 40 and
        // a shadow of 96 x 38 with offset (5, 5) give 101 x 43; with offset (10, -3) the shadow is
        // 106 x 35, too low, so the result is 100 x 40.
        if (PageUnitsToPixels(graphics, &offsetX, &offsetY)) {
            shadowWidth += offsetX;
            shadowHeight += offsetY;
        }
    }
    // The shadow's size only when it covers the text's on both axes (so (0, 0) for a
    // text that measures nothing).
    const bool shadowCovers = shadowWidth >= width && shadowHeight >= height;
    *outWidth = shadowCovers ? shadowWidth : width;
    *outHeight = shadowCovers ? shadowHeight : height;
    return true;
}

// The callback can run three times, for the two masks at the shadow offset and for the text at
// offset 0. Only the position moves; the rectangle keeps its size. Capturing by reference works
// because Draw does not keep the callback.
bool PngOutlineText::DrawStringInRect(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family,
                                      Gdiplus::FontStyle style, int emSize, const wchar_t* text, int x, int y,
                                      int width, int height, const Gdiplus::StringFormat* format) {
    return Draw(graphics, [&](ITextStrategy* s, Gdiplus::Graphics* g, int dx, int dy) {
        return s->DrawStringInRect(g, family, style, emSize, text, x + dx, y + dy, width, height, format);
    });
}

bool PngOutlineText::DrawString(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family, Gdiplus::FontStyle style,
                                int emSize, const wchar_t* text, int x, int y, const Gdiplus::StringFormat* format) {
    return Draw(graphics, [&](ITextStrategy* s, Gdiplus::Graphics* g, int dx, int dy) {
        return s->DrawString(g, family, style, emSize, text, x + dx, y + dy, format);
    });
}

// The strategy must draw on g, a mask canvas or the output, and not on the caller's graphics,
// which only supplies settings.
bool PngOutlineText::GdiDrawStringInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text,
                                         int x, int y, int width, int height) {
    return Draw(graphics, [&](ITextStrategy* s, Gdiplus::Graphics* g, int dx, int dy) {
        return s->GdiDrawStringInRect(g, font, text, x + dx, y + dy, width, height);
    });
}

bool PngOutlineText::GdiDrawString(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x,
                                   int y) {
    return Draw(graphics, [&](ITextStrategy* s, Gdiplus::Graphics* g, int dx, int dy) {
        return s->GdiDrawString(g, font, text, x + dx, y + dy);
    });
}

// Measuring uses the caller's graphics and the unshifted position, because Measure adds the shadow
// offset itself. The callback runs once for the text and once more for an enabled shadow.
bool PngOutlineText::MeasureStringInRect(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family,
                                         Gdiplus::FontStyle style, int emSize, const wchar_t* text, int x, int y,
                                         int width, int height, const Gdiplus::StringFormat* format, float* outWidth,
                                         float* outHeight) {
    return Measure(graphics, [&](ITextStrategy* s, float* w, float* h) {
        return s->MeasureStringInRect(graphics, family, style, emSize, text, x, y, width, height, format, w, h);
    }, outWidth, outHeight);
}

bool PngOutlineText::MeasureString(Gdiplus::Graphics* graphics, Gdiplus::FontFamily* family, Gdiplus::FontStyle style,
                                   int emSize, const wchar_t* text, int x, int y, const Gdiplus::StringFormat* format,
                                   float* outWidth, float* outHeight) {
    return Measure(graphics, [&](ITextStrategy* s, float* w, float* h) {
        return s->MeasureString(graphics, family, style, emSize, text, x, y, format, w, h);
    }, outWidth, outHeight);
}

bool PngOutlineText::GdiMeasureStringInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text,
                                            int x, int y, int width, int height, float* outWidth, float* outHeight) {
    return Measure(graphics, [&](ITextStrategy* s, float* w, float* h) {
        return s->GdiMeasureStringInRect(graphics, font, text, x, y, width, height, w, h);
    }, outWidth, outHeight);
}

bool PngOutlineText::GdiMeasureString(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x,
                                      int y, float* outWidth, float* outHeight) {
    return Measure(graphics, [&](ITextStrategy* s, float* w, float* h) {
        return s->GdiMeasureString(graphics, font, text, x, y, w, h);
    }, outWidth, outHeight);
}

// The shadow offset is added to the strategy's tight size just as it is to the other sizes.
bool PngOutlineText::GdiMeasureTightSizeInRect(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text,
                                               int x, int y, int width, int height, float* outWidth,
                                               float* outHeight) {
    return Measure(graphics, [&](ITextStrategy* s, float* w, float* h) {
        return s->GdiMeasureTightSizeInRect(graphics, font, text, x, y, width, height, w, h);
    }, outWidth, outHeight);
}

bool PngOutlineText::GdiMeasureTightSize(Gdiplus::Graphics* graphics, const LOGFONTW* font, const wchar_t* text, int x,
                                         int y, float* outWidth, float* outHeight) {
    return Measure(graphics, [&](ITextStrategy* s, float* w, float* h) {
        return s->GdiMeasureTightSize(graphics, font, text, x, y, w, h);
    }, outWidth, outHeight);
}

}  // namespace TextDesign
