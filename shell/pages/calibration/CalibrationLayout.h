// Where the calibration page puts its wheel, its progress number and the number's
// cells: design units at the page's UI scale (monitor height / 600), each rounded to
// the nearest pixel.
#pragma once

#include <windows.h>

struct CalibrationLayout {
    RECT wheel;          // in the view
    RECT number;         // the number control, in the view
    RECT digits[3];      // the number's digits, relative to the number control
    RECT boxes[3];       // the digits' background cells, in the view
};

CalibrationLayout LayoutCalibrationView(double scale);
