#include "usbtree/DeviceTypes.h"

namespace touchdev {

namespace {

// Adapter product id per type index (types 201..213); 0 where the type has none.
constexpr USHORT kAdapterTable[kTypeCount] = {0x401C, 0x401E, 0x4021, 0x4020, 0, 0, 0, 0x4050, 0, 0, 0, 0, 0};

}  // namespace

int AdapterIndexOf(USHORT productId) {
    if (productId == 0) return -1;
    for (int i = 0; i < kTypeCount; ++i) {
        if (kAdapterTable[i] == productId) return i;
    }
    return -1;
}

USHORT AdapterProductIdAt(int index) { return (index >= 0 && index < kTypeCount) ? kAdapterTable[index] : 0; }

}  // namespace touchdev
