// A TIFF's sizes: every page (image file directory) of its chain, with its tiles,
// which a decoder allocates whole however small the page. The 64-bit variant of the
// format is known but not read, so it is never decoded.
#include <vector>

#include "pictures/PictureFormats.h"

namespace {

constexpr uint16_t kClassicVersion = 42;
constexpr uint16_t kBigVersion = 43;
constexpr size_t kEntrySize = 12;
constexpr size_t kMaxPages = 4096;

enum Tag : uint16_t { kImageWidth = 256, kImageLength = 257, kTileWidth = 322, kTileLength = 323 };
enum Type : uint16_t { kByte = 1, kShort = 3, kLong = 4, kSignedByte = 6, kSignedShort = 8, kSignedLong = 9 };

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
        case kByte:
        case kSignedByte: *value = m_bytes.U8(entry + 8); return true;
        case kShort:
        case kSignedShort: *value = U16(entry + 8); return true;
        case kLong:
        case kSignedLong: *value = U32(entry + 8); return true;
        default: return false;
        }
    }

private:
    CPictureBytes m_bytes;
    bool m_bigEndian;
};

// One page's extent: the image and its tiles. False when a size is unreadable.
bool ReadPage(CTiffReader& tiff, size_t directory, size_t entries, long long* width, long long* height) {
    long long image[2] = {0, 0}, tile[2] = {0, 0};
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + kEntrySize * i;
        const uint16_t tag = tiff.U16(entry);
        long long* target = tag == kImageWidth ? &image[0] : tag == kImageLength ? &image[1]
                          : tag == kTileWidth  ? &tile[0]  : tag == kTileLength  ? &tile[1] : nullptr;
        if (!target) continue;
        long long value = 0;
        if (!tiff.EntryValue(entry, &value)) return false;
        if (value > *target) *target = value;  // a repeated entry: the larger one
    }
    if (image[0] == 0 || image[1] == 0) return false;
    *width = image[0] > tile[0] ? image[0] : tile[0];
    *height = image[1] > tile[1] ? image[1] : tile[1];
    return true;
}

}  // namespace

PictureFacts ReadTiffFacts(CPictureBytes bytes) {
    PictureFacts facts;
    CTiffReader tiff(bytes);
    const uint16_t version = tiff.U16(2);
    if (version != kClassicVersion && version != kBigVersion) return facts;
    facts.format = PictureFormat::tiff;
    if (version == kBigVersion) return facts;

    std::vector<size_t> seen;
    for (size_t directory = tiff.U32(4); directory != 0 && seen.size() < kMaxPages;) {
        for (size_t earlier : seen)
            if (earlier == directory) return facts;  // a chain that loops: sized by what it had
        const size_t entries = tiff.Has(directory, 2) ? tiff.U16(directory) : 0;
        long long width = 0, height = 0;
        const bool whole = entries > 0 && tiff.Has(directory + 2, entries * kEntrySize + 4);
        if (!whole || !ReadPage(tiff, directory, entries, &width, &height)) {
            // Decoders fail on this page; without a readable first page there is no size at all.
            if (seen.empty()) return facts;
            break;
        }
        TakeLargerSize(&facts, width, height);
        facts.sized = true;
        seen.push_back(directory);
        directory = tiff.U32(directory + 2 + entries * kEntrySize);
    }
    return facts;
}
