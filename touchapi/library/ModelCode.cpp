#include "ModelCode.h"

namespace {

// Product ids 0x4000..0x7FFF encode a family (bits 6..9) and a class (bits 10..13).
int ModelCodeOfEncodedId(WORD productId) {
    const int family = (productId >> 6) & 0x0F;
    const int cls = (productId >> 10) & 0x0F;
    if (family == 0 || family == 2) {
        switch (cls) {
        case 2: return 106;
        case 3: return 107;
        case 11: return 104;
        case 12:
        case 13: return 105;
        default: return kNoModel;
        }
    }
    if (family == 7) {
        switch (cls) {
        case 2: return 111;
        case 3: return 112;
        case 12:
        case 13: return 110;
        default: return kNoModel;
        }
    }
    return kNoModel;
}

}  // namespace

int ModelCodeOfProductId(WORD productId) {
    switch (productId) {
    case 0x3480: return 100;
    case 0x2C80: return 101;
    case 0x30C0: return 102;
    case 0x2CC0: return 103;
    case 0x31C2: return 110;
    case 0x0C80: return 108;
    case 0x1080: return 109;
    default: break;
    }
    if (productId >= 0x4000 && productId <= 0x7FFF) return ModelCodeOfEncodedId(productId);
    return kNoModel;
}
