/*
 * Sums up a layered window's frame as a hash of its pixels plus its placement, so two frames can
 * be compared without keeping a copy of the bits. Equal hashes are taken as equal pixels.
 */
#include "surface/PresentedFrame.h"

#include <cstring>

namespace {

// FNV-1a over 64-bit words, the tail byte by byte.
uint64_t HashBytes(const BYTE* bytes, size_t count) {
    const uint64_t kPrime = 1099511628211ull;
    uint64_t hash = 14695981039346656037ull;
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= count; i += sizeof(uint64_t)) {
        uint64_t word;
        // Copied rather than read through a cast pointer, which would break the alignment and
        // aliasing rules.
        std::memcpy(&word, bytes + i, sizeof(word));
        hash = (hash ^ word) * kPrime;
    }
    for (; i < count; ++i) hash = (hash ^ bytes[i]) * kPrime;
    return hash;
}

}  // namespace

PresentedFrame PresentedFrame::Of(const BITMAP& bitmap, POINT destination, SIZE size, POINT source, BYTE alpha) {
    PresentedFrame frame;
    // Without bits the hash stays 0 and only the other fields tell frames apart. Both factors are
    // widened first so that the product cannot overflow a LONG.
    if (bitmap.bmBits && bitmap.bmWidthBytes > 0 && bitmap.bmHeight > 0)
        frame.pixelHash = HashBytes(static_cast<const BYTE*>(bitmap.bmBits),
                                    static_cast<size_t>(bitmap.bmWidthBytes) * static_cast<size_t>(bitmap.bmHeight));
    frame.surface = {bitmap.bmWidth, bitmap.bmHeight};
    frame.destination = destination;
    frame.size = size;
    frame.source = source;
    frame.alpha = alpha;
    return frame;
}

bool PresentedFrame::operator==(const PresentedFrame& o) const {
    return pixelHash == o.pixelHash && surface.cx == o.surface.cx && surface.cy == o.surface.cy &&
           destination.x == o.destination.x && destination.y == o.destination.y && size.cx == o.size.cx &&
           size.cy == o.size.cy && source.x == o.source.x && source.y == o.source.y && alpha == o.alpha;
}
