// Touches played into a simulated touch controller at points of its 800x480
// monitor, and the tour of the main program's menu that the main job and the
// product's process test play.
#pragma once

#include <windows.h>

#include <vector>

#include "SimTouchMonitor.h"

// One tap of the tour: what it does, where (monitor pixels), how long the program
// takes to show the result, and the name of the screenshot taken then.
struct TouchStep {
    const char* what;
    int x, y;
    DWORD settleMs;
    const char* shot;
};

// Where the main program puts its controls on an 800x480 monitor, from its layout
// in design units of a 1920x1080 screen (scale 480 / 1080 for the bars, 480 / 600
// for the folded float button):
// - nothing is shown at first; a tap on the empty monitor shows the folded float
//   button, centred (96x82 pixels around 400,240);
// - a tap on the float button opens the main menu: a bar 647 pixels wide centred at
//   x 76..723, y 218..442, whose first icon row (y 294..402) holds the main menu's
//   entries, 116 pixels wide every 121 pixels from x 96: quick launch, tasks on this
//   monitor, tasks on the TV screen, window list, text input, ...;
// - the fifth icon (text input, centred at 638,348) opens the text-input page;
// - a tap outside every layer goes back to the folded float button, which hides
//   again three seconds after the last touch.
inline std::vector<TouchStep> MainMenuTour() {
    return {
        {"a tap on the empty monitor shows the float button", 400, 240, 800, "float-button"},
        {"a tap on the float button opens the main menu", 400, 240, 1500, "main-menu"},
        {"a tap on the main menu's text-input entry opens its page", 638, 348, 1500, "text-input-page"},
        {"a tap outside the page goes back to the float button", 20, 20, 1000, "back"},
    };
}

// The centre of the folded float button (see MainMenuTour).
constexpr int kFloatButtonX = 400, kFloatButtonY = 240;
constexpr int kFloatButtonWidth = 96, kFloatButtonHeight = 82;

// The controller's point that the main program puts at (x, y) of the monitor. An
// uncalibrated model-102 monitor maps the controller's 12-bit point (rx, ry) with
// its built-in coefficients: x = A rx + B ry + C, y = D rx + E ry + F.
inline POINT ControllerPointFor(int x, int y) {
    constexpr double A = 0.203999, B = 0.001215, C = -26.206878;
    constexpr double D = -0.000476, E = -0.131901, F = 505.143877;
    const double det = A * E - B * D, dx = x - C, dy = y - F;
    return {static_cast<LONG>((dx * E - B * dy) / det + 0.5), static_cast<LONG>((A * dy - D * dx) / det + 0.5)};
}

// A tap at (x, y) of the monitor: the controller reports a few samples there and
// lifts; true once the program was given them.
inline bool TapAt(devicesim::SimDevice& controller, int x, int y) {
    constexpr DWORD kReportPeriodMs = 8;  // the controller reports every 8 ms while touched
    const POINT raw = ControllerPointFor(x, y);
    std::vector<devicesim::Bytes> samples(8, touchmonitor::TouchReport(raw.x, raw.y));
    if (!controller.InjectBurst(samples, kReportPeriodMs) || !controller.WaitInputDelivered(5000)) return false;
    Sleep(300);  // the touch ends a few quiet polls later
    return true;
}
