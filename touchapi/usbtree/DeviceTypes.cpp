#include "usbtree/DeviceTypes.h"

namespace touchdev {

namespace {

// Adapter product id per type index (types 201..213); 0 where the type has none.
constexpr USHORT kAdapterTable[kTypeCount] = {0x401C, 0x401E, 0x4021, 0x4020, 0, 0, 0, 0x4050, 0, 0, 0, 0, 0};

int EncodedTouchType(USHORT productId) {
    const int family = (productId >> 6) & 0x0F;
    const int kind = (productId >> 10) & 0x0F;
    if (family == 0 || family == 2) {
        switch (kind) {
        case 2: return 107;
        case 3: return 108;
        case 11: return 105;
        case 12:
        case 13: return 106;
        default: return 0;
        }
    }
    if (family == 7) {
        switch (kind) {
        case 2: return 112;
        case 3: return 113;
        case 12:
        case 13: return 111;
        default: return 0;
        }
    }
    return 0;
}

}  // namespace

int TouchTypeOf(USHORT productId) {
    switch (productId) {
    case 0x3480: return 101;
    case 0x2C80: return 102;
    case 0x30C0: return 103;
    case 0x2CC0: return 104;
    case 0x0C80: return 109;
    case 0x1080: return 110;
    case 0x31C2: return 111;
    default: break;
    }
    return IsEncodedProductId(productId) ? EncodedTouchType(productId) : 0;
}

int AdapterIndexOf(USHORT productId) {
    if (productId == 0) return -1;
    for (int i = 0; i < kTypeCount; ++i) {
        if (kAdapterTable[i] == productId) return i;
    }
    return -1;
}

USHORT AdapterProductIdAt(int index) { return (index >= 0 && index < kTypeCount) ? kAdapterTable[index] : 0; }

}  // namespace touchdev
