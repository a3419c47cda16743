// Screenshots of one monitor, taken from inside Wine the way the platform shows it
// (the screen's device context, so layered windows are in), kept as 32-bit pixels
// and saved as PNG files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CScreenshot {
public:
    // What the screen shows in the rectangle (screen coordinates) now.
    static CScreenshot Take(const RECT& area);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsEmpty() const { return m_pixels.empty(); }
    // The pixel at (x, y) of the shot as 0x00RRGGBB.
    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x] & 0xFFFFFF; }
    // How many pixels of the rectangle (shot coordinates) differ from the other shot's.
    int CountDifferences(const CScreenshot& other, const RECT& within) const;

    // Writes the shot as a PNG file, creating its folder; false on failure.
    bool SavePng(const std::wstring& path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;  // top-down rows
};
