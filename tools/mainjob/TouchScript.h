// Touches played into a simulated touch controller at points of its 800x480
// monitor, aimed at the main program's layers as the screen shows them: the folded
// float button, the main menu's bar and its entries.
#pragma once

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "SimTouchMonitor.h"
#include "SimulatedMonitor.h"

namespace tour {

// The UI scale of the bars on an 800x480 monitor (its height / 1080 design units).
constexpr double kBarScale = 480.0 / 1080.0;
// The folded float button: 120 x 102 units of a 600-line screen.
constexpr double kFloatButtonWidth = 120 * 1080.0 / 600, kFloatButtonHeight = 102 * 1080.0 / 600;
// An open bar of one icon row: 1456 x 503 units.
constexpr double kBarWidth = 1456, kBarHeight = 503;
// The main menu's entries in its row: quick launch, tasks on this monitor, tasks on
// the TV screen, window list, text input, cursor to the TV screen (the touch pad),
// remote control, settings, power. Five show at once; a drag of the row from its
// fifth to its first entry shows the rest, the touch pad's entry second.
constexpr int kTouchPadEntryAfterDrag = 1;
// The touch pad's page: 1179 x 981 units.
constexpr double kTouchPadWidth = 1179, kTouchPadHeight = 981;
// A point of the monitor left of every bar and page of the main program.
constexpr POINT kEmptyPoint = {30, 240};

inline LONG Design(double units) { return static_cast<LONG>(std::lround(units * kBarScale)); }

// The main program's visible layer of about this size (design units) on the monitor,
// in monitor pixels; false when none is shown.
inline bool FindLayer(DWORD processId, HWND mainWindow, const RECT& monitor, double width, double height, RECT* found) {
    for (const RECT& r : VisibleLayers(processId, mainWindow, monitor)) {
        if (std::abs((r.right - r.left) - Design(width)) <= 3 && std::abs((r.bottom - r.top) - Design(height)) <= 3) {
            *found = r;
            return true;
        }
    }
    return false;
}

inline POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The centre of entry i of an open one-row bar.
inline POINT BarEntry(const RECT& bar, int i) {
    return {bar.left + Design(185 + 272 * i), bar.top + Design(293)};
}

// A finger moved over the monitor from one pixel to another in n samples (one place
// for a tap): the controller reports each sample at the point the main program's
// built-in calibration puts there, then lifts; true once the program was given them.
inline bool TouchAlong(devicesim::SimDevice& controller, POINT from, POINT to, int n) {
    constexpr DWORD kReportPeriodMs = 8;  // the controller reports every 8 ms while touched
    std::vector<devicesim::Bytes> samples;
    for (int i = 0; i < n; ++i) {
        const POINT raw = CSimulatedTouchMonitor::RawOf(kModel102Monitor, from.x + (to.x - from.x) * i / (n - 1),
                                                        from.y + (to.y - from.y) * i / (n - 1));
        samples.push_back(touchmonitor::TouchReport(raw.x, raw.y));
    }
    if (!controller.InjectBurst(samples, kReportPeriodMs) || !controller.WaitInputDelivered(5000)) return false;
    Sleep(300);  // the touch ends a few quiet polls later
    return true;
}

inline bool TapAt(devicesim::SimDevice& controller, POINT pixel) { return TouchAlong(controller, pixel, pixel, 12); }
inline bool DragFrom(devicesim::SimDevice& controller, POINT from, POINT to) {
    return TouchAlong(controller, from, to, 30);
}

}  // namespace tour
