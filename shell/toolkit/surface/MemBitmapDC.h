// CMemBitmapDC: the off-screen surface of a layered window: a memory DC that lives
// as long as the object, holding a top-down 32-bpp DIB section (premultiplied ARGB)
// that can be dropped and made again at another size. UpdateLayeredWindow takes the
// DC as it is; GDI+ draws into it through CSurfaceGraphics::FromDC.
#pragma once

#include <windows.h>

#include "classlib/DibSurface.h"
#include "classlib/Gdi.h"

class CMemBitmapDC {
public:
    // Makes the memory DC; no bitmap yet.
    CMemBitmapDC();
    CMemBitmapDC(const CMemBitmapDC&) = delete;
    CMemBitmapDC& operator=(const CMemBitmapDC&) = delete;

    // The next Resize gives a fully transparent bitmap: the same one cleared when the
    // size is unchanged (a layered window redraws at the same size frame after frame),
    // else a new one.
    void Reset();
    // Nothing when the size is the current one; otherwise the bitmap is replaced by
    // one of this size, or dropped when either side is 0 or less. TRUE when a bitmap
    // exists afterwards.
    BOOL Resize(int width, int height);
    // The bitmap's description; out is left as it is when there is no bitmap.
    void GetBitmapInfo(BITMAP* out) const;

    BOOL HasBitmap() const { return m_surface.GetBitmap() != nullptr; }
    int Width() const { return m_surface.Width(); }
    int Height() const { return m_surface.Height(); }
    HDC GetSafeHdc() const { return m_surface.GetDC(); }
    // The memory DC for drawing; valid for the object's whole life.
    CDC* GetDC() { return &m_dc; }
    // The pixels.
    CDibSurface& Surface() { return m_surface; }
    const CDibSurface& Surface() const { return m_surface; }

private:
    CDibSurface m_surface;
    CBorrowedDC m_dc;
    bool m_bClearPending = false;
};
