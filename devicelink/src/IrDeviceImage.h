// The packed form of the learned codes that a receiver keeps in its own memory:
// a 3072-byte image sent as three pages of seventeen 61-byte chunks.
#pragma once

#include <windows.h>

#include <vector>

#include "IrCodeStore.h"

struct IrDeviceImage {
    static const int kImageSize = 3072;
    static const int kPages = 3;
    static const int kChunksPerPage = 17;
    static const int kChunkSize = 61;
    static const int kPageSize = kChunksPerPage * kChunkSize;  // 1037
    static const int kImagePerPage = kImageSize / kPages;      // 1024

    BYTE pages[kPages][kPageSize];

    const BYTE* Chunk(int page, int chunk) const { return pages[page] + chunk * kChunkSize; }
};

// Packs the entries the receiver keeps (the power key's, with a main frame) into
// the image, in store order while they fit: the tolerances, then per entry its
// device key code, its form, the byte count of each list and every run length.
// Returns the number of packed entries.
int PackDeviceImage(const std::vector<IrCodeEntry>& entries, const IrTolerance& tolerance, IrDeviceImage& image);

// The image itself, before it is cut into pages.
std::vector<BYTE> PackImageBytes(const std::vector<IrCodeEntry>& entries, const IrTolerance& tolerance, int* packed);
