/*
 * Forwards to the system's UpdateLayeredWindow through a pointer looked up on the first call and
 * reused after that. A library that did not load counts as success, so the caller carries on
 * without presenting, while a missing entry is reported as FALSE.
 */
#include "surface/LayeredWindowHelperST.h"

CLayeredWindowHelperST::CLayeredWindowHelperST(LPCWSTR systemLibrary) { LoadFromSystemFolder(systemLibrary); }

BOOL CLayeredWindowHelperST::UpdateLayeredWindow(HWND window, HDC screenDC, POINT* destination, SIZE* size,
                                                 HDC sourceDC, POINT* source, COLORREF colourKey,
                                                 BLENDFUNCTION* blend, DWORD flags) {
    if (!m_hModule) return TRUE;
    if (!m_pfnUpdateLayeredWindow) {
        if (!Bind(m_pfnUpdateLayeredWindow, "UpdateLayeredWindow")) return FALSE;
        SetBound(true);
    }
    return m_pfnUpdateLayeredWindow(window, screenDC, destination, size, sourceDC, source, colourKey, blend, flags);
}
