// What the first bytes of an image file tell: its format's size fields and, for a
// JPEG, the Exif orientation; and whether a picture of that size is decoded at all.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct ImageHeaderInfo {
    bool recognised = false;
    int width = 0;
    int height = 0;
    int orientation = 1;  // Exif orientation 1..8; only a JPEG gives another than 1
};

// Reads a JPEG, PNG, GIF89a or BMP header from the file's bytes.
ImageHeaderInfo ParseImageHeader(const uint8_t* data, size_t size);
// The same from a file, opened for shared reading; not recognised when unreadable.
ImageHeaderInfo ReadImageHeader(LPCWSTR path);

// The largest picture decoded: a small file may claim a size whose pixels would not
// fit in memory, and a decoder would try to allocate them all.
constexpr long long kMaxDecodedPixels = 64LL * 1024 * 1024;
constexpr int kMaxDecodedSide = 32767;
// Whether a picture whose header tells this may be decoded: one whose header is not
// recognised is left to the decoder.
bool IsDecodableSize(const ImageHeaderInfo& header);
