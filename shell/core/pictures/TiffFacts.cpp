// A TIFF's sizes: every page (image file directory) of its chain, with its tiles,
// which a decoder allocates whole however small the page. The 64-bit variant of the
// format is known but not read, so it is never decoded.
#include <vector>

#include "pictures/PictureFormats.h"
#include "pictures/TiffReader.h"

namespace {

constexpr uint16_t kBigVersion = 43;
constexpr size_t kMaxPages = 4096;

// One page's extent: the image and its tiles. False when a size is unreadable.
bool ReadPage(CTiffReader& tiff, size_t directory, size_t entries, long long* width, long long* height) {
    long long image[2] = {0, 0}, tile[2] = {0, 0};
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + kTiffEntrySize * i;
        const uint16_t tag = tiff.U16(entry);
        long long* target = tag == kTagImageWidth ? &image[0] : tag == kTagImageLength ? &image[1]
                          : tag == kTagTileWidth  ? &tile[0]  : tag == kTagTileLength  ? &tile[1] : nullptr;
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
    if (version != kTiffClassicVersion && version != kBigVersion) return facts;
    facts.format = PictureFormat::tiff;
    if (version == kBigVersion) return facts;

    std::vector<size_t> seen;
    for (size_t directory = tiff.U32(4); directory != 0 && seen.size() < kMaxPages;) {
        for (size_t earlier : seen)
            if (earlier == directory) return facts;  // a chain that loops: sized by what it had
        const size_t entries = tiff.Has(directory, 2) ? tiff.U16(directory) : 0;
        long long width = 0, height = 0;
        const bool whole = entries > 0 && tiff.Has(directory + 2, entries * kTiffEntrySize + 4);
        if (!whole || !ReadPage(tiff, directory, entries, &width, &height)) {
            // Decoders fail on this page; without a readable first page there is no size at all.
            if (seen.empty()) return facts;
            break;
        }
        TakeLargerSize(&facts, width, height);
        facts.sized = true;
        seen.push_back(directory);
        directory = tiff.U32(directory + 2 + entries * kTiffEntrySize);
    }
    return facts;
}
