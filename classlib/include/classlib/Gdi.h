// GDI objects and device contexts owned by C++ objects: CGdiObject (any GDI
// object), CBitmap, CDC, and CBorrowedDC for a DC someone else owns.
#pragma once

#include <windows.h>

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Takes ownership of handle; FALSE for a null handle or when one is held already.
    BOOL Attach(HGDIOBJ handle);
    // Gives the handle up without deleting it.
    HGDIOBJ Detach();
    BOOL DeleteObject();

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // The object's description (BITMAP, LOGFONT...); 0 when there is none.
    int GetObject(int size, void* out) const { return m_hObject ? ::GetObjectW(m_hObject, size, out) : 0; }

    HGDIOBJ m_hObject = nullptr;
};

class CBitmap : public CGdiObject {
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    // A device-dependent bitmap in dc's format.
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height) {
        return Attach(::CreateCompatibleBitmap(dc, width, height));
    }
    int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
};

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

    // TRUE while the DC draws to a printer.
    BOOL IsPrinting() const { return m_bPrinting; }
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    HGDIOBJ SelectObject(const CGdiObject* object) { return SelectObject(object->m_hObject); }
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    void LPtoDP(LPRECT rect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }
    void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }
    POINT SetWindowOrg(int x, int y);
    BOOL BitBlt(int x, int y, int width, int height, const CDC* source, int sourceX, int sourceY, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY, rop);
    }
    // A solid colour through the background colour, which is put back afterwards.
    void FillSolidRect(const RECT* rect, COLORREF colour);

    HDC m_hDC = nullptr;
    // The DC that answers attribute queries: m_hDC except while printing.
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;
};

// A DC owned elsewhere (a host's, a paint's) seen as a CDC for the object's life,
// never deleted by it.
class CBorrowedDC : public CDC {
public:
    explicit CBorrowedDC(HDC dc) { m_hDC = m_hAttribDC = dc; }
    ~CBorrowedDC() override { m_hDC = m_hAttribDC = nullptr; }
};
