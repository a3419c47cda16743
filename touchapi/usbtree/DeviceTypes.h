// Which USB devices the touch library cares about: the maker's touch controllers by
// product id (device types 101..113) and the DisplayLink display adapters that drive
// the monitors (adapter types 201..213; adapter type n pairs with touch type n - 100).
#pragma once

#include <windows.h>

namespace touchdev {

constexpr USHORT kDisplayAdapterVendorId = 0x17E9;  // DisplayLink
constexpr int kTypeCount = 13;
constexpr int kFirstTouchType = 101;
constexpr int kFirstAdapterType = 201;

// HID top-level collection of the touch controllers.
constexpr USHORT kTouchUsagePage = 0xFFCC;
constexpr USHORT kTouchUsage = 1;

// Product ids 0x4000..0x7FFF encode a family (bits 6..9) and a class (bits 10..13).
inline bool IsEncodedProductId(USHORT productId) { return productId >= 0x4000 && productId <= 0x7FFF; }

// Device type 101..113 of a touch controller product id of the maker; 0 when the
// product id is not a touch controller.
int TouchTypeOf(USHORT productId);
inline bool IsTouchProductId(USHORT productId) { return TouchTypeOf(productId) != 0; }

// Position 0..12 of a display adapter product id in the adapter table, or -1.
int AdapterIndexOf(USHORT productId);
// The adapter product id that pairs with touch type 101 + index; 0 when none does.
USHORT AdapterProductIdAt(int index);

}  // namespace touchdev
