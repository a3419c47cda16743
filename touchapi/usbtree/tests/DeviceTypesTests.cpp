#include "usbtree/DeviceTypes.h"

#include <gtest/gtest.h>

namespace {

// Product id of the encoded range from its family (bits 6..9) and class (bits 10..13).
USHORT Encoded(int family, int kind, int low = 0) {
    return static_cast<USHORT>(0x4000 | (kind << 10) | (family << 6) | low);
}

TEST(DeviceTypes, TouchTypeOfProductId) {
    struct Case {
        USHORT productId;
        int type;
    };
    const Case cases[] = {
        {0x3480, 101}, {0x2C80, 102}, {0x30C0, 103}, {0x2CC0, 104}, {0x0C80, 109}, {0x1080, 110}, {0x31C2, 111},
        // Encoded ids: family 0 or 2...
        {Encoded(0, 2), 107}, {Encoded(2, 3), 108}, {Encoded(0, 11), 105}, {Encoded(2, 12), 106},
        {Encoded(0, 13, 0x3F), 106},  // low bits do not matter
        // ...and family 7.
        {Encoded(7, 2), 112}, {Encoded(7, 3), 113}, {Encoded(7, 12), 111}, {Encoded(7, 13), 111},
        // Family 7 has no class 11; other families and classes are no touch controller.
        {Encoded(7, 11), 0}, {Encoded(1, 2), 0}, {Encoded(0, 4), 0}, {Encoded(15, 15), 0},
        {0x4000, 0}, {0x3FFF, 0}, {0x8000 | 0x0800, 0}, {0x2C81, 0}, {0, 0}, {0x4050, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, touchdev::TouchTypeOf(c.productId)) << std::hex << c.productId;
        EXPECT_EQ(c.type != 0, touchdev::IsTouchProductId(c.productId)) << std::hex << c.productId;
    }
}

TEST(DeviceTypes, AdapterTablePairsAdapterTypeWithTouchType) {
    struct Case {
        USHORT productId;
        int index;  // adapter type 201 + index pairs with touch type 101 + index
    };
    const Case cases[] = {{0x401C, 0}, {0x401E, 1}, {0x4021, 2}, {0x4020, 3}, {0x4050, 7},
                          {0x401D, -1}, {0x0367, -1}, {0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.index, touchdev::AdapterIndexOf(c.productId)) << std::hex << c.productId;
        if (c.index >= 0) {
            EXPECT_EQ(c.productId, touchdev::AdapterProductIdAt(c.index));
        }
    }
    for (int index : {4, 5, 6, 8, 12, -1, 13}) EXPECT_EQ(0, touchdev::AdapterProductIdAt(index)) << index;
}

}  // namespace
