/*
 * Turns a USB product id into a touch controller type by table lookup: an exact match first, then
 * two bit fields of an encoded id, with 0 for no match.
 */
#include "touchids/TouchControllerIds.h"

#include <iterator>

namespace touchids {

namespace {

struct FixedId {
    USHORT productId;
    int type;
};
constexpr FixedId kFixedIds[] = {
    {0x3480, 101}, {0x2C80, 102}, {0x30C0, 103}, {0x2CC0, 104}, {0x0C80, 109}, {0x1080, 110}, {0x31C2, 111},
};

struct EncodedClass {
    int family;  // bits 6..9
    int kind;    // bits 10..13
    int type;
};
constexpr EncodedClass kEncodedClasses[] = {
    {0, 2, 107}, {0, 3, 108}, {0, 11, 105}, {0, 12, 106}, {0, 13, 106},
    {2, 2, 107}, {2, 3, 108}, {2, 11, 105}, {2, 12, 106}, {2, 13, 106},
    {7, 2, 112}, {7, 3, 113}, {7, 12, 111}, {7, 13, 111},
};

int EncodedTouchType(USHORT productId) {
    // The masks below drop bits 14 and 15, so without this check 0x8800 would pass as family 0,
    // kind 2: type 107.
    if (!IsEncodedProductId(productId)) return 0;
    const int family = (productId >> 6) & 0x0F;
    const int kind = (productId >> 10) & 0x0F;
    for (const EncodedClass& c : kEncodedClasses)
        if (c.family == family && c.kind == kind) return c.type;
    return 0;
}

}  // namespace

int TouchTypeOf(USHORT productId) {
    // These ids all lie below 0x4000, so none can also match an encoded class.
    for (const FixedId& fixed : kFixedIds)
        if (fixed.productId == productId) return fixed.type;
    return EncodedTouchType(productId);
}

bool IsEncodedTouchController(USHORT productId) { return EncodedTouchType(productId) != 0; }

}  // namespace touchids
