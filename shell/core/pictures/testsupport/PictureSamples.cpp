/*
 * Makes picture files in memory for the tests: ordinary ones meant to decode, and crafted ones
 * that claim more than the bounds allow. Small helpers append integers in either byte order, and
 * the format builders put headers, tables and pixel data together from them. EncodedPicture has
 * GDI+ do the encoding instead, so GDI+ must be running before it or PictureSamples is called.
 * Crafted JPEGs come from splicing bytes into a finished one, and PictureSamples gathers the files
 * with the verdict expected of each. Several builders return an empty vector on failure.
 */
#include "PictureSamples.h"

#include <gdiplus.h>
#include <objidl.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Appends the low byte first and drops what lies above 16 bits, so callers keep sides and counts
// within 65535.
void PutLe16(PictureBytes& out, unsigned value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first, so the four bytes run from lowest to highest.
void PutLe32(PictureBytes& out, uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

// Appends the high byte first, the order of PNG and of big-endian Exif data.
void PutBe16(PictureBytes& out, unsigned value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// High half first, so the bytes stand as the number is written.
void PutBe32(PictureBytes& out, uint32_t value) {
    PutBe16(out, value >> 16);
    PutBe16(out, value & 0xFFFF);
}

// Appends length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, so an empty chunk still has a sum over its four letters.
void PutPngChunk(PictureBytes& png, const char* type, const PictureBytes& data) {
    PutBe32(png, static_cast<uint32_t>(data.size()));
    // Kept as an index, since the inserts below may move the vector's memory.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The sum is worked out before PutBe32 appends, so the pointer into the vector is still good
    // when it is read.
    PutBe32(png, crc32(0, png.data() + start, static_cast<uInt>(png.size() - start)));
}

// Codes of a GIF's LZW data, packed from the lowest bit up.
class CBitPacker {
public:
    // A new code goes above the bits still waiting, and whole bytes leave from below. The 3-bit
    // codes 4, 0, 1 make 9 bits: the byte 0x44 leaves and one bit stays. The code must fit its
    // width, or it would run into the next one.
    void Put(unsigned code, int width) {
        m_bits |= static_cast<uint32_t>(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.push_back(static_cast<uint8_t>(m_bits));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    // Writes out the last partial byte, its unused high bits 0. Meant to be called once, after the
    // last Put: the waiting bits are not cleared, so a second call would append them again.
    PictureBytes Finish() {
        if (m_count > 0) m_bytes.push_back(static_cast<uint8_t>(m_bits));
        return m_bytes;
    }

private:
    PictureBytes m_bytes;
    // Bits not yet written, the oldest lowest.
    uint32_t m_bits = 0;
    // How many bits wait, 0 to 7 between calls.
    int m_count = 0;
};

// Two colours, a code size of 2 and a clear code before every two pixels: the codes
// stay 3 bits wide, so no real compression is needed.
PictureBytes GifPixelData(long long pixels) {
    // With a code size of 2 the colours take the codes 0 to 3, so clear is 4 and end is 5. Four
    // pixels become 4 0 1 4 0 1 5, which is 21 bits or 3 bytes.
    const unsigned kClear = 4, kEnd = 5;
    CBitPacker packer;
    for (long long i = 0; i < pixels; ++i) {
        if (i % 2 == 0) packer.Put(kClear, 3);
        packer.Put(static_cast<unsigned>(i % 2), 3);
    }
    packer.Put(kEnd, 3);
    return packer.Finish();
}

// Looks for 0xFF followed by 0xC0 to 0xC2 byte by byte, without walking the segments. The search
// begins behind the start marker, so 0 cannot be a real position and means none was found.
size_t FindFrameHeader(const PictureBytes& jpeg) {
    for (size_t at = 2; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] >= 0xC0 && jpeg[at + 1] <= 0xC2) return at;
    return 0;
}

}  // namespace

// Paints a bitmap in one colour, has the GDI+ encoder for the MIME type write it to a memory
// stream and copies the bytes out. Returns nothing when there is no such encoder or the stream or
// saving fails.
PictureBytes EncodedPicture(int width, int height, const wchar_t* mimeType) {
    Gdiplus::Bitmap bitmap(width, height, PixelFormat24bppRGB);
    {
        // The Graphics has a block of its own, so it is gone before the bitmap is saved.
        Gdiplus::Graphics graphics(&bitmap);
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 200, 30, 30));
        graphics.FillRectangle(&red, 0, 0, width, height);
    }
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    // The size is in bytes and covers the strings that the records point to as well, so count
    // records alone would be too small a buffer.
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (size == 0 || Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return {};
    // Points into buffer, which must therefore live until Save has read the class identifier.
    const Gdiplus::ImageCodecInfo* encoder = nullptr;
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(encoders[i].MimeType, mimeType) == 0) encoder = &encoders[i];
    IStream* stream = nullptr;
    // With TRUE the stream owns its memory and frees it on its last Release, so the bytes have to
    // be copied before that.
    if (!encoder || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return {};
    PictureBytes bytes;
    if (bitmap.Save(stream, &encoder->Clsid, nullptr) == Gdiplus::Ok) {
        STATSTG stat = {};
        HGLOBAL memory = nullptr;
        // The length comes from the stream, because the memory block behind it may be larger than
        // what was written.
        if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(GetHGlobalFromStream(stream, &memory))) {
            const auto* data = static_cast<const uint8_t*>(GlobalLock(memory));
            bytes.assign(data, data + stat.cbSize.QuadPart);
            GlobalUnlock(memory);
        }
    }
    // Reached on success and failure alike once the stream exists.
    stream->Release();
    return bytes;
}

// The screen and the frames have separate sizes, so a small screen can hold a far larger frame.
// All frames are placed at 0, 0 and share the global colour table.
PictureBytes GifPicture(bool version89a, int screenWidth, int screenHeight, const std::vector<GifFrame>& frames) {
    PictureBytes gif;
    const char* signature = version89a ? "GIF89a" : "GIF87a";
    gif.insert(gif.end(), signature, signature + 6);
    PutLe16(gif, static_cast<unsigned>(screenWidth));
    PutLe16(gif, static_cast<unsigned>(screenHeight));
    gif.insert(gif.end(), {0x81, 0, 0});                                  // a colour table of 4, background 0
    gif.insert(gif.end(), {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255});  // black, white, red, blue
    for (const GifFrame& frame : frames) {
        gif.push_back(0x2C);
        PutLe16(gif, 0);
        PutLe16(gif, 0);
        PutLe16(gif, static_cast<unsigned>(frame.width));
        PutLe16(gif, static_cast<unsigned>(frame.height));
        gif.push_back(0);  // no local colour table, not interlaced
        gif.push_back(2);  // the code size
        // Multiplied as long long, so the pixel count of a large frame does not overflow an int.
        const PictureBytes data = GifPixelData(static_cast<long long>(frame.width) * frame.height);
        // GIF data comes in blocks of at most 255 bytes, each led by its length: 600 bytes become
        // 255, 255 and 90. A 24 x 16 frame needs 217 bytes and so a single block.
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t length = data.size() - at < 255 ? data.size() - at : 255;
            gif.push_back(static_cast<uint8_t>(length));
            gif.insert(gif.end(), data.begin() + static_cast<ptrdiff_t>(at),
                       data.begin() + static_cast<ptrdiff_t>(at + length));
        }
        // An empty block ends the frame's data. Without it the next separator would be taken for a
        // block length.
        gif.push_back(0);
    }
    gif.push_back(0x3B);
    return gif;
}

PictureBytes GifPicture(bool version89a, int width, int height) {
    return GifPicture(version89a, width, height, {{width, height}});
}

// A complete PNG with valid checksums. All its bytes of pixels are 0, so even a picture of very
// many pixels packs into a small file.
PictureBytes BlackPng(int width, int height) {
    PictureBytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    PictureBytes header;
    PutBe32(header, static_cast<uint32_t>(width));
    PutBe32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {1, 0, 0, 0, 0});  // one bit grey, no interlace
    PutPngChunk(png, "IHDR", header);
    // A row is one filter byte and its pixels at eight to the byte, rounded up: 24 pixels take 1 +
    // 3 bytes, 25 take 1 + 4. The product is formed in size_t to hold large pictures.
    const PictureBytes rows(static_cast<size_t>(height) * (1 + (static_cast<size_t>(width) + 7) / 8), 0);
    // Room for the worst case. compress2 replaces this with the length it used, and the vector is
    // then cut to it so that no slack gets into the chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    PictureBytes packed(packedSize);
    compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9);
    packed.resize(packedSize);
    PutPngChunk(png, "IDAT", packed);
    PutPngChunk(png, "IEND", {});
    return png;
}

// The directory takes its sides from IconImage and not from the image bytes, so the two can be
// made to disagree.
PictureBytes IconHolding(const std::vector<IconImage>& images) {
    PictureBytes icon = {0, 0, 1, 0};
    PutLe16(icon, static_cast<unsigned>(images.size()));
    // The first image lies behind the header and all entries, at 38 for two images. The images
    // must then be appended in the directory's order.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const IconImage& image : images) {
        // The field is a single byte in which 0 stands for 256. Larger sides are written as 0 too.
        icon.push_back(static_cast<uint8_t>(image.width >= 256 ? 0 : image.width));
        icon.push_back(static_cast<uint8_t>(image.height >= 256 ? 0 : image.height));
        icon.insert(icon.end(), {0, 0});  // colours, reserved
        PutLe16(icon, 1);                 // planes
        PutLe16(icon, 32);                // bits a pixel
        PutLe32(icon, static_cast<uint32_t>(image.bytes.size()));
        PutLe32(icon, offset);
        offset += static_cast<uint32_t>(image.bytes.size());
    }
    for (const IconImage& image : images) icon.insert(icon.end(), image.bytes.begin(), image.bytes.end());
    return icon;
}

// The size leaves out the 8-byte chunk header and the pad byte: 5 bytes of data are written with
// size 5 and take 14 bytes in all. The name must have four characters.
PictureBytes RiffChunk(const char* name, const PictureBytes& data) {
    PictureBytes chunk(name, name + 4);
    PutLe32(chunk, static_cast<uint32_t>(data.size()));
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() % 2) chunk.push_back(0);
    return chunk;
}

// The counts are written as given and not checked against any frames, which lets a test claim more
// than its file holds.
PictureBytes AnimatedCursorHeader(uint32_t frames, uint32_t steps, uint32_t flags) {
    PictureBytes header;
    // Its own size, the counts, a 32 x 32 size, 32 bits a pixel, one plane, the rate.
    for (const uint32_t value : {36u, frames, steps, 32u, 32u, 32u, 1u, 10u, flags}) PutLe32(header, value);
    return RiffChunk("anih", header);
}

// The list's size includes the pad bytes RiffChunk adds after frames of odd length.
PictureBytes AnimatedCursorFrames(const std::vector<PictureBytes>& frames) {
    PictureBytes list = {'f', 'r', 'a', 'm'};
    for (const PictureBytes& frame : frames) {
        const PictureBytes chunk = RiffChunk("icon", frame);
        list.insert(list.end(), chunk.begin(), chunk.end());
    }
    return RiffChunk("LIST", list);
}

// Keeps the caller's order, so chunks can be repeated or misplaced at will. They should come from
// RiffChunk, which leaves them at an even length.
PictureBytes AnimatedCursorFile(const std::vector<PictureBytes>& chunks) {
    PictureBytes form = {'A', 'C', 'O', 'N'};
    for (const PictureBytes& chunk : chunks) form.insert(form.end(), chunk.begin(), chunk.end());
    return RiffChunk("RIFF", form);
}

// One step a frame, so no sequence chunk is needed.
PictureBytes AnimatedCursorOf(const std::vector<PictureBytes>& frames) {
    const uint32_t count = static_cast<uint32_t>(frames.size());
    return AnimatedCursorFile({AnimatedCursorHeader(count, count), AnimatedCursorFrames(frames)});
}

// Writes each page as a directory followed by its strip, packed as PackBits. Runs keep a very wide
// page small.
PictureBytes RunTiff(const std::vector<SIZE>& pages) {
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    // Must match the entries listed below, since the strip's position is worked out from it.
    constexpr uint16_t kEntries = 9;
    PictureBytes tiff = {'I', 'I', 42, 0};
    PutLe32(tiff, 8);
    for (size_t page = 0; page < pages.size(); ++page) {
        const uint32_t width = static_cast<uint32_t>(pages[page].cx), height = static_cast<uint32_t>(pages[page].cy);
        // One strip of rows, each row runs of at most 128 grey bytes.
        PictureBytes strip;
        for (uint32_t row = 0; row < height; ++row) {
            // Starts anew with each row, so no run crosses from one row into the next, as PackBits
            // in TIFF requires.
            for (uint32_t left = width; left > 0;) {
                const uint32_t run = left < 128 ? left : 128;
                // A run of n is coded as 1 - n in a signed byte: 128 gives -127, or 0x81, and 24
                // gives -23, or 0xE9. A run of 1 gives 0, which announces one literal byte and so
                // still fits.
                strip.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
                strip.push_back(0x80);
                left -= run;
            }
        }
        // The strip starts right behind the directory. For the first page that is 8 + 2 + 108 + 4
        // = 122.
        const uint32_t directoryEnd = static_cast<uint32_t>(tiff.size()) + 2 + kEntries * 12 + 4;
        const Entry entries[kEntries] = {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 32773},
                                         {262, 3, 1}, {273, 4, directoryEnd}, {277, 3, 1}, {278, 4, height},
                                         {279, 4, static_cast<uint32_t>(strip.size())}};
        PutLe16(tiff, kEntries);
        for (const Entry& e : entries) {
            PutLe16(tiff, e.tag);
            PutLe16(tiff, e.type);
            PutLe32(tiff, 1);
            // Written as 32 bits for SHORT entries too. In a little-endian file the low two bytes
            // come first, where a SHORT is read.
            PutLe32(tiff, e.value);
        }
        const bool last = page + 1 == pages.size();
        // The next directory follows the strip. A 24 x 16 page has 16 runs of 2 bytes, so the
        // second page starts at 122 + 32 = 154. Strips have an even length, which keeps
        // directories on the even offsets TIFF asks for.
        PutLe32(tiff, last ? 0 : directoryEnd + static_cast<uint32_t>(strip.size()));
        tiff.insert(tiff.end(), strip.begin(), strip.end());
    }
    return tiff;
}

// A complete one-component JPEG made without an encoder. Each 8 x 8 block costs two bits, so very
// large sides still give a small file. The sides are stored in 16 bits.
PictureBytes GreyJpeg(int width, int height) {
    PictureBytes jpeg = {0xFF, 0xD8};
    // Every coefficient quantised by 1.
    jpeg.insert(jpeg.end(), {0xFF, 0xDB, 0, 67, 0});
    // The 64 table values. With the table's id and the length field they make up the 67 given
    // above.
    jpeg.resize(jpeg.size() + 64, 1);
    jpeg.insert(jpeg.end(), {0xFF, 0xC0, 0, 11, 8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                             static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 1, 1, 0x11, 0});
    // One code each, "0": no change of the DC value, and the end of the block.
    for (uint8_t table : {0x00, 0x10}) {
        jpeg.insert(jpeg.end(), {0xFF, 0xC4, 0, 20, table, 1});
        // Sixteen counts of codes by length: one code of length 1, already written, and none of
        // the other 15. The symbol 0 follows, so the length is 2 + 1 + 16 + 1 = 20.
        jpeg.resize(jpeg.size() + 15, 0);
        jpeg.push_back(0);
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0});
    // Partial blocks at the edges count whole. 24 x 16 has 3 x 2 = 6 blocks and so 12 bits: one
    // zero byte, then 0x0F, four zero bits padded with ones. No byte of the data becomes 0xFF, so
    // none needs stuffing.
    const size_t blocks = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>((height + 7) / 8);
    const size_t bits = 2 * blocks;
    jpeg.resize(jpeg.size() + bits / 8, 0);
    if (bits % 8) jpeg.push_back(static_cast<uint8_t>(0xFF >> (bits % 8)));  // padded with ones
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

// Inserts bytes just before the frame header. JPEG segments follow one another without absolute
// offsets, so the rest needs no correction. Returns nothing if no frame header is found.
PictureBytes JpegWith(PictureBytes jpeg, JpegTrick trick) {
    const size_t frame = FindFrameHeader(jpeg);
    if (frame == 0) return {};
    PictureBytes inserted;
    switch (trick) {
    case JpegTrick::junkBytes: inserted = {0x00, 0x12, 0x34, 0x00}; break;
    case JpegTrick::fillBytes: inserted = {0xFF, 0xFF, 0xFF}; break;
    case JpegTrick::lateFrame:
        // Five application segments of 64 KiB: the frame header lies past 320 KiB.
        for (int i = 0; i < 5; ++i) {
            // The length 0xFFFF includes its own two bytes, which leaves 0xFFFD of filler.
            inserted.insert(inserted.end(), {0xFF, 0xEB, 0xFF, 0xFF});
            inserted.resize(inserted.size() + 0xFFFD, 'x');
        }
        break;
    }
    jpeg.insert(jpeg.begin() + static_cast<ptrdiff_t>(frame), inserted.begin(), inserted.end());
    return jpeg;
}

// The offset, counted from the TIFF header, of the bytes that follow the directories. With 0
// entries it is 8 + 18 = 26, which is also where a thumbnail directory begins; with 2 it is 26 +
// 30 = 56.
uint32_t ExifInsideAt(size_t thumbnailEntries) {
    constexpr uint32_t kTiffHeader = 8, kOneEntryDirectory = 2 + 12 + 4;
    return kTiffHeader + kOneEntryDirectory +
           (thumbnailEntries ? static_cast<uint32_t>(2 + 12 * thumbnailEntries + 4) : 0);
}

// Builds the TIFF part on its own first, because its offsets count from its first byte, and then
// sets the segment header before it. IFD1 is written only when thumbnailDirectory has entries, and
// inside comes last.
PictureBytes ExifSegment(bool bigEndian, int orientation, const std::vector<ExifEntry>& thumbnailDirectory,
                         const PictureBytes& inside) {
    PictureBytes tiff = {static_cast<uint8_t>(bigEndian ? 'M' : 'I'), static_cast<uint8_t>(bigEndian ? 'M' : 'I')};
    auto u16 = [&](unsigned v) { bigEndian ? PutBe16(tiff, v) : PutLe16(tiff, v); };
    auto u32 = [&](uint32_t v) { bigEndian ? PutBe32(tiff, v) : PutLe32(tiff, v); };
    u16(42);
    u32(8);
    u16(1);  // IFD0: the orientation, a SHORT
    // The value field is 4 bytes, and a SHORT fills its first two in either byte order. Writing
    // the orientation as 32 bits would put it in the wrong half when big-endian.
    u16(0x0112), u16(3), u32(1), u16(static_cast<unsigned>(orientation)), u16(0);
    u32(thumbnailDirectory.empty() ? 0 : ExifInsideAt(0));
    if (!thumbnailDirectory.empty()) {
        u16(static_cast<unsigned>(thumbnailDirectory.size()));
        for (const ExifEntry& entry : thumbnailDirectory) u16(entry.tag), u16(entry.type), u32(1), u32(entry.value);
        u32(0);
    }
    tiff.insert(tiff.end(), inside.begin(), inside.end());
    PictureBytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // Counts all but the marker: without a thumbnail directory the segment is 10 + 26 = 36 bytes
    // and the length 34. The field has 16 bits, so whatever goes inside must keep the length
    // within 65535.
    const size_t length = segment.size() - 2;
    segment[2] = static_cast<uint8_t>(length >> 8);
    segment[3] = static_cast<uint8_t>(length);
    return segment;
}

// Puts the segment right behind the two-byte start marker. Shorter input gives nothing.
PictureBytes JpegWithSegment(PictureBytes jpeg, const PictureBytes& segment) {
    if (jpeg.size() < 2) return {};
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// The thumbnail lies inside the segment, at the offset ExifInsideAt gives for these two entries,
// and so must fit in it.
PictureBytes JpegWithExifThumbnail(PictureBytes jpeg, const PictureBytes& thumbnail) {
    const std::vector<ExifEntry> named = {{kExifThumbnailOffset, ExifInsideAt(2)},
                                          {kExifThumbnailLength, static_cast<uint32_t>(thumbnail.size())}};
    return JpegWithSegment(std::move(jpeg), ExifSegment(false, 1, named, thumbnail));
}

PictureBytes JpegWithExifThumbnailAfterItsEnd(PictureBytes jpeg, const PictureBytes& thumbnail) {
    constexpr size_t kTiffHeader = 2 + 4 + 6;  // start of image, the segment's marker and length, "Exif\0\0"
    auto segment = [&](uint32_t offset) {
        return ExifSegment(false, 1, {{kExifThumbnailOffset, offset},
                                      {kExifThumbnailLength, static_cast<uint32_t>(thumbnail.size())}});
    };
    // The offset's value does not change the segment's length, so one built with 0 serves to
    // measure it. The segment takes 66 bytes: a JPEG of 1000 grows to 1066, and the thumbnail's
    // offset is 1066 - 12 = 1054. This must come before the move below empties jpeg.
    const size_t photoSize = jpeg.size() + segment(0).size();
    PictureBytes photo = JpegWithSegment(std::move(jpeg), segment(static_cast<uint32_t>(photoSize - kTiffHeader)));
    photo.insert(photo.end(), thumbnail.begin(), thumbnail.end());
    return photo;
}

// Just a frame header between the start and end markers: a claimed size with no tables or scan
// behind it.
PictureBytes JpegClaiming(int width, int height) {
    return {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
            static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 1, 1, 0x11, 0, 0xFF, 0xD9};
}

PictureBytes IconBitmapImage(int width, int height) {
    // A bitmap file twice as high, whose upper half becomes the mask that follows the
    // colours: all zero, opaque.
    PictureBytes image = EncodedPicture(width, 2 * height, L"image/bmp");
    // Rows of 3 bytes a pixel, rounded up to a multiple of 4: 24 pixels take 72 bytes, 10 take 32.
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t colourBytes = 40 + rowBytes * static_cast<size_t>(height);
    // Leaves unless something follows the colours for the mask, which also catches an empty result
    // from the encoder. For 24 x 16 the colours end at 40 + 1152 = 1192 behind the 14-byte file
    // header.
    if (image.size() <= 14 + colourBytes) return {};
    // Images in an icon begin with the information header, so the file header goes.
    image.erase(image.begin(), image.begin() + 14);
    std::fill(image.begin() + static_cast<ptrdiff_t>(colourBytes), image.end(), 0);
    return image;
}

PictureBytes Metafile() {
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    if (!dc) return {};
    Rectangle(dc, 0, 0, 40, 30);
    // Closing also ends the device context and hands over a metafile that has to be deleted here.
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    // Called without a buffer, the function returns the size needed.
    PictureBytes bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    DeleteEnhMetaFile(metafile);
    return bytes;
}

// Ordinary samples give the size they should decode to, while the refused ones leave it out. Needs
// GDI+ running, as many samples come from EncodedPicture.
std::vector<PictureSample> PictureSamples() {
    const int w = 24, h = 16;
    const PictureBytes jpeg = EncodedPicture(w, h, L"image/jpeg");
    const PictureBytes wideJpeg = GreyJpeg(kTooWideForAThumbnail, kTooWideForAThumbnailHeight);
    const PictureBytes png = EncodedPicture(w, h, L"image/png");
    const PictureBytes iconBitmap = IconBitmapImage(w, h);
    const IconImage pngImage = {png, w, h};
    // The directory entry says 0, read as 256, while the PNG inside is kTooWide across, so the
    // excess shows only in the image's own header.
    const IconImage widePngImage = {BlackPng(kTooWide, 2), 0, 2};
    return {
        {"png", png, true, w, h},
        {"png of too many pixels", BlackPng(kTooManyPixelsSide, kTooManyPixelsSide), false},
        {"png too wide", BlackPng(kTooWide, 2), false},
        {"bmp", EncodedPicture(w, h, L"image/bmp"), true, w, h},
        {"bmp too wide", EncodedPicture(kTooWide, 2, L"image/bmp"), false},
        {"gif87a", GifPicture(false, w, h), true, w, h},
        {"gif87a too wide", GifPicture(false, kTooWide, 2), false},
        {"gif89a", GifPicture(true, w, h), true, w, h},
        {"gif89a too wide", GifPicture(true, kTooWide, 2), false},
        {"gif89a whose frame is far larger than its screen", GifPicture(true, w, h, {{kTooWide, 2}}), false},
        {"gif89a whose second frame is far larger than its screen", GifPicture(true, w, h, {{w, h}, {kTooWide, 2}}),
         false},
        {"jpeg", jpeg, true, w, h},
        {"jpeg in grey", GreyJpeg(w, h), true, w, h},
        {"jpeg with junk bytes", JpegWith(jpeg, JpegTrick::junkBytes), true, w, h},
        {"jpeg with fill bytes", JpegWith(jpeg, JpegTrick::fillBytes), true, w, h},
        {"jpeg with a late frame header", JpegWith(jpeg, JpegTrick::lateFrame), true, w, h},
        {"jpeg too wide", wideJpeg, false},
        {"jpeg too wide behind junk bytes", JpegWith(wideJpeg, JpegTrick::junkBytes), false},
        {"jpeg too wide behind fill bytes", JpegWith(wideJpeg, JpegTrick::fillBytes), false},
        {"jpeg too wide with a late frame header", JpegWith(wideJpeg, JpegTrick::lateFrame), false},
        {"jpeg with a small exif thumbnail", JpegWithExifThumbnail(jpeg, EncodedPicture(8, 6, L"image/jpeg")), true, w,
         h},
        {"jpeg whose exif thumbnail claims too many pixels",
         JpegWithExifThumbnail(jpeg, JpegClaiming(kHugeThumbnailSide, kHugeThumbnailSide)), false},
        {"jpeg whose exif thumbnail lies beyond the file",
         JpegWithSegment(jpeg, ExifSegment(false, 1, {{kExifThumbnailOffset, 0x7FFFFFF0}, {kExifThumbnailLength, 2000}})),
         true, w, h},
        {"jpeg whose exif thumbnail after its end claims too many pixels",
         JpegWithExifThumbnailAfterItsEnd(jpeg, JpegClaiming(kHugeThumbnailSide, kHugeThumbnailSide)), false},
        {"jpeg whose exif thumbnail is cut before its frame header",
         JpegWithExifThumbnailAfterItsEnd(jpeg, PictureBytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8}), false},
        {"tiff", EncodedPicture(w, h, L"image/tiff"), true, w, h},
        {"tiff compressed by runs", RunTiff({{w, h}}), true, w, h},
        {"tiff too wide", EncodedPicture(kTooWide, 2, L"image/tiff"), false},
        {"tiff whose second page is too wide", RunTiff({{w, h}, {kTooWide, 2}}), false},
        {"icon holding a png", IconHolding({pngImage}), true, w, h},
        {"icon holding a bitmap", IconHolding({{iconBitmap, w, h}}), true, w, h},
        {"icon holding a png too wide", IconHolding({widePngImage}), false},
        {"icon whose second image is too wide", IconHolding({pngImage, widePngImage}), false},
        {"metafile", Metafile(), false},
    };
}

// Replaces an existing file. The handle allows no sharing, so it is closed before the result is
// returned and the file can be opened at once.
bool WritePictureFile(LPCWSTR path, const PictureBytes& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure, so a test does not go on with a truncated picture.
    return ok && written == bytes.size();
}
