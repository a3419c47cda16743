/*
 * Recognises, builds and rounds 12-byte stick patterns, and moves extra ones out of a receiver
 * record. The bytes at offsets 3, 5, 7 and 9 carry the direction, one bit each, and the rest are
 * fixed. Rounding builds the odd directions in turn and compares all twelve bytes, so no pattern
 * is ever decoded to a number.
 */
#include "StickPattern.h"

#include <cstring>

bool IsStickPattern(const BYTE* b) {
    static const int kFixed[][2] = {{0, 2}, {1, 3}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {11, 7}};
    for (const auto& f : kFixed)
        if (b[f[0]] != f[1]) return false;
    for (int i = 3; i <= 9; i += 2)
        if (b[i] != 1 && b[i] != 3) return false;
    return true;
}

int SplitStickRecord(BYTE* record, BYTE (*sticks)[kRcRecordSize]) {
    std::memset(sticks, 0, sizeof(BYTE) * kRcRecordSize * kMaxStickRecords);
    int count = 0;
    for (int n = 1; n <= kMaxStickRecords; ++n) {
        const BYTE* pattern = record + n * kStickPatternSize;
        if (IsStickPattern(pattern)) {
            std::memcpy(sticks[n - 1], pattern, kStickPatternSize);
            // The last offset that matched counts, not how many did: patterns at 12 and 36 alone
            // give 3, with the middle stick record left zero.
            count = n;
        }
    }
    // This must follow the copies, which read from this area; bytes 0 to 11 stay.
    std::memset(record + kStickPatternSize, 0, kRcRecordSize - kStickPatternSize);
    return count;
}

namespace {

const wchar_t* const kDirectionNames[kStickDirections] = {
    L"Stick Up",         L"Stick Right-Up-Up",     L"Stick Right-Up",      L"Stick Right-Right-Up",
    L"Stick Right",      L"Stick Right-Right-Down", L"Stick Right-Down",   L"Stick Right-Down-Down",
    L"Stick Down",       L"Stick Left-Down-Down",  L"Stick Left-Down",     L"Stick Left-Left-Down",
    L"Stick Left",       L"Stick Left-Left-Up",    L"Stick Left-Up",       L"Stick Left-Up-Up",
};

}  // namespace

void MakeStickPattern(int direction, BYTE* pattern) {
    static const BYTE kFrame[kStickPatternSize] = {0x02, 0x03, 0x00, 1, 0x00, 1, 0x00, 1, 0x00, 1, 0x00, 0x07};
    std::memcpy(pattern, kFrame, kStickPatternSize);
    // Direction 5 has bits 0 and 2 set, so bytes 3 and 7 become 3. Bits above 3 are ignored.
    for (int bit = 0; bit < 4; ++bit)
        if (direction & (1 << bit)) pattern[3 + 2 * bit] = 3;
}

const wchar_t* StickDirectionName(int direction) {
    return direction >= 0 && direction < kStickDirections ? kDirectionNames[direction] : nullptr;
}

void SnapStickToDiagonal(BYTE* pattern) {
    for (int direction = 1; direction < kStickDirections; direction += 2) {
        BYTE odd[kStickPatternSize];
        MakeStickPattern(direction, odd);
        if (std::memcmp(pattern, odd, kStickPatternSize) != 0) continue;
        // 1 and 3 become 2, 5 and 7 become 6, 9 and 11 become 10, 13 and 15 become 14.
        MakeStickPattern((direction & ~3) + 2, pattern);
        return;
    }
}
