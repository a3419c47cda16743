// A GIF's sizes: its logical screen and every frame. Each frame carries its own size
// and position, which may reach beyond the screen; decoders allocate by the frame's
// own size, some of them for every frame at once on opening the file.
#include "pictures/PictureFormats.h"

namespace {

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImageDescriptor = 0x2C;
constexpr size_t kScreenDescriptorEnd = 13;
constexpr size_t kImageDescriptorSize = 10;

// Bytes of the colour table a descriptor's flags announce.
size_t ColorTableBytes(uint8_t flags) { return (flags & 0x80) ? 3u << ((flags & 0x07) + 1) : 0; }

// Past the data sub-blocks from at on (each a length byte and its bytes, the last of length 0).
size_t SkipSubBlocks(CPictureBytes& bytes, size_t at) {
    while (bytes.Has(at, 1)) {
        const size_t length = bytes.U8(at++);
        if (length == 0) return at;
        at += length;
    }
    return bytes.Size();
}

}  // namespace

PictureFacts ReadGifFacts(CPictureBytes bytes) {
    PictureFacts facts;
    facts.format = PictureFormat::gif;
    if (!bytes.Has(0, kScreenDescriptorEnd)) return facts;
    TakeLargerSize(&facts, bytes.Le16(6), bytes.Le16(8));
    facts.sized = true;
    size_t at = kScreenDescriptorEnd + ColorTableBytes(bytes.U8(10));
    long long held = 0;
    while (bytes.Has(at, 1)) {
        const uint8_t block = bytes.U8(at);
        if (block == kExtension) {
            at = SkipSubBlocks(bytes, at + 2);  // past the introducer and the label
        } else if (block == kImageDescriptor) {
            if (!bytes.Has(at, kImageDescriptorSize)) break;  // decoders stop here too
            const long long left = bytes.Le16(at + 1), top = bytes.Le16(at + 3);
            const long long width = bytes.Le16(at + 5), height = bytes.Le16(at + 7);
            TakeLargerSize(&facts, left + width, top + height);
            held += width * height;
            at += kImageDescriptorSize + ColorTableBytes(bytes.U8(at + 9)) + 1;  // + the code size byte
            at = SkipSubBlocks(bytes, at);
        } else {
            break;  // the trailer, or a block no decoder reads past
        }
    }
    const long long canvas = PixelCount(facts.width, facts.height);
    facts.heldPixels = held > canvas ? held : canvas;
    return facts;
}
