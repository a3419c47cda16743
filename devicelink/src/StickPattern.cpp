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
            count = n;
        }
    }
    std::memset(record + kStickPatternSize, 0, kRcRecordSize - kStickPatternSize);
    return count;
}
