// CLayeredWindowHelperST: UpdateLayeredWindow bound by name at run time, so the
// program still starts on a system whose USER32 lacks it (presentation then does
// nothing).
#pragma once

#include <windows.h>

#include "dll/Cdll.h"

class CLayeredWindowHelperST : public Cdll {
public:
    // Loads the library from the system folder; the library is freed with the object.
    explicit CLayeredWindowHelperST(LPCWSTR systemLibrary = L"USER32.dll");

    // The Win32 function of that name. TRUE without doing anything when the library
    // did not load; FALSE when it has no such entry; else the function's result.
    BOOL UpdateLayeredWindow(HWND window, HDC screenDC, POINT* destination, SIZE* size, HDC sourceDC, POINT* source,
                             COLORREF colourKey, BLENDFUNCTION* blend, DWORD flags);

private:
    using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
    UpdateLayeredWindowFn m_pfnUpdateLayeredWindow = nullptr;
};
