// Model codes of the touch controllers from their product ids.
#include <gtest/gtest.h>

#include "ModelCode.h"

namespace {

// A product id of the encoded range with family g (bits 6..9) and class c (10..13).
WORD Encoded(int family, int cls) { return static_cast<WORD>(0x4000 | cls << 10 | family << 6); }

}  // namespace

TEST(ModelCode, ProductIdsGiveTheirModelCodes) {
    struct Case {
        WORD productId;
        int model;
    } const cases[] = {
        {0x3480, 100}, {0x2C80, 101}, {0x30C0, 102}, {0x2CC0, 103}, {0x31C2, 110}, {0x0C80, 108}, {0x1080, 109},
        {Encoded(0, 2), 106}, {Encoded(2, 2), 106}, {Encoded(0, 3), 107}, {Encoded(2, 11), 104},
        {Encoded(0, 12), 105}, {Encoded(2, 13), 105}, {Encoded(7, 2), 111}, {Encoded(7, 3), 112},
        {Encoded(7, 12), 110}, {Encoded(7, 13), 110},
        // Neither a listed id nor a known family and class.
        {Encoded(1, 2), 0}, {Encoded(7, 11), 0}, {Encoded(0, 4), 0}, {0x7FFF, 0}, {0x8000, 0}, {0x3FFF, 0},
        {0x2F66, 0}, {0x0000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ModelCodeOfProductId(c.productId), c.model) << std::hex << c.productId;
    EXPECT_EQ(ModelCodeOf(0x0C800123), 108);
}
