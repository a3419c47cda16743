#pragma once
// A 64-bit millisecond count for Windows XP, whose kernel32 has only the 32-bit
// GetTickCount. The state keeps the number of wraps seen (high half) and the last
// 32-bit count (low half); a count lower than the last one means it wrapped.
#include <cstdint>

namespace xpcompat {

struct TickCount64Step {
    uint64_t state;  // the new state to keep
    uint64_t count;  // the 64-bit count for this call
};

inline TickCount64Step ExtendTickCount(uint64_t state, uint32_t now) {
    uint32_t wraps = static_cast<uint32_t>(state >> 32);
    const uint32_t last = static_cast<uint32_t>(state);
    if (now < last) ++wraps;
    const uint64_t next = (static_cast<uint64_t>(wraps) << 32) | now;
    return {next, next};
}

}  // namespace xpcompat
