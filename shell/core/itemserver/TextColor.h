// The text colour that reads on a background: white when the background's CIE
// lightness L* is below 40, else black. Items and detail views answer GetTextColor with it.
#pragma once

#include <windows.h>

COLORREF TextColorForBackground(COLORREF background);
