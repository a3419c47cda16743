// HID report descriptor items (see ReportDescriptor.h).
#include "devicesim/ReportDescriptor.h"

namespace devicesim {

void ReportDescriptor::Item(uint8_t prefix, uint32_t value, int size) {
    // Indexed by the byte count: 4 bytes are coded as 3, and a size of 3 does not exist.
    static const uint8_t sizeCode[] = {0, 1, 2, 0, 3};
    m_bytes.push_back(static_cast<uint8_t>(prefix | sizeCode[size]));
    // Low byte first.
    for (int i = 0; i < size; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

ReportDescriptor& ReportDescriptor::ShortItem(uint8_t prefix, uint32_t value) {
    Item(prefix, value, value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : 4);
    return *this;
}

ReportDescriptor& ReportDescriptor::SignedShortItem(uint8_t prefix, int32_t value) {
    // 200 takes two bytes, since the single byte 0xC8 would be read back as -56.
    const int size = (value >= -128 && value <= 127) ? 1 : (value >= -32768 && value <= 32767) ? 2 : 4;
    Item(prefix, static_cast<uint32_t>(value), size);
    return *this;
}

}  // namespace devicesim
