/*
 * Create makes the DIB section and its memory DC as a pair, and Release undoes both. GDI will not
 * delete a bitmap that is still selected into a DC, so Release and DetachHBitmap both put the old
 * bitmap back first.
 */
#include "listitem/GdipBitmapDC.h"

BOOL CGdipBitmapDC::Create(HDC target, int width, int height) {
    Release();
    if (width <= 0 || height <= 0) return FALSE;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as pictures are made from it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // A DIB section starts zeroed: transparent black, so what the item leaves
    // undrawn stays see-through.
    m_bitmap = CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_dc = CreateCompatibleDC(target);
    if (!m_bitmap || !m_dc) {
        // m_oldBitmap is still null here, so Release frees whichever half was made without
        // reselecting anything.
        Release();
        return FALSE;
    }
    m_oldBitmap = SelectObject(m_dc, m_bitmap);
    m_width = width;
    m_height = height;
    return TRUE;
}

HBITMAP CGdipBitmapDC::DetachHBitmap() {
    if (m_dc && m_oldBitmap) SelectObject(m_dc, m_oldBitmap);
    m_oldBitmap = nullptr;
    HBITMAP bitmap = m_bitmap;
    // Forgotten here, so the later Release deletes the DC but not the caller's bitmap.
    m_bitmap = nullptr;
    return bitmap;
}

void CGdipBitmapDC::Release() {
    if (m_dc && m_oldBitmap) SelectObject(m_dc, m_oldBitmap);
    if (m_dc) DeleteDC(m_dc);
    if (m_bitmap) DeleteObject(m_bitmap);
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_oldBitmap = nullptr;
    m_width = m_height = 0;
}
