// What tests may ask of the keyboard program's stand-in beyond the real program's
// messages.
#pragma once

#include <windows.h>

// Posted: the stand-in stops answering for wParam milliseconds, as a hung keyboard
// program would.
constexpr UINT WM_TI_STANDIN_HANG = WM_USER + 99;
