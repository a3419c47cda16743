// Bounds-checked reads of the integers picture formats are made of. Every read
// outside the bytes gives 0 and marks the view as overrun, so a reader that walks a
// truncated or lying file never reads past its end.
#pragma once

#include <cstddef>
#include <cstdint>

class CPictureBytes {
public:
    CPictureBytes(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    size_t Size() const { return m_size; }
    // Whether count bytes from at lie inside the bytes.
    bool Has(size_t at, size_t count) const { return at <= m_size && count <= m_size - at; }
    bool Overrun() const { return m_overrun; }

    uint8_t U8(size_t at) { return Has(at, 1) ? m_data[at] : Miss<uint8_t>(); }
    uint16_t Le16(size_t at) {
        return Has(at, 2) ? static_cast<uint16_t>(m_data[at] | (m_data[at + 1] << 8)) : Miss<uint16_t>();
    }
    uint16_t Be16(size_t at) {
        return Has(at, 2) ? static_cast<uint16_t>((m_data[at] << 8) | m_data[at + 1]) : Miss<uint16_t>();
    }
    uint32_t Le32(size_t at) { return Has(at, 4) ? Le16(at) | (static_cast<uint32_t>(Le16(at + 2)) << 16) : Miss<uint32_t>(); }
    uint32_t Be32(size_t at) { return Has(at, 4) ? (static_cast<uint32_t>(Be16(at)) << 16) | Be16(at + 2) : Miss<uint32_t>(); }
    // Whether the bytes at at begin with text (count bytes, no terminator compared).
    bool Matches(size_t at, const void* text, size_t count) const;
    // The bytes from at on, as a view of their own.
    CPictureBytes From(size_t at) const { return Has(at, 0) ? CPictureBytes(m_data + at, m_size - at) : CPictureBytes(nullptr, 0); }
    const uint8_t* Data() const { return m_data; }

private:
    template <typename T>
    T Miss() {
        m_overrun = true;
        return 0;
    }

    const uint8_t* m_data;
    size_t m_size;
    bool m_overrun = false;
};
