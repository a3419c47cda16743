// A JPEG's frame size. Decoders walk the markers: they skip any byte between two
// segments that is not a marker, and any number of 0xFF fill bytes before one, then
// skip each segment by its length. The reader walks the same way to the end of the
// image and takes every frame header it meets, wherever in the file it lies.
//
// A photo's Exif data may name a thumbnail: a second JPEG in the file (or a size of
// uncompressed pixels), which decoders hand out when they are asked for a thumbnail,
// decoding it by its own frame header. That size is read too and bounded like the
// photo's own: a photo whose thumbnail's size cannot be read, or whose thumbnail
// is named twice or by an entry that holds no single integer, is never decoded.
#include "pictures/PictureFormats.h"
#include "pictures/TiffReader.h"

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStuffedZero = 0x00;  // 0xFF 0x00 inside scan data is no marker
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kEndOfImage = 0xD9;
const uint8_t kStartOfImage[2] = {0xFF, 0xD8};
constexpr size_t kExifTiffHeader = 6;  // after "Exif" and two zero bytes
// Photos carry one Exif segment. A file naming more thumbnails than this is refused
// rather than walked again for each of them.
constexpr int kMostThumbnails = 4;

bool IsStartOfFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM, the restarts RST0..7 and SOI.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// What an APP1 Exif segment tells beside the photo's own frame.
struct ExifFacts {
    int orientation = 0;  // 0: none told
    // The thumbnail of IFD1: the size it gives (an uncompressed thumbnail's pixels), and
    // where a JPEG thumbnail begins, counted from the TIFF header.
    long long thumbnailWidth = 0;
    long long thumbnailHeight = 0;
    bool namesJpegThumbnail = false;
    size_t jpegThumbnailAt = 0;
    // A size, or where the thumbnail lies or how long it is, told in a way decoders
    // may read otherwise than this reader.
    bool thumbnailUnreadable = false;
};

void ReadThumbnailDirectory(CTiffReader& tiff, size_t directory, ExifFacts* exif) {
    if (!tiff.Has(directory, 2)) return;
    const size_t count = tiff.U16(directory);
    int offsetsGiven = 0, lengthsGiven = 0;
    bool lengthGiven = false;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + kTiffEntrySize * i;
        if (!tiff.Has(entry, kTiffEntrySize)) break;
        const uint16_t tag = tiff.U16(entry);
        long long* size = tag == kTagImageWidth ? &exif->thumbnailWidth
                        : tag == kTagImageLength ? &exif->thumbnailHeight : nullptr;
        const bool names = tag == kTagJpegThumbnailOffset || tag == kTagJpegThumbnailLength;
        if (!size && !names) continue;
        long long value = 0;
        if (!tiff.EntryValue(entry, &value)) {
            exif->thumbnailUnreadable = true;
        } else if (size) {
            if (value > *size) *size = value;  // a repeated entry: the larger one
        } else if (tag == kTagJpegThumbnailOffset) {
            exif->jpegThumbnailAt = static_cast<size_t>(value);
            ++offsetsGiven;
        } else {
            lengthGiven = value > 0;  // decoders copy the thumbnail by its length: none without one
            ++lengthsGiven;
        }
    }
    // Decoders differ in which of repeated entries they take (the first, the last),
    // so a thumbnail named twice is one whose size cannot be told.
    if (offsetsGiven > 1 || lengthsGiven > 1) exif->thumbnailUnreadable = true;
    exif->namesJpegThumbnail = offsetsGiven == 1 && lengthGiven;
}

// The facts of an APP1 segment's data (after its length field).
ExifFacts ReadExif(CPictureBytes data) {
    ExifFacts exif;
    if (!data.Matches(0, "Exif\0\0", kExifTiffHeader)) return exif;
    CTiffReader tiff(data.From(kExifTiffHeader));
    if (tiff.U16(2) != kTiffClassicVersion) return exif;
    const size_t ifd0 = tiff.U32(4);
    if (!tiff.Has(ifd0, 2)) return exif;
    const size_t count = tiff.U16(ifd0);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = ifd0 + 2 + kTiffEntrySize * i;
        if (!tiff.Has(entry, kTiffEntrySize)) return exif;
        if (tiff.U16(entry) == kTagOrientation && exif.orientation == 0) {
            const int value = tiff.U16(entry + 8);  // decoders take the first two bytes whatever the type
            exif.orientation = value == 0 ? 1 : value;
        }
    }
    const size_t link = ifd0 + 2 + kTiffEntrySize * count;
    if (tiff.Has(link, 4)) {
        if (const size_t ifd1 = tiff.U32(link)) ReadThumbnailDirectory(tiff, ifd1, &exif);
    }
    return exif;
}

// The position of the next marker's code from at on (past fill bytes), or the size.
size_t NextMarker(CPictureBytes& bytes, size_t at) {
    for (; at < bytes.Size(); ++at) {
        if (bytes.U8(at) != kMarkerPrefix) continue;  // junk between segments, or scan data
        size_t code = at + 1;
        while (code < bytes.Size() && bytes.U8(code) == kMarkerPrefix) ++code;
        if (code >= bytes.Size()) return bytes.Size();
        if (bytes.U8(code) != kStuffedZero) return code;
        at = code;
    }
    return bytes.Size();
}

PictureFacts ReadJpeg(CPictureBytes bytes, bool withThumbnails);

// Joins the size of the thumbnail an Exif segment names to the photo's facts; false
// when a thumbnail is named whose size cannot be read, or that is named unclearly. tiffHeader: where the
// segment's TIFF header lies in the photo's bytes, which the thumbnail's offset counts from.
bool TakeThumbnail(CPictureBytes& bytes, size_t tiffHeader, const ExifFacts& exif, PictureFacts* facts,
                   int* thumbnailsRead) {
    if (exif.thumbnailUnreadable) return false;
    TakeLargerSize(facts, exif.thumbnailWidth, exif.thumbnailHeight);
    if (!exif.namesJpegThumbnail) return true;
    // An offset beyond the file names no byte that any decoder could read.
    if (exif.jpegThumbnailAt >= bytes.Size() - tiffHeader) return true;
    if (++*thumbnailsRead > kMostThumbnails) return false;
    // Read on to the thumbnail's end of image, past its stated length if need be: a
    // decoder that takes more than the length meets nothing this walk does not.
    const CPictureBytes thumbnail = bytes.From(tiffHeader + exif.jpegThumbnailAt);
    if (!thumbnail.Matches(0, kStartOfImage, sizeof(kStartOfImage))) return false;
    // A thumbnail's own Exif data is not read: no decoder asks a thumbnail for its thumbnail.
    const PictureFacts embedded = ReadJpeg(thumbnail, false);
    if (!embedded.sized) return false;
    TakeLargerSize(facts, embedded.width, embedded.height);
    return true;
}

PictureFacts ReadJpeg(CPictureBytes bytes, bool withThumbnails) {
    PictureFacts facts;
    facts.format = PictureFormat::jpeg;
    bool frameRead = false;
    bool unreadable = false;
    bool orientationRead = false;
    int thumbnailsRead = 0;
    for (size_t at = NextMarker(bytes, 2); at < bytes.Size(); at = NextMarker(bytes, at)) {
        const uint8_t marker = bytes.U8(at);
        const size_t segment = at + 1;  // the length field
        if (marker == kEndOfImage) break;
        if (StandsAlone(marker)) {
            at = segment;
            continue;
        }
        if (!bytes.Has(segment, 2)) break;
        const size_t length = bytes.Be16(segment);
        if (IsStartOfFrame(marker)) {
            // Precision, then height and width; decoders read them whatever the length says.
            if (!bytes.Has(segment + 2, 5)) {
                unreadable = true;
                break;
            }
            const long long height = bytes.Be16(segment + 3);
            const long long width = bytes.Be16(segment + 5);
            if (width == 0 || height == 0) unreadable = true;  // a size told later, if at all
            TakeLargerSize(&facts, width, height);
            frameRead = true;
        } else if (marker == kApp1 && length >= 2 && bytes.Has(segment + 2, length - 2)) {
            const ExifFacts exif = ReadExif(CPictureBytes(bytes.Data() + segment + 2, length - 2));
            if (exif.orientation && !orientationRead) {
                facts.orientation = exif.orientation;
                orientationRead = true;
            }
            if (withThumbnails && !TakeThumbnail(bytes, segment + 2 + kExifTiffHeader, exif, &facts, &thumbnailsRead))
                unreadable = true;
        }
        // A length below 2 skips nothing beyond the length field itself.
        at = segment + (length < 2 ? 2 : length);
    }
    facts.sized = frameRead && !unreadable;
    return facts;
}

}  // namespace

PictureFacts ReadJpegFacts(CPictureBytes bytes) { return ReadJpeg(bytes, true); }
