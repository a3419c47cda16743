// CGdipBitmapDC: a surface an item (or a wheel's host) draws a picture into with GDI or
// GDI+: a 32-bit bottom-up DIB section, transparent to begin with, selected into a memory
// DC compatible with the target. The bitmap can be handed on as a picture.
#pragma once

#include <windows.h>

class CGdipBitmapDC {
public:
    CGdipBitmapDC() = default;
    ~CGdipBitmapDC() { Release(); }
    CGdipBitmapDC(const CGdipBitmapDC&) = delete;
    CGdipBitmapDC& operator=(const CGdipBitmapDC&) = delete;

    // FALSE (and nothing held) for an empty size or when GDI refuses.
    BOOL Create(HDC target, int width, int height);
    // Selects the old bitmap back and frees the DC and the bitmap.
    void Release();

    HDC GetSafeHdc() const { return m_dc; }
    HBITMAP GetHBitmap() const { return m_bitmap; }
    // The bitmap is the caller's from now on; the DC stays, drawing nowhere.
    HBITMAP DetachHBitmap();
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    int m_width = 0;
    int m_height = 0;
};
