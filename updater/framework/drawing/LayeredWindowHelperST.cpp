/*
 * Gives a window the layered style and passes its picture to the system through a function looked
 * up by name in a library that the constructor loads.
 */
#include "framework/drawing/LayeredWindowHelperST.h"

namespace wizet {

CLayeredWindowHelperST::CLayeredWindowHelperST() : CLayeredWindowHelperST(L"USER32.dll") {}

CLayeredWindowHelperST::CLayeredWindowHelperST(LPCWSTR systemLibrary) {
    SetBound(LoadFromSystemFolder(systemLibrary) != FALSE);
}

LONG_PTR CLayeredWindowHelperST::AddLayeredStyle(HWND window) {
    // The old bits are kept and returned, so a caller can restore them. UpdateLayeredWindow works
    // only on a window that has this style.
    const LONG_PTR previous = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    ::SetWindowLongPtrW(window, GWL_EXSTYLE, previous | WS_EX_LAYERED);
    return previous;
}

BOOL CLayeredWindowHelperST::UpdateLayeredWindow(HWND window, HDC screenDC, POINT* destination, SIZE* size,
                                                 HDC sourceDC, POINT* source, COLORREF colourKey,
                                                 BLENDFUNCTION* blend, DWORD flags) {
    using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
    UpdateLayeredWindowFn update = nullptr;
    // When the entry cannot be bound, the pointer is never called and the caller gets FALSE.
    if (!Bind(update, "UpdateLayeredWindow")) return FALSE;
    return update(window, screenDC, destination, size, sourceDC, source, colourKey, blend, flags);
}

}  // namespace wizet
