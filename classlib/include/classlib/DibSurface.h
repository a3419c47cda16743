// 32-bpp drawing surfaces for layered windows, and the one way to get a GDI+
// Graphics on them.
//
// A Graphics made on a DC that holds a 32-bpp DIB loses alpha for opaque drawing on
// some GDI+ implementations (Wine's among them). Drawing through a PARGB Bitmap
// that wraps the DIB's own bits keeps it; CDibSurface::CreateGraphics is that path.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

// Starts GDI+ for its lifetime.
class CGdiplusSession {
public:
    CGdiplusSession();
    ~CGdiplusSession();
    CGdiplusSession(const CGdiplusSession&) = delete;
    CGdiplusSession& operator=(const CGdiplusSession&) = delete;
    bool IsOk() const { return m_token != 0; }

private:
    ULONG_PTR m_token = 0;
};

// A Graphics together with the Bitmap it draws into; keep it while drawing.
class CSurfaceGraphics {
public:
    // Over 32-bpp premultiplied pixels; a negative stride for bottom-up rows, with
    // bits pointing at the top row.
    CSurfaceGraphics(int width, int height, int stride, void* bits);
    // Straight on a DC that holds no 32-bpp DIB (a window or printer DC).
    explicit CSurfaceGraphics(HDC dc);

    // A Graphics on whatever the DC draws into. When the DC holds a 32-bpp DIB section
    // the drawing goes through the DIB's own bits, so alpha is kept; the DC's origin
    // (window and viewport origins, MM_TEXT) and clip region carry over. Any other DC
    // gets a Graphics on the DC itself. Null when GDI+ cannot draw there.
    static std::unique_ptr<CSurfaceGraphics> FromDC(HDC dc);
    Gdiplus::Graphics* operator->() { return m_graphics.get(); }
    Gdiplus::Graphics& Get() { return *m_graphics; }
    bool IsOk() const { return m_graphics && m_graphics->GetLastStatus() == Gdiplus::Ok; }

private:
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
};

// Fills the rectangle (in the DC's logical units) with the opaque colour, straight into
// the 32-bpp DIB section the DC holds: the pixels GDI+ would fill through FromDC, the
// origin and clip region carried over alike, without a Graphics for each fill (a
// tile's background is filled at every drawing of its row). false, nothing drawn, for
// a DC without such a DIB, another mapping mode than MM_TEXT or an inverted rectangle:
// the caller fills those through GDI+.
bool FillOpaqueInDib(HDC dc, COLORREF colour, const RECT& rect);

// Draws the picture at its own size, its top-left at (x, y) in the DC's logical units,
// straight into the 32-bpp DIB section the DC holds: blended over what is there as
// GDI+ draws it through FromDC (the same pixels, to within GDI+'s rounding of partly
// transparent ones), the origin and clip region carried over alike, without a Graphics
// and GDI+'s general drawing for each picture (every tile, tab and shadow of a bar is
// drawn this way at each drawing). false, nothing drawn, for a DC without such a DIB,
// another mapping mode than MM_TEXT or a picture whose pixels cannot be read: the
// caller draws those through GDI+.
bool DrawPictureInDib(HDC dc, Gdiplus::Bitmap* picture, int x, int y);

// A top-down 32-bpp premultiplied-ARGB DIB section selected into its own memory DC.
class CDibSurface {
public:
    CDibSurface() = default;
    ~CDibSurface() { Destroy(); }
    CDibSurface(const CDibSurface&) = delete;
    CDibSurface& operator=(const CDibSurface&) = delete;

    // A new DIB of this size, all pixels transparent black; the memory DC is kept
    // (or made). FALSE, and no bitmap, for an empty size or when GDI refuses.
    BOOL Create(int width, int height);
    // Makes the memory DC before any bitmap exists; drawing into it then draws nowhere.
    BOOL EnsureDC();
    // Drops the DIB and keeps the memory DC.
    void ReleaseBitmap();
    // Drops the DIB and the memory DC.
    void Destroy();
    void Clear();  // all pixels transparent black

    // Drawing with GDI+ into the surface, alpha kept.
    std::unique_ptr<CSurfaceGraphics> CreateGraphics();

    HDC GetDC() const { return m_dc; }
    HBITMAP GetBitmap() const { return m_bitmap; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_width * 4; }
    // Pixel (x, y) as 0xAARRGGBB (premultiplied); 0 outside the surface.
    DWORD PixelAt(int x, int y) const;
    DWORD* Bits() const { return m_bits; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    DWORD* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};
