// Builds HID report descriptors item by item, for the simulated devices' identities.
#pragma once

#include <cstdint>
#include <vector>

namespace devicesim {

class ReportDescriptor {
public:
    // Main item flags (HID 1.11, 6.2.2.5).
    static constexpr uint32_t Data = 0x00, Constant = 0x01, Array = 0x00, Variable = 0x02, Absolute = 0x00;

    ReportDescriptor& UsagePage(uint32_t page) { return ShortItem(0x04, page); }
    ReportDescriptor& LogicalMinimum(int32_t value) { return SignedShortItem(0x14, value); }
    ReportDescriptor& LogicalMaximum(int32_t value) { return SignedShortItem(0x24, value); }
    ReportDescriptor& ReportSize(uint32_t bits) { return ShortItem(0x74, bits); }
    ReportDescriptor& ReportId(uint32_t id) { return ShortItem(0x84, id); }
    ReportDescriptor& ReportCount(uint32_t count) { return ShortItem(0x94, count); }
    ReportDescriptor& Usage(uint32_t usage) { return ShortItem(0x08, usage); }
    ReportDescriptor& UsageMinimum(uint32_t usage) { return ShortItem(0x18, usage); }
    ReportDescriptor& UsageMaximum(uint32_t usage) { return ShortItem(0x28, usage); }
    ReportDescriptor& ApplicationCollection() { return ShortItem(0xA0, 0x01); }
    ReportDescriptor& EndCollection() { m_bytes.push_back(0xC0); return *this; }
    ReportDescriptor& Input(uint32_t flags) { return ShortItem(0x80, flags); }
    ReportDescriptor& Output(uint32_t flags) { return ShortItem(0x90, flags); }
    ReportDescriptor& Feature(uint32_t flags) { return ShortItem(0xB0, flags); }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    // A short item with the shortest data size that holds the value (unsigned).
    ReportDescriptor& ShortItem(uint8_t prefix, uint32_t value);
    // The same for values read as signed (logical limits).
    ReportDescriptor& SignedShortItem(uint8_t prefix, int32_t value);
    void Item(uint8_t prefix, uint32_t value, int size);

    std::vector<uint8_t> m_bytes;
};

}  // namespace devicesim
