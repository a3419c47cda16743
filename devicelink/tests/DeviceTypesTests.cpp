#include "DeviceTypes.h"

#include <gtest/gtest.h>

namespace {

DWORD Hid(WORD productId, WORD version = 1) { return static_cast<DWORD>(productId) << 16 | version; }

TEST(DeviceTypes, HardwareTypeFromFirmwareWord) {
    const struct {
        LONG word;
        int type;
    } cases[] = {
        // Special values win over the ranges they lie in.
        {27, 2}, {29, 2}, {28, 9}, {30, 6}, {42, 5}, {45, 5}, {61, 5}, {160, 5}, {161, 5},
        {5, 1}, {26, 1}, {34, 1}, {35, 2}, {40, 2}, {79, 2}, {80, 3}, {127, 3}, {128, 5}, {159, 5},
        {0x8007, 7}, {0x8009, 7}, {0x8000, 8}, {0x800A, 8}, {0x7FFFFFFF, 8},
        {0x3407, 7}, {0x3409, 7}, {0x3400, 8}, {0x4FFF, 8},
        {0, 0}, {4, 0}, {162, 0}, {0x33FF, 0}, {0x5000, 0}, {0x7FFF, 0}, {-1, 0}, {-32768, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.type, HardwareTypeFromFirmwareWord(c.word)) << "word " << c.word;
}

TEST(DeviceTypes, DisplayTypeFromFirmwareWord) {
    const struct {
        DWORD word;
        int type;
    } cases[] = {
        // Driver devices and first-generation HID words by the base table.
        {7, 1}, {8, 2}, {31, 5}, {32, 3}, {37, 4}, {55, 4}, {60, 6}, {61, 16}, {54, 9}, {57, 10}, {59, 17},
        {30, 23}, {64, 8}, {65, 12}, {71, 12}, {75, 20}, {76, 18}, {79, 13}, {112, 7}, {127, 14},
        {131, 15}, {143, 16}, {160, 16}, {145, 19}, {151, 21}, {153, 24}, {155, 25}, {161, 22},
        {0x3600, 26}, {0x3EFF, 26}, {0x4455, 26}, {0x3900, 27}, {0x4800, 27},
        {0, 0}, {9, 0}, {36, 0}, {0xFFFF, 0},
        // Fixed codes 100, and the 101/102 ranges.
        {44, 100}, {133, 100}, {0x3C40, 100}, {0x3C51, 100},
        {0x3407, 0}, {0x3408, 101}, {0x3420, 102}, {0x3500, 102}, {0x35FF, 102},
        {0x8008, 101}, {0x8020, 102}, {0xEFFF, 101}, {0xF000, 0},
        // By product id.
        {Hid(0x0CC4), 26}, {Hid(0x3CC0), 29}, {Hid(0x4080), 28}, {Hid(0x2980), 101},
        {Hid(0x3480), 103}, {Hid(0x2C80), 104}, {Hid(0x30C0), 105}, {Hid(0x2CC0), 106}, {Hid(0x31C2), 107},
        // Bit-coded product ids: a = bits 9-6, b = bits 13-10, top bits 01.
        {Hid(0x49C0), 108}, {Hid(0x71C0), 107}, {Hid(0x75C5), 107}, {Hid(0x4DC0), 109},
        {Hid(0x4880), 110}, {Hid(0x7080), 111}, {Hid(0x7480), 111}, {Hid(0x4C80), 112}, {Hid(0x6C80), 113},
        {Hid(0x5C80), 0},  // a = 2, b = 7: not coded
        {Hid(0x4C00), 0},  // a = 0: a touch controller, but no display type of its own
        {Hid(0x4BC0), 0},  // a = 15
        {Hid(0x89C0), 0},  // top bits 10
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type, DisplayTypeFromFirmwareWord(c.word)) << std::hex << "word 0x" << c.word;
}

TEST(DeviceTypes, BitCodedFamilyAndDefaultExclusions) {
    // Family a = 0 too (0x4C00, the touch library's type 108): the touch library lists
    // those controllers, so the link must open them.
    for (WORD p : {0x49C5, 0x7480, 0x4DFF, 0x6C80, 0x71C0, 0x4C00, 0x4C3F, 0x4800, 0x6C00, 0x7000})
        EXPECT_TRUE(IsBitCodedProductId(p)) << std::hex << p;
    for (WORD p : {0x4BC0, 0x4D80, 0x5C80, 0x31C2, 0x0040, 0x09C0, 0x4C40, 0x5C00})
        EXPECT_FALSE(IsBitCodedProductId(p)) << std::hex << p;

    for (WORD p : {0x0C80, 0x1080, 0x31C2, 0x71FF, 0x75C0, 0x49C3, 0x4DC0, 0x6CBF, 0x7080, 0x7480, 0x4880,
                   0x4C00, 0x4C3F, 0x4C80})
        EXPECT_TRUE(IsExcludedFromDefault(p)) << std::hex << p;
    for (WORD p : {0x0C81, 0x3CC0, 0x2C80, 0x4C40, 0x0000, 0x4BC0})
        EXPECT_FALSE(IsExcludedFromDefault(p)) << std::hex << p;
}

}  // namespace
