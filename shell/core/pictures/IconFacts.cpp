// An icon file's sizes: every image it holds. The directory gives each image's size
// in a byte (0 for 256), but the image itself, a PNG or a device-independent bitmap,
// carries the size a decoder allocates by. A cursor file is laid out the same way,
// and a program's icon resources hold such images one by one.
#include "pictures/PictureFormats.h"

namespace {

constexpr size_t kDirectoryStart = 6;
constexpr size_t kEntrySize = 16;
constexpr uint32_t kCoreHeaderSize = 12;
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

const uint8_t kIconFile[4] = {0, 0, 1, 0};
const uint8_t kCursorFile[4] = {0, 0, 2, 0};

long long DirectorySide(uint8_t value) { return value == 0 ? 256 : value; }

long long Magnitude(int32_t value) { return value < 0 ? -static_cast<long long>(value) : value; }

// The size of the image at offset. A bitmap's height counts its mask too, twice the
// picture's: taken as it stands, it bounds what any decoder allocates.
bool ReadImageSize(CPictureBytes& bytes, size_t offset, long long* width, long long* height) {
    CPictureBytes image = bytes.From(offset);
    if (image.Matches(0, kPngSignature, sizeof(kPngSignature))) {
        const PictureFacts png = ReadPngFacts(image);
        *width = png.width;
        *height = png.height;
        return png.sized;
    }
    const uint32_t headerSize = image.Le32(0);
    if (headerSize == kCoreHeaderSize) {
        *width = image.Le16(4);
        *height = image.Le16(6);
    } else if (headerSize >= 16) {
        *width = Magnitude(static_cast<int32_t>(image.Le32(4)));
        *height = Magnitude(static_cast<int32_t>(image.Le32(8)));
    } else {
        return false;
    }
    return !image.Overrun() && *width > 0 && *height > 0;
}

}  // namespace

PictureFacts ReadIconFacts(CPictureBytes bytes) {
    PictureFacts facts;
    facts.format = PictureFormat::icon;
    const size_t count = bytes.Le16(4);
    if (count == 0 || !bytes.Has(kDirectoryStart, count * kEntrySize)) return facts;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kDirectoryStart + kEntrySize * i;
        long long width = 0, height = 0;
        if (!ReadImageSize(bytes, bytes.Le32(entry + 12), &width, &height)) return facts;
        TakeLargerSize(&facts, width, height);
        TakeLargerSize(&facts, DirectorySide(bytes.U8(entry)), DirectorySide(bytes.U8(entry + 1)));
    }
    facts.sized = true;
    return facts;
}

PictureFacts ReadIconFileFacts(const uint8_t* data, size_t size) {
    CPictureBytes bytes(data, size);
    if (!bytes.Matches(0, kIconFile, sizeof(kIconFile)) && !bytes.Matches(0, kCursorFile, sizeof(kCursorFile)))
        return PictureFacts();
    PictureFacts facts = ReadIconFacts(bytes);
    facts.heldPixels = PixelCount(facts.width, facts.height);
    return facts;
}

PictureFacts ReadIconImageFacts(const uint8_t* data, size_t size) {
    CPictureBytes bytes(data, size);
    PictureFacts facts;
    facts.format = PictureFormat::icon;
    long long width = 0, height = 0;
    if (!ReadImageSize(bytes, 0, &width, &height)) return facts;
    TakeLargerSize(&facts, width, height);
    facts.heldPixels = PixelCount(width, height);
    facts.sized = true;
    return facts;
}
