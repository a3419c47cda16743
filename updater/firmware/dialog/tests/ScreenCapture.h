// What the screen shows, read from inside Wine the way a screenshot is taken: the
// virtual screen copied from the screen's device context (layered windows included),
// saved as a PNG under build/win64/screens/ for people to look at, and read back as
// pixels for the test to check.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "TempFolder.h"
#include "classlib/String.h"

class CScreenCapture {
public:
    // Copies the rectangle of the virtual screen (all of it when null).
    explicit CScreenCapture(const RECT* area = nullptr) {
        if (area) {
            m_area = *area;
        } else {
            m_area.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
            m_area.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
            m_area.right = m_area.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
            m_area.bottom = m_area.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
        }
        const int width = m_area.right - m_area.left, height = m_area.bottom - m_area.top;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC screen = GetDC(nullptr);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (m_bitmap) {
            HDC memory = CreateCompatibleDC(screen);
            HGDIOBJ old = SelectObject(memory, m_bitmap);
            BitBlt(memory, 0, 0, width, height, screen, m_area.left, m_area.top, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
            m_pixels = static_cast<const DWORD*>(bits);
            m_width = width;
            m_height = height;
        }
        ReleaseDC(nullptr, screen);
    }
    ~CScreenCapture() {
        if (m_bitmap) DeleteObject(m_bitmap);
    }
    CScreenCapture(const CScreenCapture&) = delete;
    CScreenCapture& operator=(const CScreenCapture&) = delete;

    // The colour at a point of the screen (in screen coordinates); CLR_INVALID outside.
    COLORREF Pixel(int x, int y) const {
        x -= m_area.left;
        y -= m_area.top;
        if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
        const DWORD bgrx = m_pixels[static_cast<size_t>(y) * m_width + x];
        return RGB((bgrx >> 16) & 0xFF, (bgrx >> 8) & 0xFF, bgrx & 0xFF);
    }

    // Saves the copy as screens\<name>.png in the build folder; the path, or empty.
    CString SavePng(LPCWSTR name) const {
        if (!m_bitmap) return CString();
        CString folder = TestProgramFolder();
        folder = folder.Left(folder.ReverseFind(L'\\')) + L"\\screens";
        CreateDirectoryW(folder, nullptr);
        const CString path = folder + L"\\" + name + L".png";
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return CString();
        bool saved = false;
        {
            CLSID png;
            Gdiplus::Bitmap image(m_bitmap, nullptr);
            saved = PngEncoder(&png) && image.Save(path, &png, nullptr) == Gdiplus::Ok;
        }
        Gdiplus::GdiplusShutdown(token);
        return saved ? path : CString();
    }

private:
    static bool PngEncoder(CLSID* clsid) {
        UINT count = 0, bytes = 0;
        Gdiplus::GetImageEncodersSize(&count, &bytes);
        if (!bytes) return false;
        std::vector<BYTE> buffer(bytes);
        auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        Gdiplus::GetImageEncoders(count, bytes, encoders);
        for (UINT i = 0; i < count; ++i) {
            if (lstrcmpW(encoders[i].MimeType, L"image/png") == 0) {
                *clsid = encoders[i].Clsid;
                return true;
            }
        }
        return false;
    }

    RECT m_area = {};
    HBITMAP m_bitmap = nullptr;
    const DWORD* m_pixels = nullptr;
    int m_width = 0, m_height = 0;
};
