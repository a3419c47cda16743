// What each export does with the add-on; a null add-on is a library that is not
// initialised. Nivo id 0 and ids that are not connected find nothing and call nothing.
#pragma once

#include <windows.h>

#include <string>

#include "AddOn.h"
#include "displayctl/PalmoraVaru.h"

namespace dl::addon::ops {

int GetDeviceList(AddOn* addOn, CPtrList* list);
void DeleteDeviceList(AddOn* addOn, CPtrList* list);
int GetRotation(AddOn* addOn, int nivoId);
int SetRotation(AddOn* addOn, int nivoId, int rotation);
int GetTurnOn(AddOn* addOn, int nivoId);
int SetTurnOn(AddOn* addOn, int nivoId, BOOL on);
int GetMode(AddOn* addOn, int nivoId);
int SetMode(AddOn* addOn, int nivoId, int mode);
int SetAsPrimary(AddOn* addOn, int nivoId);
BOOLEAN GetBrightnessRange(AddOn* addOn, int nivoId, int* min, int* max, int* step);
BOOLEAN GetBrightness(AddOn* addOn, int nivoId, int* value);
BOOLEAN SetBrightness(AddOn* addOn, int nivoId, int value);
int AdjustBrightness(AddOn* addOn, int nivoId, int delta);

// ANSI text (thread code page) into a terminated UTF-16 field of capacity
// characters, cut to fit; empty when it cannot be converted.
void CopyAnsiToField(const std::string& text, WCHAR* field, size_t capacity);

}  // namespace dl::addon::ops
