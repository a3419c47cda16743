#include "classlib/DibSurface.h"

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
    Destroy();
    if (width <= 0 || height <= 0) return FALSE;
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
    m_dc = CreateCompatibleDC(nullptr);
    if (!m_dc) {
        Destroy();
        return FALSE;
    }
    m_oldBitmap = SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<DWORD*>(bits);
    m_width = width;
    m_height = height;
    Clear();
    return TRUE;
}

void CDibSurface::Destroy() {
    if (m_dc) {
        SelectObject(m_dc, m_oldBitmap);
        DeleteDC(m_dc);
    }
    if (m_bitmap) DeleteObject(m_bitmap);
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_oldBitmap = nullptr;
    m_bits = nullptr;
    m_width = m_height = 0;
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
