/*
 * Chooses monitors by overlap and by display mode from plain vectors, and reads those modes from
 * Windows. ReadDisplayModes makes the list that MatchDisplayModes filters; FindBestOverlap works
 * on rectangles alone.
 */
#include "monitors/MonitorMatch.h"

namespace {

LONGLONG OverlapArea(const RECT& a, const RECT& b) {
    RECT common;
    if (!IntersectRect(&common, &a, &b)) return 0;
    // Widened before multiplying, so the product is not computed in 32 bits.
    return static_cast<LONGLONG>(common.right - common.left) * (common.bottom - common.top);
}

}  // namespace

int FindBestOverlap(const std::vector<RECT>& monitors, const RECT* rect) {
    if (!rect) return -1;
    int best = -1;
    LONGLONG bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const LONGLONG area = OverlapArea(*rect, monitors[i]);
        // Strictly greater: a tie keeps the earlier monitor, and an area of 0 never replaces the
        // starting -1.
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::vector<CString> MatchDisplayModes(const std::vector<DisplayDeviceMode>& modes, LPCWSTR adapter, int width,
                                       int height) {
    std::vector<CString> names;
    for (const DisplayDeviceMode& mode : modes) {
        if (adapter && mode.adapter.CompareNoCase(adapter) != 0) continue;
        // A device whose mode could not be read has 0 bits per pixel, so it fails even a search
        // for 0 x 0.
        if (mode.width == static_cast<DWORD>(width) && mode.height == static_cast<DWORD>(height) &&
            mode.bitsPerPixel == 32)
            names.push_back(mode.deviceName);
    }
    return names;
}

std::vector<DisplayDeviceMode> ReadDisplayModes() {
    std::vector<DisplayDeviceMode> modes;
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof(device);
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        DisplayDeviceMode mode;
        mode.deviceName = device.DeviceName;
        mode.adapter = device.DeviceString;
        DEVMODEW settings = {};
        settings.dmSize = sizeof(settings);
        if (EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &settings)) {
            mode.width = settings.dmPelsWidth;
            mode.height = settings.dmPelsHeight;
            mode.bitsPerPixel = settings.dmBitsPerPel;
        }
        // Added even when its settings could not be read, with the mode left at zero.
        modes.push_back(mode);
        // Cleared for the next call, which needs cb set again.
        device = DISPLAY_DEVICEW{};
        device.cb = sizeof(device);
    }
    return modes;
}
