// Messages of the wheel control to its host window.
#pragma once

#include <windows.h>

// wParam = (code << 16) | (control id & 0xFFFF).
constexpr UINT WM_WHEEL_NOTIFY = WM_APP + 5264;
// wParam = (item width << 16) | (image id & 0xFFFF); lParam = a memory DC holding a
// bitmap of the item's size, into which the host draws that image.
constexpr UINT WM_WHEEL_DRAWITEM = WM_APP + 5263;

enum WheelNotifyCode {
    kWheelValueChanged = 0,     // lParam = the value
    kWheelHubTapped = 1,
    kWheelQueryText = 2,        // 2, 3: current, next item's text (buffer of 260 characters)
    kWheelQueryColor = 4,       // 4, 5: colour (int*, -1 none)
    kWheelQueryThickness = 6,   // 6, 7: thickness (int*, 0 none)
    kWheelQueryImage = 8,       // 8, 9: image id (int*, 0 none)
};
