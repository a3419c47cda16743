// A JPEG's frame size. Decoders walk the markers: they skip any byte between two
// segments that is not a marker, and any number of 0xFF fill bytes before one, then
// skip each segment by its length. The reader walks the same way to the end of the
// image and takes every frame header it meets, wherever in the file it lies.
#include "pictures/PictureFormats.h"

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStuffedZero = 0x00;  // 0xFF 0x00 inside scan data is no marker
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint16_t kExifOrientationTag = 0x0112;

bool IsStartOfFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM, the restarts RST0..7 and SOI.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// The orientation in an APP1 segment's data (after its length field); 0 when none.
int ExifOrientation(CPictureBytes data) {
    if (!data.Matches(0, "Exif\0\0", 6)) return 0;
    CPictureBytes tiff = data.From(6);
    const bool bigEndian = tiff.Matches(0, "MM", 2);
    auto u16 = [&](size_t at) { return bigEndian ? tiff.Be16(at) : tiff.Le16(at); };
    auto u32 = [&](size_t at) { return bigEndian ? tiff.Be32(at) : tiff.Le32(at); };
    if (u16(2) != 42) return 0;
    const size_t ifd = u32(4);
    const size_t count = u16(ifd);
    for (size_t i = 0; i < count && !tiff.Overrun(); ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        if (!tiff.Has(entry, 12)) return 0;
        if (u16(entry) == kExifOrientationTag) {
            const int value = u16(entry + 8);
            return value == 0 ? 1 : value;
        }
    }
    return 0;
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

}  // namespace

PictureFacts ReadJpegFacts(CPictureBytes bytes) {
    PictureFacts facts;
    facts.format = PictureFormat::jpeg;
    bool frameRead = false;
    bool frameUnreadable = false;
    bool orientationRead = false;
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
                frameUnreadable = true;
                break;
            }
            const long long height = bytes.Be16(segment + 3);
            const long long width = bytes.Be16(segment + 5);
            if (width == 0 || height == 0) frameUnreadable = true;  // a size told later, if at all
            TakeLargerSize(&facts, width, height);
            frameRead = true;
        } else if (marker == kApp1 && !orientationRead && length >= 2 && bytes.Has(segment + 2, length - 2)) {
            const int orientation = ExifOrientation(CPictureBytes(bytes.Data() + segment + 2, length - 2));
            if (orientation) {
                facts.orientation = orientation;
                orientationRead = true;
            }
        }
        // A length below 2 skips nothing beyond the length field itself.
        at = segment + (length < 2 ? 2 : length);
    }
    facts.sized = frameRead && !frameUnreadable;
    return facts;
}
