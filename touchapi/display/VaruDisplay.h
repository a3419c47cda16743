// The texts of a display record of the display control library, as the touch
// library reads them. The fields are fixed-size and need not be terminated.
#pragma once

#include <cwchar>
#include <iterator>

#include "classlib/String.h"
#include "displayctl/PalmoraVaru.h"

namespace varudisplay {

template <size_t N>
CString FieldText(const WCHAR (&field)[N]) {
    return CString(field, static_cast<int>(wcsnlen(field, N)));
}

// The device string: the display's name, which carries its adapter's instance text.
inline CString DeviceString(const PMR_VARU_DEVICE& display) { return FieldText(display.name); }
// The Windows display device name of the display's monitor, e.g. \\.\DISPLAY2.
inline CString WindowsName(const PMR_VARU_DEVICE& display) { return FieldText(display.adapterText); }
// The path of the monitor's own HID interface; empty when none was found.
inline CString HidPath(const PMR_VARU_DEVICE& display) { return FieldText(display.hidPath); }

// True when haystack contains needle, ignoring case; an empty needle is never found.
inline bool ContainsNoCase(CString haystack, CString needle) {
    if (needle.IsEmpty()) return false;
    haystack.MakeLower();
    needle.MakeLower();
    return haystack.Find(needle) >= 0;
}

}  // namespace varudisplay
