// CLayeredWindowHelperST: the layered window style and UpdateLayeredWindow, which is
// looked up at each call in USER32 (loaded from the system folder), so the updaters
// still start on a system without it; the skinned window then never appears.
#pragma once

#include <windows.h>

#include "dll/Cdll.h"

namespace wizet {

class CLayeredWindowHelperST : public Cdll {
public:
    CLayeredWindowHelperST();

    // Adds WS_EX_LAYERED; the previous extended style.
    static LONG_PTR AddLayeredStyle(HWND window);
    // The system function; FALSE when the library or its entry is missing.
    BOOL UpdateLayeredWindow(HWND window, HDC screenDC, POINT* destination, SIZE* size, HDC sourceDC, POINT* source,
                             COLORREF colourKey, BLENDFUNCTION* blend, DWORD flags);

protected:
    // The library the entry is looked up in (tests give one without it).
    explicit CLayeredWindowHelperST(LPCWSTR systemLibrary);
};

}  // namespace wizet
