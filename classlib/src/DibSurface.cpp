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

}  // namespace

namespace {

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

}  // namespace

bool FillOpaqueInDib(HDC dc, COLORREF colour, const RECT& rect) {
    if (!dc || rect.right < rect.left || rect.bottom < rect.top || GetMapMode(dc) != MM_TEXT) return false;
    DIBSECTION dib = {};
    if (!GetSelectedDib32(dc, &dib)) return false;
    const int width = dib.dsBm.bmWidth;
    const int height = dib.dsBm.bmHeight;
    POINT window = {}, viewport = {};
    GetWindowOrgEx(dc, &window);
    GetViewportOrgEx(dc, &viewport);
    RECT target = rect;
    OffsetRect(&target, viewport.x - window.x, viewport.y - window.y);
    const RECT surface = {0, 0, width, height};
    if (!IntersectRect(&target, &target, &surface)) return true;  // nothing of it on the surface
    const std::vector<RECT> clip = ClipRects(dc, surface);
    if (clip.empty()) return true;
    GdiFlush();  // GDI drawing into the DIB lands before these pixels
    const bool bottomUp = IsBottomUp(dc, dib);
    const DWORD pixel = 0xFF000000u | (static_cast<DWORD>(GetRValue(colour)) << 16) |
                        (static_cast<DWORD>(GetGValue(colour)) << 8) | GetBValue(colour);
    BYTE* bits = static_cast<BYTE*>(dib.dsBm.bmBits);
    const size_t stride = static_cast<size_t>(dib.dsBm.bmWidthBytes);
    for (const RECT& part : clip) {
        RECT fill = {};
        if (!IntersectRect(&fill, &target, &part)) continue;
        for (int y = fill.top; y < fill.bottom; ++y) {
            const size_t row = static_cast<size_t>(bottomUp ? height - 1 - y : y);
            DWORD* line = reinterpret_cast<DWORD*>(bits + row * stride);
            std::fill(line + fill.left, line + fill.right, pixel);
        }
    }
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
