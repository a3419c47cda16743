// Device contexts owned by C++ objects: CDC.
#pragma once

#include <windows.h>

class CDC {
public:
    CDC() = default;
    // Deletes the DC it holds, as MFC's CDC does; Detach a DC it does not own first.
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // Takes a DC to work on; FALSE for a null handle or when one is held already.
    BOOL Attach(HDC dc);
    // Gives the handle up without deleting it.
    HDC Detach();

    // A memory DC compatible with the other DC, or with the screen for null.
    BOOL CreateCompatibleDC(const CDC* other);
    BOOL DeleteDC();

    HDC m_hDC = nullptr;
};
