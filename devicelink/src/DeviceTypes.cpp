/*
 * Maps the firmware word or product id of a device to a hardware type, a display type or a yes/no
 * property. The functions keep no state and give 0 or false for values they do not list. The
 * display type is built in layers, from the range table through special words to exact and
 * bit-coded product ids, with later layers overriding earlier ones.
 */
#include "DeviceTypes.h"

#include "touchids/TouchControllerIds.h"

namespace {

struct Range {
    DWORD first, last;
    int code;
};

// Display type by the firmware word of older receivers and pads, and of
// first-generation HID devices (product id << 8 | version).
const Range kBaseCodes[] = {
    {7, 7, 1},           {8, 8, 2},           {32, 32, 3},         {34, 34, 3},         {31, 31, 5},
    {37, 39, 4},         {48, 50, 4},         {55, 55, 4},         {51, 53, 6},         {56, 56, 6},
    {60, 60, 6},         {54, 54, 9},         {58, 58, 9},         {57, 57, 10},        {59, 59, 17},
    {30, 30, 23},        {61, 61, 16},        {62, 63, 11},        {64, 64, 8},         {65, 71, 12},
    {72, 72, 13},        {74, 74, 13},        {77, 79, 13},        {73, 73, 18},        {76, 76, 18},
    {75, 75, 20},        {112, 119, 7},       {120, 127, 14},      {128, 131, 15},      {132, 143, 16},
    {160, 160, 16},      {144, 145, 19},      {146, 151, 21},      {152, 153, 24},      {154, 155, 25},
    {156, 159, 22},      {161, 161, 22},      {0x3600, 0x37FF, 26}, {0x3E00, 0x3EFF, 26}, {0x4400, 0x44FF, 26},
    {0x3800, 0x39FF, 27}, {0x3F00, 0x3FFF, 27}, {0x4500, 0x45FF, 27}, {0x4700, 0x48FF, 27},
};

// Both ends of a range belong to it and no ranges overlap, so their order does not matter. Word 33
// lies between two entries and gives 0.
int BaseDisplayCode(DWORD w) {
    for (const Range& r : kBaseCodes)
        if (w >= r.first && w <= r.last) return r.code;
    return 0;
}

// The two codes are bits 6 to 9 and bits 10 to 13 of the product id: 0x31C2 gives 7 and 12.
int BitCodeA(WORD p) { return (p >> 6) & 0xF; }
int BitCodeB(WORD p) { return (p >> 10) & 0xF; }

// Display type of a bit-coded product id, or 0 when it is none.
int BitCodedDisplayType(WORD p) {
    if (!touchids::IsEncodedProductId(p)) return 0;
    const int a = BitCodeA(p), b = BitCodeB(p);
    if (a == 7) {
        switch (b) {
        case 2: return 108;
        case 12: case 13: return 107;
        case 3: return 109;
        default: return 0;
        }
    }
    if (a == 2) {
        switch (b) {
        case 2: return 110;
        case 12: case 13: return 111;
        case 3: return 112;
        case 11: return 113;
        default: return 0;
        }
    }
    return 0;
}

}  // namespace

int HardwareTypeFromFirmwareWord(LONG w) {
    // These words are exceptions to the ranges below and must be tested first: 28 would otherwise
    // give 1 instead of 9, and 0x8007 would give 8 instead of 7.
    switch (w) {
    case 27: case 29: return 2;
    case 28: return 9;
    case 30: return 6;
    case 42: case 43: case 44: case 45: case 61: case 160: case 161: return 5;
    case 0x8007: case 0x8008: case 0x8009: return 7;
    case 0x3407: case 0x3408: case 0x3409: return 7;
    default: break;
    }
    if (w >= 5 && w <= 34) return 1;
    if (w >= 35 && w <= 79) return 2;
    if (w >= 80 && w <= 127) return 3;
    if (w >= 128 && w <= 159) return 5;
    if (w >= 0x8000) return 8;
    if (w >= 0x3400 && w <= 0x4FFF) return 8;
    return 0;
}

int DisplayTypeFromFirmwareWord(DWORD w) {
    const WORD p = ProductIdOfFirmwareWord(w);
    int code = BaseDisplayCode(w);

    if (p == 0x0CC4) code = 26;
    else if (p == 0x3CC0) code = 29;
    else if (p == 0x4080) code = 28;

    // Overrides the table: 133 lies in the range 132 to 143, which gives 16, but ends as 100.
    if (w == 44 || w == 133 || w == 0x3C40 || w == 0x3C41 || w == 0x3C51) code = 100;

    if ((w >= 0x8008 && w < 0xF000) || (w >= 0x3400 && w <= 0x35FF && w != 0x3407) || p == 0x2980)
        code = (w == 0x8020 || w == 0x3420 || (w >= 0x3500 && w <= 0x35FF)) ? 102 : 101;

    // Exact ids return before the bit codes are tried. 0x2C80 has the codes 2 and 11, which stand
    // for 113 below, yet its type is 104.
    switch (p) {
    case 0x3480: return 103;
    case 0x2C80: return 104;
    case 0x30C0: return 105;
    case 0x2CC0: return 106;
    case 0x31C2: return 107;
    default: break;
    }
    const int bitCoded = BitCodedDisplayType(p);
    return bitCoded ? bitCoded : code;
}

bool IsBitCodedProductId(WORD p) { return touchids::IsEncodedTouchController(p); }

bool IsExcludedFromDefault(WORD p) {
    if (p == 0x0C80 || p == 0x1080 || p == 0x31C2) return true;
    // The mask drops the low six bits, so each case covers 64 ids, such as 0x71C0 to 0x71FF. The
    // three ids above are matched exactly.
    switch (p & 0xFFC0) {
    case 0x71C0: case 0x75C0: case 0x49C0: case 0x4DC0: case 0x6C80:
    case 0x7080: case 0x7480: case 0x4880: case 0x4C00: case 0x4C80:
        return true;
    default:
        return false;
    }
}

bool IsTouchKeyOnlyDisplayType(int displayType) { return displayType >= 103 && displayType <= 108; }
