/*
 * Wraps GDI object and device context handles, at most one per wrapper: attaching or creating over
 * a held handle is refused. Deletion goes through Detach, which leaves the wrapper empty even if
 * GDI refuses to delete.
 */
#include "classlib/Gdi.h"

BOOL CGdiObject::Attach(HGDIOBJ handle) {
    if (!handle || m_hObject) return FALSE;
    m_hObject = handle;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    return ::DeleteObject(Detach());
}

CDC::~CDC() {
    DeleteDC();
}

BOOL CDC::Attach(HDC dc) {
    if (!dc || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = dc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

BOOL CDC::CreateCompatibleDC(const CDC* other) {
    if (m_hDC) return FALSE;
    m_hDC = m_hAttribDC = ::CreateCompatibleDC(other ? other->m_hDC : nullptr);
    return m_hDC != nullptr;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    return ::DeleteDC(Detach());
}

POINT CDC::SetWindowOrg(int x, int y) {
    POINT previous = {};
    ::SetWindowOrgEx(m_hDC, x, y, &previous);
    return previous;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour) {
    // With ETO_OPAQUE and no text, this call only fills the rectangle with the background colour,
    // so no brush is needed.
    const COLORREF previous = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, previous);
}
