// Where the wheel page puts its controls: a 550 x 522 design panel centred in the
// layer, at the UI scale of a 600-pixel-high design.
#pragma once

#include <windows.h>

struct WheelSettingLayout {
    POINT panel;          // the panel's top-left in layer pixels
    RECT wheel;           // layer pixels
    RECT slider;          // layer pixels
    RECT tabs[4];         // layer pixels
    RECT tabMargins[4];   // touch margins of the tab buttons, pixels
};
WheelSettingLayout LayoutWheelSetting(int layerWidth, int layerHeight, double scale);

// The slider position for a wheel speed (1..10; 4.5 when the page keeps none) and back.
int SliderValueForSpeed(double speed);
double SpeedForSliderValue(int sliderValue);

// The value clamped into minimum..maximum (the minimum wins when the range is empty).
int ClampWheelValue(int value, int minimum, int maximum);
