/*
 * Checks that looking up an adapter's index by product id and the reverse agree: listed ids map to
 * an index and back, and other ids give -1.
 */
#include "usbtree/DeviceTypes.h"

#include <gtest/gtest.h>

namespace {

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
    // Gaps between listed indexes and a negative index must give 0, not an id.
    for (int index : {4, 5, 6, 8, 12, -1, 13}) EXPECT_EQ(0, touchdev::AdapterProductIdAt(index)) << index;
}

}  // namespace
