/*
 * Converts a 100-byte run-length pattern to Girder's 101-byte form; in and out must not overlap,
 * as reads run backwards within quarters.
 */
#include "GirderPacket.h"

#include <utility>

#include "StickPattern.h"

void MakeGirderPacket(BYTE* out, const BYTE* in) {
    const int quarter = kRcRecordSize / 4;
    for (int i = 0; i < kRcRecordSize; ++i) {
        const BYTE b = in[quarter * (i / quarter) + quarter - 1 - i % quarter];
        out[i] = b == 0 ? 0xFF : b;
    }
    for (int i = 0; i < kRcRecordSize; i += 2) std::swap(out[i], out[i + 1]);
    out[kRcRecordSize] = 0;
}
