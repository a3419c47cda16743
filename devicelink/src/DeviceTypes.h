// The codes derived from a device's firmware word: the hardware type (how its
// packets are decoded) and the display type (its product family). Pure functions.
#pragma once

#include <windows.h>

// Hardware type 1..9, or 0 for none, of a firmware word read as a signed value.
int HardwareTypeFromFirmwareWord(LONG firmwareWord);

// Display type of a listed device; 0 for none.
int DisplayTypeFromFirmwareWord(DWORD firmwareWord);

// Product id of a firmware word (HID devices: product id << 16 | version).
inline WORD ProductIdOfFirmwareWord(DWORD firmwareWord) { return static_cast<WORD>(firmwareWord >> 16); }

// Bit-coded product ids of the newer touch controllers: bits 15-14 are 01, and
// with a = bits 9-6 and b = bits 13-10 either a = 7 with b 2, 3, 12 or 13, or
// a = 0 or 2 with b 2, 3, 11, 12 or 13 (the touch library's table, which both
// libraries share). Their display types are those of a = 7 and a = 2 alone.
bool IsBitCodedProductId(WORD productId);

// Products that are never chosen as the default device when several are listed.
bool IsExcludedFromDefault(WORD productId);

// Display types whose key and touch packets reach only clients with the touch key.
bool IsTouchKeyOnlyDisplayType(int displayType);
