#include "classlib/DibSurface.h"

#include <algorithm>
#include <vector>

#include <cstring>

CGdiplusSession::CGdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok) m_token = 0;
}

CGdiplusSession::~CGdiplusSession() {
    if (m_token) Gdiplus::GdiplusShutdown(m_token);
}

CSurfaceGraphics::CSurfaceGraphics(int width, int height, int stride, void* bits)
    : m_bitmap(new Gdiplus::Bitmap(width, height, stride, PixelFormat32bppPARGB, static_cast<BYTE*>(bits))) {
    if (m_bitmap->GetLastStatus() == Gdiplus::Ok) m_graphics.reset(new Gdiplus::Graphics(m_bitmap.get()));
}

BOOL CDibSurface::Create(int width, int height) {
    ReleaseBitmap();
    if (width <= 0 || height <= 0 || !EnsureDC()) return FALSE;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first, as GDI+ expects
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap) return FALSE;
    m_oldBitmap = SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<DWORD*>(bits);
    m_width = width;
    m_height = height;
    Clear();
    return TRUE;
}

BOOL CDibSurface::EnsureDC() {
    if (!m_dc) m_dc = CreateCompatibleDC(nullptr);
    return m_dc != nullptr;
}

void CDibSurface::ReleaseBitmap() {
    if (m_bitmap) {
        SelectObject(m_dc, m_oldBitmap);
        DeleteObject(m_bitmap);
    }
    m_bitmap = nullptr;
    m_oldBitmap = nullptr;
    m_bits = nullptr;
    m_width = m_height = 0;
}

void CDibSurface::Destroy() {
    ReleaseBitmap();
    if (m_dc) DeleteDC(m_dc);
    m_dc = nullptr;
}

void CDibSurface::Clear() {
    if (m_bits) {
        GdiFlush();
        memset(m_bits, 0, static_cast<size_t>(Stride()) * static_cast<size_t>(m_height));
    }
}

std::unique_ptr<CSurfaceGraphics> CDibSurface::CreateGraphics() {
    if (!m_bits) return nullptr;
    GdiFlush();  // GDI drawing into the DIB must land before GDI+ touches the bits
    std::unique_ptr<CSurfaceGraphics> graphics(new CSurfaceGraphics(m_width, m_height, Stride(), m_bits));
    return graphics->IsOk() ? std::move(graphics) : nullptr;
}

DWORD CDibSurface::PixelAt(int x, int y) const {
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    GdiFlush();
    return m_bits[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

CSurfaceGraphics::CSurfaceGraphics(HDC dc) : m_graphics(new Gdiplus::Graphics(dc)) {}

namespace {

// The 32-bpp DIB section selected into the DC, if any.
bool GetSelectedDib32(HDC dc, DIBSECTION* dib) {
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    if (!bitmap || GetObjectW(bitmap, sizeof(*dib), dib) != sizeof(*dib)) return false;
    return dib->dsBm.bmBitsPixel == 32 && dib->dsBm.bmBits && dib->dsBm.bmWidth > 0 && dib->dsBm.bmHeight > 0;
}

// Whether the DIB's rows lie bottom row first. The header's height sign cannot tell
// (some GDI implementations report it positive for top-down DIBs), so two marker
// pixels are planted at the first and last row in memory and GDI is asked which one
// it sees at the top; the pixels are put back afterwards.
bool IsBottomUp(HDC dc, const DIBSECTION& dib) {
    const int height = dib.dsBm.bmHeight;
    if (height < 2) return false;
    DWORD* first = static_cast<DWORD*>(dib.dsBm.bmBits);
    DWORD* last = reinterpret_cast<DWORD*>(static_cast<BYTE*>(dib.dsBm.bmBits) +
                                           static_cast<size_t>(dib.dsBm.bmWidthBytes) * static_cast<size_t>(height - 1));
    const DWORD savedFirst = *first;
    const DWORD savedLast = *last;
    *first = 0x00010203;
    *last = 0x00040506;
    const int saved = SaveDC(dc);
    SelectClipRgn(dc, nullptr);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    const COLORREF top = GetPixel(dc, 0, 0);
    RestoreDC(dc, saved);
    GdiFlush();
    *first = savedFirst;
    *last = savedLast;
    return top == RGB(4, 5, 6);
}

// What the DC's coordinate set-up and clipping would have done to GDI drawing.
void CarryOverDcState(HDC dc, Gdiplus::Graphics& graphics) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (clip) {
        if (GetClipRgn(dc, clip) == 1) {
            Gdiplus::Region region(clip);
            graphics.SetClip(&region);
        }
        DeleteObject(clip);
    }
    if (GetMapMode(dc) != MM_TEXT) return;
    POINT window = {}, viewport = {};
    GetWindowOrgEx(dc, &window);
    GetViewportOrgEx(dc, &viewport);
    const int dx = viewport.x - window.x;
    const int dy = viewport.y - window.y;
    if (dx || dy) graphics.TranslateTransform(static_cast<Gdiplus::REAL>(dx), static_cast<Gdiplus::REAL>(dy));
}

// The parts of the DC's clip region (device units), or the whole surface without one.
std::vector<RECT> ClipRects(HDC dc, const RECT& surface) {
    std::vector<RECT> rects;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (!clip) return rects;
    const int hasClip = GetClipRgn(dc, clip);
    if (hasClip == 0) {
        rects.push_back(surface);
    } else if (hasClip == 1) {
        const DWORD bytes = GetRegionData(clip, 0, nullptr);
        std::vector<BYTE> data(bytes);
        auto* region = reinterpret_cast<RGNDATA*>(data.data());
        if (bytes >= sizeof(RGNDATAHEADER) && GetRegionData(clip, bytes, region) == bytes) {
            const RECT* parts = reinterpret_cast<const RECT*>(region->Buffer);
            rects.assign(parts, parts + region->rdh.nCount);
        }
    }
    DeleteObject(clip);
    return rects;
}

// The 32-bpp DIB section a DC in MM_TEXT draws into, seen as GDI would draw there:
// logical coordinates moved by the DC's window and viewport origins, drawing kept
// within its clip region, rows counted from the picture's top whatever their order.
class CDibTarget {
public:
    // false for a DC without a 32-bpp DIB section or in another mapping mode.
    bool Open(HDC dc) {
        if (!dc || GetMapMode(dc) != MM_TEXT || !GetSelectedDib32(dc, &m_dib)) return false;
        m_dc = dc;
        POINT window = {}, viewport = {};
        GetWindowOrgEx(dc, &window);
        GetViewportOrgEx(dc, &viewport);
        m_offset = {viewport.x - window.x, viewport.y - window.y};
        return true;
    }

    POINT Offset() const { return m_offset; }

    // The device pixels of the logical rectangle that drawing may change: within the
    // surface and the clip region. Empty when none.
    std::vector<RECT> VisibleParts(const RECT& logical) const {
        std::vector<RECT> parts;
        RECT target = logical;
        OffsetRect(&target, m_offset.x, m_offset.y);
        const RECT surface = {0, 0, m_dib.dsBm.bmWidth, m_dib.dsBm.bmHeight};
        if (!IntersectRect(&target, &target, &surface)) return parts;
        for (const RECT& clip : ClipRects(m_dc, surface)) {
            RECT part = {};
            if (IntersectRect(&part, &target, &clip)) parts.push_back(part);
        }
        return parts;
    }

    // Makes GDI's own drawing land first, and learns the row order, before the
    // pixels are written.
    void BeginWriting() {
        GdiFlush();
        m_bottomUp = IsBottomUp(m_dc, m_dib);
    }

    // Device row y, counted from the top.
    DWORD* Row(int y) const {
        const int row = m_bottomUp ? m_dib.dsBm.bmHeight - 1 - y : y;
        return reinterpret_cast<DWORD*>(static_cast<BYTE*>(m_dib.dsBm.bmBits) +
                                        static_cast<size_t>(row) * static_cast<size_t>(m_dib.dsBm.bmWidthBytes));
    }

private:
    HDC m_dc = nullptr;
    DIBSECTION m_dib = {};
    POINT m_offset = {};
    bool m_bottomUp = false;
};

// A premultiplied source pixel over a premultiplied destination pixel: each channel
// is the source's plus the destination's times what the source leaves through,
// rounded to the nearest unit (and kept within a byte for a source whose colour
// exceeds its alpha).
DWORD BlendPremultiplied(DWORD source, DWORD destination) {
    const DWORD sourceAlpha = source >> 24;
    if (sourceAlpha == 255) return source;
    if (sourceAlpha == 0) return destination;
    const DWORD through = 255 - sourceAlpha;
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const DWORD scaled = ((destination >> shift) & 0xFF) * through + 128;
        const DWORD value = ((source >> shift) & 0xFF) + ((scaled + (scaled >> 8)) >> 8);
        result |= std::min<DWORD>(value, 255) << shift;
    }
    return result;
}

}  // namespace

bool FillOpaqueInDib(HDC dc, COLORREF colour, const RECT& rect) {
    if (rect.right < rect.left || rect.bottom < rect.top) return false;
    CDibTarget target;
    if (!target.Open(dc)) return false;
    const std::vector<RECT> parts = target.VisibleParts(rect);
    if (parts.empty()) return true;  // nothing of it on the surface
    target.BeginWriting();
    const DWORD pixel = 0xFF000000u | (static_cast<DWORD>(GetRValue(colour)) << 16) |
                        (static_cast<DWORD>(GetGValue(colour)) << 8) | GetBValue(colour);
    for (const RECT& part : parts)
        for (int y = part.top; y < part.bottom; ++y) {
            DWORD* line = target.Row(y);
            std::fill(line + part.left, line + part.right, pixel);
        }
    return true;
}

bool DrawPictureInDib(HDC dc, Gdiplus::Bitmap* picture, int x, int y) {
    if (!picture) return false;
    CDibTarget target;
    if (!target.Open(dc)) return false;
    const int width = static_cast<int>(picture->GetWidth());
    const int height = static_cast<int>(picture->GetHeight());
    const std::vector<RECT> parts = target.VisibleParts(RECT{x, y, x + width, y + height});
    if (parts.empty()) return true;  // nothing of it on the surface
    // Only the picture's pixels that land somewhere are read (and converted, for a
    // picture not held premultiplied).
    RECT read = parts.front();
    for (const RECT& part : parts) UnionRect(&read, &read, &part);
    const POINT offset = target.Offset();
    const int left = x + offset.x, top = y + offset.y;  // the picture's top-left in device pixels
    Gdiplus::Rect area(read.left - left, read.top - top, read.right - read.left, read.bottom - read.top);
    Gdiplus::BitmapData pixels = {};
    if (picture->LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &pixels) != Gdiplus::Ok)
        return false;
    target.BeginWriting();
    for (const RECT& part : parts)
        for (int row = part.top; row < part.bottom; ++row) {
            const DWORD* from = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(pixels.Scan0) +
                                                               static_cast<ptrdiff_t>(row - read.top) * pixels.Stride) +
                                (part.left - read.left);
            DWORD* to = target.Row(row) + part.left;
            for (int column = 0; column < part.right - part.left; ++column)
                to[column] = BlendPremultiplied(from[column], to[column]);
        }
    picture->UnlockBits(&pixels);
    return true;
}

std::unique_ptr<CSurfaceGraphics> CSurfaceGraphics::FromDC(HDC dc) {
    if (!dc) return nullptr;
    std::unique_ptr<CSurfaceGraphics> graphics;
    DIBSECTION dib = {};
    if (GetSelectedDib32(dc, &dib)) {
        GdiFlush();
        const int width = dib.dsBm.bmWidth;
        const int height = dib.dsBm.bmHeight;
        int stride = dib.dsBm.bmWidthBytes;
        BYTE* top = static_cast<BYTE*>(dib.dsBm.bmBits);
        if (IsBottomUp(dc, dib)) {  // the top row is the last in memory
            top += static_cast<size_t>(stride) * static_cast<size_t>(height - 1);
            stride = -stride;
        }
        graphics.reset(new CSurfaceGraphics(width, height, stride, top));
        if (graphics->IsOk()) CarryOverDcState(dc, graphics->Get());
    } else {
        graphics.reset(new CSurfaceGraphics(dc));
    }
    return graphics->IsOk() ? std::move(graphics) : nullptr;
}
