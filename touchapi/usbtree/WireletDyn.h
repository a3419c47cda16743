// CWireletDyn: the USB-tree library Wirelet.dll, bound at run time from the folder of
// the touch library. When it is missing, nothing is bound and nothing is called.
#pragma once

#include "dll/Cdll.h"

class CWireletDyn : public Cdll {
public:
    CWireletDyn();

    // Each does nothing unless every entry was bound.
    void Init(int first, int second, HWND tree);
    void Uninit();
    void Refresh();

private:
    using InitFn = void(__cdecl*)(int, int, HWND);
    using VoidFn = void(__cdecl*)();

    InitFn m_pfnInit = nullptr;
    VoidFn m_pfnUninit = nullptr;
    VoidFn m_pfnRefresh = nullptr;
};
