// Screenshots of the touch monitor taken from inside Wine (the X server's own
// capture misses layered windows): the monitor's rectangle copied from the screen,
// kept for pixel checks and saved as a PNG under build/<preset>/screens/.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CScreenCapture {
public:
    // Copies the screen's rectangle r (virtual-screen coordinates).
    explicit CScreenCapture(const RECT& r) : m_rect(r) {
        const int w = Width(), h = Height();
        if (w <= 0 || h <= 0) return;
        m_pixels.resize(static_cast<size_t>(w) * h);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap && bits) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
            GdiFlush();
            memcpy(m_pixels.data(), bits, m_pixels.size() * sizeof(uint32_t));
            SelectObject(memory, old);
        }
        if (bitmap) DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }

    int Width() const { return m_rect.right - m_rect.left; }
    int Height() const { return m_rect.bottom - m_rect.top; }
    // The colour at (x, y) of the capture as 0xRRGGBB; 0 outside it.
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width() || y >= Height() || m_pixels.empty()) return 0;
        return m_pixels[static_cast<size_t>(y) * Width() + x] & 0xFFFFFF;
    }
    // The share (0..1) of the pixels of r (capture coordinates) that differ from background.
    double ShareNotOf(const RECT& r, uint32_t background) const {
        int all = 0, other = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                ++all;
                if (At(x, y) != background) ++other;
            }
        }
        return all ? static_cast<double>(other) / all : 0.0;
    }

    // The smallest rectangle (capture coordinates) holding every pixel of r that differs
    // from background; empty when there is none.
    RECT DrawnBounds(const RECT& r, uint32_t background) const {
        RECT bounds = {r.right, r.bottom, r.left, r.top};
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (At(x, y) == background) continue;
                bounds.left = (std::min)(bounds.left, static_cast<LONG>(x));
                bounds.top = (std::min)(bounds.top, static_cast<LONG>(y));
                bounds.right = (std::max)(bounds.right, static_cast<LONG>(x + 1));
                bounds.bottom = (std::max)(bounds.bottom, static_cast<LONG>(y + 1));
            }
        }
        return bounds.left < bounds.right ? bounds : RECT{};
    }
    // True when every pixel of r (capture coordinates) is the same in both captures.
    bool SameAs(const CScreenCapture& other, const RECT& r) const {
        const bool inside = r.left >= 0 && r.top >= 0 && r.right <= (std::min)(Width(), other.Width()) &&
                            r.bottom <= (std::min)(Height(), other.Height()) && !m_pixels.empty() &&
                            !other.m_pixels.empty();
        for (int y = r.top; y < r.bottom; ++y) {
            if (inside) {
                // Straight on the rows: recorders compare whole monitors many times a second.
                const uint32_t* a = &m_pixels[static_cast<size_t>(y) * Width() + r.left];
                const uint32_t* b = &other.m_pixels[static_cast<size_t>(y) * other.Width() + r.left];
                for (int x = 0; x < r.right - r.left; ++x)
                    if ((a[x] ^ b[x]) & 0xFFFFFF) return false;
                continue;
            }
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) != other.At(x, y)) return false;
        }
        return true;
    }
    const RECT& Rect() const { return m_rect; }

    // The screen's rectangle r once its content has stopped changing: unchanged for
    // longer than a tile's pressed look (300 ms) or a scroll step, or the last capture
    // when timeoutMs runs out.
    static CScreenCapture Settled(const RECT& r, DWORD timeoutMs = 4000) {
        constexpr DWORD kQuietMs = 350;
        const RECT whole = {0, 0, r.right - r.left, r.bottom - r.top};
        CScreenCapture last(r);
        const DWORD start = GetTickCount();
        for (DWORD quietSince = start; GetTickCount() - quietSince < kQuietMs && GetTickCount() - start < timeoutMs;) {
            Sleep(40);
            CScreenCapture next(r);
            if (!next.SameAs(last, whole)) quietSince = GetTickCount();
            last = std::move(next);
        }
        return last;
    }

    // Saves the capture as build/<preset>/screens/<name>.png (name may hold a folder);
    // false on failure.
    bool Save(const std::wstring& name) const {
        if (m_pixels.empty()) return false;
        std::wstring folder = ScreensFolder();
        CreateDirectoryW(folder.c_str(), nullptr);
        for (size_t slash = name.find(L'\\'); slash != std::wstring::npos; slash = name.find(L'\\', slash + 1))
            CreateDirectoryW((folder + L"\\" + name.substr(0, slash)).c_str(), nullptr);
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
        bool saved = false;
        {
            Gdiplus::Bitmap bitmap(Width(), Height(), Width() * 4, PixelFormat32bppRGB,
                                   reinterpret_cast<BYTE*>(const_cast<uint32_t*>(m_pixels.data())));
            CLSID png;
            if (PngEncoder(&png)) saved = bitmap.Save((folder + L"\\" + name + L".png").c_str(), &png, nullptr) == Gdiplus::Ok;
        }
        Gdiplus::GdiplusShutdown(token);
        return saved;
    }

    // build/<preset>/screens, beside the bin folder of this test program.
    static std::wstring ScreensFolder() {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder(path);
        folder = folder.substr(0, folder.find_last_of(L'\\'));  // bin
        folder = folder.substr(0, folder.find_last_of(L'\\'));  // the preset's build folder
        return folder + L"\\screens";
    }

private:
    static bool PngEncoder(CLSID* clsid) {
        UINT count = 0, size = 0;
        Gdiplus::GetImageEncodersSize(&count, &size);
        if (size == 0) return false;
        std::vector<BYTE> buffer(size);
        auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        Gdiplus::GetImageEncoders(count, size, encoders);
        for (UINT i = 0; i < count; ++i) {
            if (wcscmp(encoders[i].MimeType, L"image/png") == 0) {
                *clsid = encoders[i].Clsid;
                return true;
            }
        }
        return false;
    }

    RECT m_rect;
    std::vector<uint32_t> m_pixels;
};
