#include "touchids/TouchControllerIds.h"

#include <gtest/gtest.h>

namespace {

// Product id of the encoded range from its family (bits 6..9) and class (bits 10..13).
USHORT Encoded(int family, int kind, int low = 0) {
    return static_cast<USHORT>(0x4000 | (kind << 10) | (family << 6) | low);
}

TEST(TouchControllerIds, TouchTypeOfProductId) {
    struct Case {
        USHORT productId;
        int type;
    };
    const Case cases[] = {
        {0x3480, 101}, {0x2C80, 102}, {0x30C0, 103}, {0x2CC0, 104}, {0x0C80, 109}, {0x1080, 110}, {0x31C2, 111},
        // Encoded ids: family 0 or 2...
        {Encoded(0, 2), 107}, {Encoded(2, 3), 108}, {Encoded(0, 11), 105}, {Encoded(2, 12), 106},
        {Encoded(0, 13, 0x3F), 106},  // low bits do not matter
        {0x4C00, 108},                // family 0, class 3
        // ...and family 7.
        {Encoded(7, 2), 112}, {Encoded(7, 3), 113}, {Encoded(7, 12), 111}, {Encoded(7, 13), 111},
        // Family 7 has no class 11; other families and classes are no touch controller.
        {Encoded(7, 11), 0}, {Encoded(1, 2), 0}, {Encoded(0, 4), 0}, {Encoded(15, 15), 0},
        {0x4000, 0}, {0x3FFF, 0}, {0x8000 | 0x0800, 0}, {0x2C81, 0}, {0, 0}, {0x4050, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, touchids::TouchTypeOf(c.productId)) << std::hex << c.productId;
        EXPECT_EQ(c.type != 0, touchids::IsTouchProductId(c.productId)) << std::hex << c.productId;
    }
}

}  // namespace
