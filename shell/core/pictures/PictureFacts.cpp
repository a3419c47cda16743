/*
 * Finds a picture's format from its first bytes, has that format's reader tell the sizes a decoder
 * would allocate by, and judges whether those sizes are within bounds. ReadPictureFacts picks the
 * reader and fills in the held pixels, and IsDecodable then decides on the result. A reader that
 * gives up returns with sized still false, which IsDecodable refuses. The PNG and BMP readers are
 * here, with the size helpers the other formats' readers share.
 */
#include "pictures/PictureFacts.h"

#include <cstring>

#include "pictures/PictureFormats.h"

bool CPictureBytes::Matches(size_t at, const void* text, size_t count) const {
    return Has(at, count) && memcmp(m_data + at, text, count) == 0;
}

long long PixelCount(long long width, long long height) {
    // Sides beyond 2^31 are far past any bound: kept there, the product cannot overflow.
    constexpr long long kSideLimit = 1LL << 31;
    // Two sides at the limit give 2^62, which a signed 64-bit integer still holds.
    return (width < kSideLimit ? width : kSideLimit) * (height < kSideLimit ? height : kSideLimit);
}

// Each side grows on its own: 100 x 20 followed by 30 x 80 gives 100 x 80, which covers both.
void TakeLargerSize(PictureFacts* facts, long long width, long long height) {
    if (width > facts->width) facts->width = width;
    if (height > facts->height) facts->height = height;
}

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kBmpJpeg = 4;  // compression: a JPEG or PNG inside, sized by itself
constexpr uint32_t kBmpPng = 5;

}  // namespace

PictureFacts ReadPngFacts(CPictureBytes bytes) {
    PictureFacts facts;
    facts.format = PictureFormat::png;
    // The header chunk comes first; decoders refuse a file where it does not. Looking
    // no further also keeps the reading of an icon's many PNG images short.
    constexpr size_t kHeaderChunk = sizeof(kPngSignature);
    // A chunk is a 4-byte length, a 4-byte type, then data: the type is at 12, the width at 16 and
    // the height at 20.
    if (!bytes.Matches(kHeaderChunk + 4, "IHDR", 4) || !bytes.Has(kHeaderChunk + 8, 8)) return facts;
    facts.width = bytes.Be32(kHeaderChunk + 8);
    facts.height = bytes.Be32(kHeaderChunk + 12);
    facts.sized = facts.width > 0 && facts.height > 0;
    return facts;
}

PictureFacts ReadBmpFacts(CPictureBytes bytes) {
    PictureFacts facts;
    facts.format = PictureFormat::bmp;
    // The info header follows a 14-byte file header, so its fields lie 14 further on than in an
    // icon's bitmap.
    const uint32_t headerSize = bytes.Le32(14);
    long long width = 0, height = 0;
    if (headerSize == 12) {  // the old core header: 16-bit sizes
        width = bytes.Le16(18);
        height = bytes.Le16(20);
    } else if (headerSize >= 16) {
        width = static_cast<int32_t>(bytes.Le32(18));
        height = static_cast<int32_t>(bytes.Le32(22));  // negative: rows stored top-down
        // Negated as 64 bits, so even -2^31 has a positive counterpart.
        if (height < 0) height = -height;
        if (headerSize >= 20) {
            const uint32_t compression = bytes.Le32(30);
            if (compression == kBmpJpeg || compression == kBmpPng) return facts;
        }
    }
    if (bytes.Overrun() || width <= 0 || height <= 0) return facts;
    TakeLargerSize(&facts, width, height);
    facts.sized = true;
    return facts;
}

PictureFacts ReadPictureFacts(const uint8_t* data, size_t size) {
    CPictureBytes bytes(data, size);
    PictureFacts facts;
    if (bytes.Matches(0, kPngSignature, sizeof(kPngSignature))) facts = ReadPngFacts(bytes);
    else if (bytes.Matches(0, "\xFF\xD8", 2)) facts = ReadJpegFacts(bytes);
    else if (bytes.Matches(0, "GIF8", 4)) facts = ReadGifFacts(bytes);
    else if (bytes.Matches(0, "BM", 2)) facts = ReadBmpFacts(bytes);
    else if (bytes.Matches(0, "II", 2) || bytes.Matches(0, "MM", 2)) facts = ReadTiffFacts(bytes);
    else if (bytes.Matches(0, "\0\0\1\0", 4)) facts = ReadIconFacts(bytes);
    // A GIF keeps the count its own reader gave.
    if (facts.format != PictureFormat::gif) facts.heldPixels = PixelCount(facts.width, facts.height);
    return facts;
}

bool IsDecodable(const PictureFacts& facts) {
    // Both limits are needed: 32767 x 2048 passes, while 32767 x 32767 has sides that pass but far
    // too many pixels.
    return facts.sized && facts.width > 0 && facts.height > 0 && facts.width <= kMaxDecodedSide &&
           facts.height <= kMaxDecodedSide && PixelCount(facts.width, facts.height) <= kMaxDecodedPixels &&
           facts.heldPixels <= kMaxHeldPixels;
}
