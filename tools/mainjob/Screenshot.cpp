/*
 * Copies a rectangle of the screen into a pixel vector, compares two such copies and writes one
 * out as a PNG through GDI+. Take fills a shot only after the blit has succeeded, so an empty shot
 * is the sign of failure, and SavePng refuses it. The GDI+ session lasts for one save, and the
 * encoder lookup has to run inside it.
 */
#include "Screenshot.h"

#include <algorithm>

#include <gdiplus.h>
#include <shlobj.h>

namespace {

bool PngEncoder(CLSID* clsid) {
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    // Sized by bytes, not by count: the strings that MimeType points to lie in this same buffer
    // behind the array, so it must outlive the loop.
    std::vector<BYTE> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(encoders[i].MimeType, L"image/png") == 0) {
            *clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

CScreenshot CScreenshot::Take(const RECT& area) {
    CScreenshot shot;
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return shot;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
            // GDI may batch drawing calls; the flush completes the blit before the pixels are read
            // directly from bits.
            GdiFlush();
            shot.m_width = width;
            shot.m_height = height;
            const auto* pixels = static_cast<const uint32_t*>(bits);
            // Rows of 32-bit pixels need no padding, so the bitmap is one run of width * height
            // values.
            shot.m_pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

// Returns -1 for shots of different sizes. The rectangle is clipped to the shot: left -10, right
// 20, top 0, bottom 5 compares 20 x 5 = 100 pixels.
int CScreenshot::CountDifferences(const CScreenshot& other, const RECT& within) const {
    if (other.m_width != m_width || other.m_height != m_height) return -1;
    int count = 0;
    const LONG top = std::max(0L, within.top), bottom = std::min(static_cast<LONG>(m_height), within.bottom);
    const LONG left = std::max(0L, within.left), right = std::min(static_cast<LONG>(m_width), within.right);
    for (LONG y = top; y < bottom; ++y)
        for (LONG x = left; x < right; ++x)
            if (At(x, y) != other.At(x, y)) ++count;
    return count;
}

bool CScreenshot::SavePng(const std::wstring& path) const {
    if (IsEmpty()) return false;
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    bool saved = false;
    {
        // Opaque copies: what the screen showed has no alpha of its own.
        std::vector<uint32_t> opaque(m_pixels);
        for (uint32_t& pixel : opaque) pixel |= 0xFF000000u;
        // The bitmap uses the memory of opaque without copying it, so the vector is declared first
        // and outlives it. The block destroys both before GdiplusShutdown, after which no GDI+
        // object may be used.
        Gdiplus::Bitmap image(m_width, m_height, m_width * 4, PixelFormat32bppARGB,
                              reinterpret_cast<BYTE*>(opaque.data()));
        CLSID png;
        saved = PngEncoder(&png) && image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}
