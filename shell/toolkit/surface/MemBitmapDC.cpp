/*
 * Keeps one memory DC while the bitmap in it is reused, cleared or replaced. Reset only marks the
 * bitmap; the clearing itself waits for the next Resize, which skips it when the size changes
 * because the old bitmap is dropped anyway.
 */
#include "surface/MemBitmapDC.h"

namespace {

HDC MakeDC(CDibSurface& surface) { return surface.EnsureDC() ? surface.GetDC() : nullptr; }

}  // namespace

// Relies on m_surface being declared before m_dc, so the surface exists when its DC is taken.
CMemBitmapDC::CMemBitmapDC() : m_dc(MakeDC(m_surface)) {}

void CMemBitmapDC::Reset() { m_bClearPending = HasBitmap(); }

BOOL CMemBitmapDC::Resize(int width, int height) {
    if (width == m_surface.Width() && height == m_surface.Height() && HasBitmap()) {
        if (m_bClearPending) m_surface.Clear();
        m_bClearPending = false;
        return TRUE;
    }
    m_bClearPending = false;
    m_surface.ReleaseBitmap();
    if (width > 0 && height > 0) m_surface.Create(width, height);
    return HasBitmap();
}

void CMemBitmapDC::GetBitmapInfo(BITMAP* out) const {
    if (out && HasBitmap()) GetObjectW(m_surface.GetBitmap(), sizeof(BITMAP), out);
}
