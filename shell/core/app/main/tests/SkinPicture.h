// A picture of the skin, read from beside the programs where Tapdeck.exe finds it, to
// check how a screenshot shows it: drawn pixel for pixel at its own size, or scaled.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ScreenCapture.h"
#include "TapdeckProcess.h"

class CSkinPicture {
public:
    // path: relative to the programs' folder, e.g. L"ImgHD\\RemoteControl\\BG.png".
    explicit CSkinPicture(const std::wstring& path) {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return;
        {
            Gdiplus::Bitmap bitmap(CTapdeckProcess::BesideThisProgram(path.c_str()).c_str());
            m_width = static_cast<int>(bitmap.GetWidth());
            m_height = static_cast<int>(bitmap.GetHeight());
            Gdiplus::BitmapData data = {};
            Gdiplus::Rect all(0, 0, m_width, m_height);
            if (m_width > 0 && bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) ==
                                   Gdiplus::Ok) {
                m_pixels.resize(static_cast<size_t>(m_width) * m_height);
                for (int y = 0; y < m_height; ++y)
                    memcpy(&m_pixels[static_cast<size_t>(y) * m_width],
                           static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                           static_cast<size_t>(m_width) * 4);
                bitmap.UnlockBits(&data);
            }
        }
        Gdiplus::GdiplusShutdown(token);
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Loaded() const { return !m_pixels.empty(); }
    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }  // 0xAARRGGBB
    // The smallest rectangle holding the pixels that are not fully transparent.
    RECT VisibleBounds() const {
        RECT r = {m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (At(x, y) >> 24) {
                    r.left = (std::min)(r.left, static_cast<LONG>(x));
                    r.top = (std::min)(r.top, static_cast<LONG>(y));
                    r.right = (std::max)(r.right, static_cast<LONG>(x + 1));
                    r.bottom = (std::max)(r.bottom, static_cast<LONG>(y + 1));
                }
        return r;
    }

    // The share (0..1) of the picture's opaque pixels inside part (picture coordinates)
    // that the capture shows with their own colour at origin + their position: 1 for a
    // picture drawn there at its own size, far less for one drawn scaled. -1 when part
    // holds no opaque pixel.
    double ShareShownAtOwnSize(const CScreenCapture& shot, POINT origin, const RECT& part) const {
        int opaque = 0, same = 0;
        for (int y = part.top; y < part.bottom && y < m_height; ++y) {
            for (int x = part.left; x < part.right && x < m_width; ++x) {
                const uint32_t p = At(x, y);
                if ((p >> 24) != 0xFF) continue;
                ++opaque;
                const uint32_t s = shot.At(origin.x + x, origin.y + y);
                bool alike = true;
                for (int shift : {0, 8, 16}) alike = alike && std::abs(int((p >> shift) & 0xFF) - int((s >> shift) & 0xFF)) <= 2;
                same += alike;
            }
        }
        return opaque ? static_cast<double>(same) / opaque : -1.0;
    }

private:
    int m_width = 0, m_height = 0;
    std::vector<uint32_t> m_pixels;
};
