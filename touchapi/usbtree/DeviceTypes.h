// Which USB devices the touch library cares about: the maker's touch controllers by
// product id (device types 101..113) and the DisplayLink display adapters that drive
// the monitors (adapter types 201..213; adapter type n pairs with touch type n - 100).
#pragma once

#include <windows.h>

#include "touchids/TouchControllerIds.h"

namespace touchdev {

constexpr USHORT kDisplayAdapterVendorId = 0x17E9;  // DisplayLink
constexpr int kTypeCount = 13;
constexpr int kFirstTouchType = 101;
constexpr int kFirstAdapterType = 201;

// HID top-level collection of the touch controllers.
constexpr USHORT kTouchUsagePage = 0xFFCC;
constexpr USHORT kTouchUsage = 1;

// The touch controllers' product ids and device types: the table the device link
// library opens them by.
using touchids::IsEncodedProductId;
using touchids::IsTouchProductId;
using touchids::TouchTypeOf;

// Position 0..12 of a display adapter product id in the adapter table, or -1.
int AdapterIndexOf(USHORT productId);
// The adapter product id that pairs with touch type 101 + index; 0 when none does.
USHORT AdapterProductIdAt(int index);

}  // namespace touchdev
