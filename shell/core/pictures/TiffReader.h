// The integers of a TIFF structure in its own byte order: a TIFF file, and the Exif
// data a JPEG carries, which is one.
#pragma once

#include "pictures/PictureBytes.h"

constexpr uint16_t kTiffClassicVersion = 42;
constexpr size_t kTiffEntrySize = 12;

enum TiffTag : uint16_t {
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagOrientation = 0x0112,
    kTagTileWidth = 322,
    kTagTileLength = 323,
    kTagJpegThumbnailOffset = 0x0201,  // JPEGInterchangeFormat
    kTagJpegThumbnailLength = 0x0202,  // JPEGInterchangeFormatLength
};
enum TiffType : uint16_t {
    kTypeByte = 1,
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeSignedByte = 6,
    kTypeSignedShort = 8,
    kTypeSignedLong = 9,
};

class CTiffReader {
public:
    explicit CTiffReader(CPictureBytes bytes) : m_bytes(bytes), m_bigEndian(bytes.Matches(0, "MM", 2)) {}

    uint16_t U16(size_t at) { return m_bigEndian ? m_bytes.Be16(at) : m_bytes.Le16(at); }
    uint32_t U32(size_t at) { return m_bigEndian ? m_bytes.Be32(at) : m_bytes.Le32(at); }
    bool Has(size_t at, size_t count) const { return m_bytes.Has(at, count); }

    // A single integer entry's value; false for a count or type decoders do not take as a size.
    bool EntryValue(size_t entry, long long* value) {
        if (U32(entry + 4) != 1) return false;
        switch (U16(entry + 2)) {
        case kTypeByte:
        case kTypeSignedByte: *value = m_bytes.U8(entry + 8); return true;
        case kTypeShort:
        case kTypeSignedShort: *value = U16(entry + 8); return true;
        case kTypeLong:
        case kTypeSignedLong: *value = U32(entry + 8); return true;
        default: return false;
        }
    }

private:
    CPictureBytes m_bytes;
    bool m_bigEndian;
};
