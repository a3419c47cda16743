// CMemDC: flicker-free painting. Drawing goes to an off-screen bitmap the size of the
// target's clip box, which is filled with the target's background colour first and
// copied onto the target when the CMemDC goes out of scope. On a printer, or when no
// off-screen bitmap can be made, drawing goes straight to the target.
#pragma once

#include <windows.h>

#include "classlib/Gdi.h"

class CMemDC : public CDC {
public:
    explicit CMemDC(CDC* target);
    ~CMemDC() override;

    // FALSE when drawing goes straight to the target.
    BOOL IsOffScreen() const { return m_offScreen; }
    // The painted area, in the target's logical units.
    const RECT& GetRect() const { return m_rect; }

private:
    BOOL MakeOffScreen();

    CDC* m_target;
    CBitmap m_bitmap;
    HGDIOBJ m_oldBitmap = nullptr;
    RECT m_rect = {};
    BOOL m_offScreen = FALSE;
};
