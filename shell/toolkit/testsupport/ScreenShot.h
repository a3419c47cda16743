// Screenshots for tests and benchmarks: what the screen shows, saved as a PNG.
// Free of the test framework, so that programs run by hand can use it too.
#pragma once

#include <windows.h>
#include <gdiplus.h>

// Saves what the screen shows in r (screen coordinates) as a PNG; false when it cannot.
inline bool SaveScreenPng(LPCWSTR path, const RECT& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr);
    const bool saved = image && image->Save(path, &kPngEncoder, nullptr) == Gdiplus::Ok;
    delete image;
    DeleteObject(bitmap);
    return saved;
}
