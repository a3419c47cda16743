/*
 * Redirects painting to a bitmap and copies it to the target on destruction, or borrows the
 * target's own handles when it cannot. The target must outlive this object.
 */
#include "surface/MemDC.h"

CMemDC::CMemDC(CDC* target) : m_target(target) {
    if (!m_target || !m_target->m_hDC) return;
    m_target->GetClipBox(&m_rect);
    m_offScreen = !m_target->IsPrinting() && MakeOffScreen();
    if (!m_offScreen) {
        // Borrow the target's handles; the destructor gives them back undeleted.
        m_hDC = m_target->m_hDC;
        m_hAttribDC = m_target->m_hAttribDC;
        m_bPrinting = m_target->m_bPrinting;
    }
    FillSolidRect(&m_rect, m_target->GetBkColor());
}

BOOL CMemDC::MakeOffScreen() {
    if (!CreateCompatibleDC(m_target)) return FALSE;
    RECT device = m_rect;
    m_target->LPtoDP(&device);
    // Made from the target's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would lose the colours.
    if (!m_bitmap.CreateCompatibleBitmap(m_target->m_hDC, device.right - device.left, device.bottom - device.top)) {
        DeleteDC();
        return FALSE;
    }
    m_oldBitmap = SelectObject(&m_bitmap);
    SetMapMode(m_target->GetMapMode());
    // With the clip box's corner as origin, callers draw in the target's own coordinates.
    SetWindowOrg(m_rect.left, m_rect.top);
    return TRUE;
}

CMemDC::~CMemDC() {
    if (m_offScreen) {
        m_target->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, this,
                         m_rect.left, m_rect.top, SRCCOPY);
        // A bitmap still selected into a DC cannot be deleted, so it is taken out before m_bitmap
        // is destroyed.
        SelectObject(m_oldBitmap);
    } else {
        m_hDC = m_hAttribDC = nullptr;
    }
}
