// The maker's touch controllers by USB product id: one table for the device link
// library, which opens them, and the touch library, which lists them, so that every
// controller the touch library lists is also one the link opens and reads.
//
// Besides seven fixed product ids, the ids 0x4000..0x7FFF encode a family g
// (bits 6..9) and a class c (bits 10..13); families 0 and 2 share one set of
// classes, family 7 has its own.
#pragma once

#include <windows.h>

namespace touchids {

// Device type 101..113 of a touch controller; 0 when the product id is none.
int TouchTypeOf(USHORT productId);
inline bool IsTouchProductId(USHORT productId) { return TouchTypeOf(productId) != 0; }

// The product id lies in the encoded range.
inline bool IsEncodedProductId(USHORT productId) { return productId >= 0x4000 && productId <= 0x7FFF; }
// An encoded product id of a touch controller (the device link library opens these
// as first-generation HID devices of the newer product scheme).
bool IsEncodedTouchController(USHORT productId);

}  // namespace touchids
