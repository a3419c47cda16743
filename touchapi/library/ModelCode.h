// The model code 100..112 of a touch controller, from the firmware word the link
// reports (product id in the high 16 bits). It is the device type minus 1.
#pragma once

#include <windows.h>

constexpr int kNoModel = 0;
// The models whose controllers report releases in bursts (the touch ends later).
constexpr int kModelSlowRelease = 108;
constexpr int kModelSlowReleaseCurrent = 109;

int ModelCodeOfProductId(WORD productId);
inline int ModelCodeOf(DWORD firmwareWord) { return ModelCodeOfProductId(HIWORD(firmwareWord)); }
