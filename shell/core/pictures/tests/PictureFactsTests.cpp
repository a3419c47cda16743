/*
 * Builds picture files byte by byte and checks the format, size, orientation and held pixels read
 * from them, and whether those facts allow decoding. Small builders return byte vectors, Cat joins
 * them into files, and tables pair each file with the facts expected of it. Most of the files
 * carry headers with little or no pixel data, since a claimed size is what matters here. One test
 * fills the facts by hand to try the limits of IsDecodable, another sends icon images, icon files
 * and animated cursors through their own readers, and the last goes over the shared samples, which
 * need GDI+ to be made.
 */
#include "pictures/PictureFacts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PictureSamples.h"
#include "ToolkitTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the parts in the order given. Each inner brace list at a call becomes one Bytes, so its
// values must fit a byte: a constant above 255 there is a narrowing error at compile time, and
// wider values have to go through the integer builders below.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Low byte first: 0x1234 gives 34 12. The casts drop whatever lies above 16 bits, so a count or
// side passed here must stay within 65535.
Bytes Le16(unsigned v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
// The low half goes first, so 0x12345678 gives 78 56 34 12.
Bytes Le32(uint32_t v) { return Cat({Le16(v & 0xFFFF), Le16(v >> 16)}); }
// High byte first: 0x1234 gives 12 34, as JPEG sizes and big-endian TIFFs need it.
Bytes Be16(unsigned v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
// The high half goes first, so 0x12345678 stays 12 34 56 78 in the file.
Bytes Be32(uint32_t v) { return Cat({Be16(v >> 16), Be16(v & 0xFFFF)}); }

// A baseline frame header, 13 bytes long. Its length field of 11 counts itself but not the marker:
// 2 for the length, 1 for the sample depth, 4 for the size and the 4 bytes after it. The height
// stands before the width, so 640 x 480 is written 01 E0 02 80; swapping them would turn every
// expected size around.
Bytes JpegFrame(int width, int height) {
    return Cat({{0xFF, 0xC0, 0, 11, 8}, Be16(static_cast<unsigned>(height)), Be16(static_cast<unsigned>(width)),
                {3, 1, 0x22, 0}});
}

// The start-of-image marker, which has no length field: the next segment begins right after these
// two bytes.
const Bytes kSoi = {0xFF, 0xD8};
// The end-of-image marker. Cases place frames or thumbnails after it to tell what belongs to the
// picture from what merely follows it.
const Bytes kEoi = {0xFF, 0xD9};
// The start of a scan, then scan data with a stuffed 0xFF, a restart and more data.
const Bytes kScan = {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56};

// The signature and an IHDR chunk, 33 bytes in all. The chunk's length of 13 covers width, height
// and five bytes of depth, colour type and methods, while its checksum field is left 0. There is
// no image data, so the result serves for reading a size and not for decoding.
Bytes Png(uint32_t width, uint32_t height) {
    return Cat({{0x89, 'P', 'N', 'G', 13, 10, 26, 10}, Be32(13), {'I', 'H', 'D', 'R'}, Be32(width), Be32(height),
                {1, 0, 0, 0, 0}, Be32(0)});
}

// A 14-byte file header and an information header of headerSize bytes, without pixels. A negative
// height, which marks rows stored from the top, passes through the cast unchanged in its bits:
// -480 is written as 0xFFFFFE20.
Bytes Bmp(uint32_t headerSize, int32_t width, int32_t height, uint32_t compression = 0) {
    Bytes header = Cat({Le32(headerSize), Le32(static_cast<uint32_t>(width)), Le32(static_cast<uint32_t>(height)),
                        Le16(1), Le16(24), Le32(compression)});
    // The fields above take 20 bytes. A size of 40 or 124 fills the rest with zeros, while a size
    // of 8 cuts the header after its width, which gives the case of an unknown header.
    header.resize(headerSize, 0);
    return Cat({{'B', 'M'}, Le32(0), Le32(0), Le32(14 + headerSize), header});
}

// The 12-byte core header holds its sides as 16-bit numbers, unlike the 32-bit ones in Bmp, so a
// reader has to choose the layout by the header's size. The pixel offset is 14 + 12 = 26.
Bytes CoreBmp(unsigned width, unsigned height) {
    return Cat({{'B', 'M'}, Le32(0), Le32(0), Le32(26), Le32(12), Le16(width), Le16(height), Le16(1), Le16(24)});
}

// A little-endian TIFF whose pages hold these entries (tag, value as a LONG).
Bytes Tiff(const std::vector<std::vector<std::pair<uint16_t, uint32_t>>>& pages, bool loop = false) {
    // The 8-byte TIFF header ends with the offset of the first directory, 8, so that directory has
    // to follow at once.
    Bytes tiff = Cat({{'I', 'I'}, Le16(42), Le32(8)});
    for (size_t p = 0; p < pages.size(); ++p) {
        // A directory is its entry count, 12 bytes an entry and a 4-byte offset of the next one.
        // Entries are written in the caller's order, so callers list the tags ascending, as TIFF
        // asks.
        tiff = Cat({tiff, Le16(static_cast<unsigned>(pages[p].size()))});
        for (const auto& entry : pages[p]) tiff = Cat({tiff, Le16(entry.first), Le16(4), Le32(1), Le32(entry.second)});
        // The next directory begins right behind the offset about to be written. After a first
        // page of two entries the file is 8 + 2 + 24 = 34 bytes long, so the next page starts at
        // 38.
        const uint32_t next = static_cast<uint32_t>(tiff.size() + 4);
        // The last page gets 0, which ends the chain. With loop set the offset is 8 instead, so
        // the chain leads back to the first directory, and a reader that follows it without a stop
        // would not come to an end.
        tiff = Cat({tiff, Le32(loop ? 8 : p + 1 < pages.size() ? next : 0)});
    }
    return tiff;
}

// A 6-byte header, one 16-byte directory entry an image, then the images. The entries say 16 x 16
// whatever the images are, so an expected size such as 48 x 32 can come only from the image's own
// header.
Bytes Icon(const std::vector<Bytes>& images) {
    Bytes icon = Cat({{0, 0, 1, 0}, Le16(static_cast<unsigned>(images.size()))});
    // Images start behind the whole directory. With two 33-byte PNGs the first lies at 6 + 32 = 38
    // and the second at 71. The loop that appends the images must keep the directory's order, or
    // these offsets would name the wrong bytes.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const Bytes& image : images) {
        icon = Cat({icon, {16, 16, 0, 0}, Le16(1), Le16(32), Le32(static_cast<uint32_t>(image.size())), Le32(offset)});
        offset += static_cast<uint32_t>(image.size());
    }
    for (const Bytes& image : images) icon = Cat({icon, image});
    return icon;
}

// The 40-byte header that opens a bitmap inside an icon, with no file header before it. The height
// is written as given, and in an icon it covers colours and mask together: 64 describes an image
// 32 pixels high. The tests expect the header's 64, not the halved value.
Bytes IconBitmapHeader(int32_t width, int32_t height) {
    return Cat({Le32(40), Le32(static_cast<uint32_t>(width)), Le32(static_cast<uint32_t>(height)), Le16(1), Le16(32),
                Bytes(24, 0)});
}

// The signature and the 7-byte screen descriptor, 13 bytes in all. The flags are 0, so no colour
// table follows and the first block may come directly after. The version must hold at least the
// six characters copied here.
Bytes GifHeader(const char* version, unsigned width, unsigned height) {
    return Cat({Bytes(version, version + 6), Le16(width), Le16(height), {0, 0, 0}});
}

// An image descriptor without a local colour table, then the code size 2 and one block of two
// bytes. Read from the lowest bit up, 44 01 gives the 3-bit codes 4, 0 and 5: clear, one pixel,
// end. The pixel data stays this short however large the frame claims to be.
Bytes GifFrameAt(unsigned left, unsigned top, unsigned width, unsigned height) {
    return Cat({{0x2C}, Le16(left), Le16(top), Le16(width), Le16(height), {0, 2, 2, 0x44, 0x01, 0}});
}

// One file and the facts expected of it. The sides are compared only when sized is true, so the 0
// x 0 of an unsized case is a placeholder and no expectation.
struct Case {
    const char* name;
    Bytes bytes;
    PictureFormat format;
    bool sized;
    long long width, height;
    // Stays at 1, the upright orientation, unless a case names another after its sides.
    int orientation = 1;
};

// Uses EXPECT throughout, so one failing case does not hide those after it, and the trace puts the
// case's name into each failure.
void ExpectFacts(const Case& c) {
    SCOPED_TRACE(c.name);
    const PictureFacts facts = ReadPictureFacts(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.format, facts.format);
    EXPECT_EQ(c.sized, facts.sized);
    if (c.sized) {
        EXPECT_EQ(c.width, facts.width);
        EXPECT_EQ(c.height, facts.height);
    }
    // Compared for unsized files as well, so a file whose size cannot be told still has to report
    // orientation 1.
    EXPECT_EQ(c.orientation, facts.orientation);
}

TEST(PictureFacts, EachFormatsSizeIsReadWhereItsDecodersReadIt) {
    // Five application segments that push a frame header far into the file. The length 0xFFFF
    // counts its own two bytes, which leaves 0xFFFD of filler, so a segment takes 65537 bytes and
    // the five take 327685, more than the 262144 of 256 KiB.
    const Bytes lateSegments = [] {
        Bytes segments;
        for (int i = 0; i < 5; ++i) segments = Cat({segments, {0xFF, 0xEB, 0xFF, 0xFF}, Bytes(0xFFFD, 'x')});
        return segments;
    }();
    const Bytes png = Png(256, 200);
    const Bytes frame = JpegFrame(640, 480);
    const Bytes photo = Cat({kSoi, frame, kScan, kEoi});
    // Only 17 bytes: a start, a frame header and an end. The claim of 20000 x 20000 is all there
    // is to it, so a reader has to go by the header.
    const Bytes hugeThumbnail = Cat({kSoi, JpegFrame(20000, 20000), kEoi});
    const Bytes smallThumbnail = Cat({kSoi, JpegFrame(160, 120), kScan, kEoi});
    // An Exif segment whose IFD1 names the thumbnail it holds.
    auto namedSegment = [](const Bytes& thumbnail, bool bigEndian) {
        // ExifInsideAt takes the number of entries listed below it. The two must agree: with two
        // entries the thumbnail starts at 56, and a third entry without a change here would leave
        // the offset pointing 12 bytes before it.
        return ExifSegment(bigEndian, 1,
                           {{kExifThumbnailOffset, ExifInsideAt(2)},
                            {kExifThumbnailLength, static_cast<uint32_t>(thumbnail.size())}},
                           thumbnail);
    };
    auto thumbnailSegment = [&](const Bytes& thumbnail) { return namedSegment(thumbnail, false); };
    auto withThumbnail = [&](const Bytes& thumbnail, bool bigEndian) {
        // The photo's own frame is 640 x 480, so an expected 20000 x 20000 can come only from the
        // thumbnail, and an expected 640 x 480 shows that the thumbnail added nothing.
        return Cat({kSoi, namedSegment(thumbnail, bigEndian), frame, kScan, kEoi});
    };
    // A photo whose IFD1 holds these entries, with these bytes inside its Exif segment.
    auto inThumbnailDirectory = [&](const std::vector<ExifEntry>& entries, const Bytes& inside) {
        // The caller works out the offsets. With three entries the inside begins at
        // ExifInsideAt(3) = 68, and a second thumbnail laid behind the 17-byte huge one is reached
        // by adding hugeLength, at 85.
        return Cat({kSoi, ExifSegment(false, 1, entries, inside), frame, kScan, kEoi});
    };
    const uint32_t hugeLength = static_cast<uint32_t>(hugeThumbnail.size());
    const uint32_t smallLength = static_cast<uint32_t>(smallThumbnail.size());
    // Repeats one small thumbnail, so when four of them leave the photo sized and five do not, the
    // number is the cause and not a size.
    auto namingThumbnails = [&](int count) {
        Bytes segments;
        for (int i = 0; i < count; ++i) segments = Cat({segments, thumbnailSegment(smallThumbnail)});
        return Cat({kSoi, segments, frame, kScan, kEoi});
    };
    // Where several parts of a file have sizes, the largest of each side is expected: TIFF pages
    // of 640 x 480 and 40000 x 2 give 40000 x 480, which is the size of neither page. A GIF frame
    // counts with its position, so one 10 wide at 60000 reaches 60010. A thumbnail that is named
    // within the file but cannot be sized makes the whole JPEG unsized, though its main frame is
    // readable, while one named beyond the file's end leaves the photo's size standing.
    const Case cases[] = {
        {"png", png, PictureFormat::png, true, 256, 200},
        {"png without its header chunk",
         Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0, 0, 0, 0}, PictureFormat::png,
         false, 0, 0},
        // Decoders refuse it; a reader walking the chunks would walk them once for each
        // of an icon's thousands of directory entries pointing at one such PNG.
        {"png whose header chunk is not the first",
         Cat({Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0, 't', 'E', 'X', 't', 0, 0, 0, 0},
              Bytes(png.begin() + 8, png.end())}),
         PictureFormat::png, false, 0, 0},
        {"bmp", Bmp(40, 640, 480), PictureFormat::bmp, true, 640, 480},
        {"bmp stored top-down", Bmp(124, 640, -480), PictureFormat::bmp, true, 640, 480},
        {"bmp with the old core header", CoreBmp(300, 20), PictureFormat::bmp, true, 300, 20},
        {"bmp holding a jpeg", Bmp(40, 640, 480, 4), PictureFormat::bmp, false, 0, 0},
        {"bmp with an unknown header", Bmp(8, 640, 480), PictureFormat::bmp, false, 0, 0},
        {"gif87a", Cat({GifHeader("GIF87a", 300, 200), GifFrameAt(0, 0, 300, 200), {0x3B}}), PictureFormat::gif, true,
         300, 200},
        {"gif89a", Cat({GifHeader("GIF89a", 300, 200), GifFrameAt(0, 0, 300, 200), {0x3B}}), PictureFormat::gif, true,
         300, 200},
        {"gif frame larger than the screen",
         Cat({GifHeader("GIF89a", 10, 10), GifFrameAt(0, 0, 10, 10), GifFrameAt(0, 0, 5000, 7), {0x3B}}),
         PictureFormat::gif, true, 5000, 10},
        {"gif frame placed beyond the screen",
         Cat({GifHeader("GIF89a", 10, 10), GifFrameAt(60000, 2, 10, 10), {0x3B}}), PictureFormat::gif, true, 60010, 12},
        {"gif frame after an extension",
         Cat({GifHeader("GIF89a", 10, 10), {0x21, 0xF9, 4, 0, 0, 0, 0, 0}, GifFrameAt(0, 0, 900, 10), {0x3B}}),
         PictureFormat::gif, true, 900, 10},
        {"gif truncated in the screen", Bytes{'G', 'I', 'F', '8', '7', 'a', 1, 0}, PictureFormat::gif, false, 0, 0},
        {"jpeg, big-endian exif", Cat({kSoi, ExifSegment(true, 6), JpegFrame(640, 480), kScan, kEoi}),
         PictureFormat::jpeg, true, 640, 480, 6},
        {"jpeg, little-endian exif", Cat({kSoi, ExifSegment(false, 8), JpegFrame(640, 480), kScan, kEoi}),
         PictureFormat::jpeg, true, 640, 480, 8},
        {"jpeg, orientation 0 counts as 1", Cat({kSoi, ExifSegment(false, 0), JpegFrame(10, 20), kEoi}),
         PictureFormat::jpeg, true, 10, 20},
        {"jpeg with junk bytes before its frame", Cat({kSoi, {0x00, 0x12, 0x34}, JpegFrame(40000, 8), kEoi}),
         PictureFormat::jpeg, true, 40000, 8},
        {"jpeg with fill bytes before its frame", Cat({kSoi, {0xFF, 0xFF, 0xFF}, JpegFrame(40000, 8), kEoi}),
         PictureFormat::jpeg, true, 40000, 8},
        {"jpeg with its frame past 256 KiB", Cat({kSoi, lateSegments, JpegFrame(40000, 8), kEoi}), PictureFormat::jpeg,
         true, 40000, 8},
        {"jpeg with a second frame after its scan", Cat({kSoi, JpegFrame(10, 10), kScan, JpegFrame(9000, 9000), kEoi}),
         PictureFormat::jpeg, true, 9000, 9000},
        {"jpeg's frame after its end is no frame of it",
         Cat({kSoi, JpegFrame(10, 10), kScan, kEoi, JpegFrame(9000, 9000)}), PictureFormat::jpeg, true, 10, 10},
        // Decoders asked for a thumbnail hand out the one the Exif data names, decoded by its own frame header.
        {"jpeg whose exif thumbnail claims 20000 x 20000", withThumbnail(hugeThumbnail, false), PictureFormat::jpeg, true,
         20000, 20000},
        {"jpeg whose exif thumbnail claims 20000 x 20000, big-endian", withThumbnail(hugeThumbnail, true),
         PictureFormat::jpeg, true, 20000, 20000},
        {"jpeg with a small exif thumbnail", withThumbnail(smallThumbnail, false), PictureFormat::jpeg, true, 640, 480},
        {"jpeg whose exif thumbnail lies beyond the file",
         Cat({kSoi, ExifSegment(false, 1, {{kExifThumbnailOffset, 0xFFFFFFF0}, {kExifThumbnailLength, 100}}), frame,
              kScan, kEoi}),
         PictureFormat::jpeg, true, 640, 480},
        {"jpeg whose exif thumbnail lies after its end", JpegWithExifThumbnailAfterItsEnd(photo, hugeThumbnail),
         PictureFormat::jpeg, true, 20000, 20000},
        {"jpeg whose exif thumbnail is cut before its frame header",
         JpegWithExifThumbnailAfterItsEnd(photo, {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8}), PictureFormat::jpeg, false,
         0, 0},
        {"jpeg whose exif thumbnail is no jpeg", withThumbnail({'t', 'e', 'x', 't'}, false), PictureFormat::jpeg, false,
         0, 0},
        {"jpeg whose exif thumbnail's height comes later", withThumbnail(Cat({kSoi, JpegFrame(160, 0), kEoi}), false),
         PictureFormat::jpeg, false, 0, 0},
        // Without a length no decoder copies a thumbnail out.
        {"jpeg whose exif thumbnail has no length",
         Cat({kSoi, ExifSegment(false, 1, {{kExifThumbnailOffset, ExifInsideAt(1)}}, hugeThumbnail), frame, kScan, kEoi}),
         PictureFormat::jpeg, true, 640, 480},
        {"jpeg whose thumbnail directory gives an uncompressed size",
         Cat({kSoi, ExifSegment(false, 1, {{256, 20000}, {257, 20000}}), frame, kScan, kEoi}), PictureFormat::jpeg, true,
         20000, 20000},
        {"jpeg whose thumbnail directory gives a size of no integer type",
         Cat({kSoi, ExifSegment(false, 1, {{256, 160, 5}, {257, 120}}), frame, kScan, kEoi}), PictureFormat::jpeg, false,
         0, 0},
        // Decoders differ in which of repeated entries they take: a thumbnail named
        // twice, or by an entry of no single integer, is one whose size is not known.
        {"jpeg whose thumbnail directory names a huge thumbnail, then a small one",
         inThumbnailDirectory({{kExifThumbnailOffset, ExifInsideAt(3)},
                               {kExifThumbnailOffset, ExifInsideAt(3) + hugeLength},
                               {kExifThumbnailLength, smallLength}},
                              Cat({hugeThumbnail, smallThumbnail})),
         PictureFormat::jpeg, false, 0, 0},
        {"jpeg whose thumbnail directory gives the length twice, the last 0",
         inThumbnailDirectory(
             {{kExifThumbnailOffset, ExifInsideAt(3)}, {kExifThumbnailLength, hugeLength}, {kExifThumbnailLength, 0}},
             hugeThumbnail),
         PictureFormat::jpeg, false, 0, 0},
        {"jpeg whose thumbnail offset is of no integer type",
         inThumbnailDirectory({{kExifThumbnailOffset, ExifInsideAt(2), 5}, {kExifThumbnailLength, hugeLength}},
                              hugeThumbnail),
         PictureFormat::jpeg, false, 0, 0},
        {"jpeg whose thumbnail length is of no integer type",
         inThumbnailDirectory({{kExifThumbnailOffset, ExifInsideAt(2)}, {kExifThumbnailLength, hugeLength, 5}},
                              hugeThumbnail),
         PictureFormat::jpeg, false, 0, 0},
        {"jpeg whose second exif segment names a thumbnail of 20000 x 20000",
         Cat({kSoi, thumbnailSegment(smallThumbnail), thumbnailSegment(hugeThumbnail), frame, kScan, kEoi}),
         PictureFormat::jpeg, true, 20000, 20000},
        // Photos carry one Exif segment: a file is not walked again for thumbnail after thumbnail.
        {"jpeg naming four thumbnails", namingThumbnails(4), PictureFormat::jpeg, true, 640, 480},
        {"jpeg naming five thumbnails", namingThumbnails(5), PictureFormat::jpeg, false, 0, 0},
        // No decoder asks a thumbnail for its own thumbnail.
        {"jpeg whose exif thumbnail names a thumbnail of 20000 x 20000",
         withThumbnail(JpegWithExifThumbnail(smallThumbnail, hugeThumbnail), false), PictureFormat::jpeg, true, 640, 480},
        {"jpeg whose height comes later", Cat({kSoi, JpegFrame(640, 0), kScan, kEoi}), PictureFormat::jpeg, false, 0, 0},
        {"jpeg without a frame", Cat({kSoi, kScan, kEoi}), PictureFormat::jpeg, false, 0, 0},
        {"jpeg with a truncated frame", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 11}, PictureFormat::jpeg, false, 0, 0},
        {"tiff", Tiff({{{256, 640}, {257, 480}}}), PictureFormat::tiff, true, 640, 480},
        {"tiff, big-endian",
         Cat({{'M', 'M'}, Be16(42), Be32(8), Be16(2), Be16(256), Be16(3), Be32(1), Be16(640), Be16(0), Be16(257),
              Be16(4), Be32(1), Be32(480), Be32(0)}),
         PictureFormat::tiff, true, 640, 480},
        {"tiff whose second page is larger", Tiff({{{256, 640}, {257, 480}}, {{256, 40000}, {257, 2}}}),
         PictureFormat::tiff, true, 40000, 480},
        {"tiff whose tiles are larger than its image", Tiff({{{256, 16}, {257, 16}, {322, 40000}, {323, 16}}}),
         PictureFormat::tiff, true, 40000, 16},
        {"tiff whose pages loop", Tiff({{{256, 640}, {257, 480}}}, true), PictureFormat::tiff, true, 640, 480},
        {"tiff without a width", Tiff({{{257, 480}}}), PictureFormat::tiff, false, 0, 0},
        {"tiff of 64-bit offsets", Cat({{'I', 'I'}, Le16(43), Le16(8), Le16(0), Le32(16), Le32(0)}),
         PictureFormat::tiff, false, 0, 0},
        {"icon holding a png", Icon({Png(48, 32)}), PictureFormat::icon, true, 48, 32},
        {"icon holding a bitmap (with its mask)", Icon({IconBitmapHeader(32, 64)}), PictureFormat::icon, true, 32, 64},
        {"icon whose second image is larger", Icon({Png(16, 16), Png(40000, 1)}), PictureFormat::icon, true, 40000, 16},
        {"icon whose image lies beyond the file",
         Cat({{0, 0, 1, 0}, Le16(1), {16, 16, 0, 0}, Le16(1), Le16(32), Le32(40), Le32(9000)}), PictureFormat::icon,
         false, 0, 0},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '!'}, PictureFormat::unknown, false, 0, 0},
        {"text beginning like a tiff", Bytes{'I', 'I', ' ', 'a', 'm'}, PictureFormat::unknown, false, 0, 0},
        {"nothing", Bytes{}, PictureFormat::unknown, false, 0, 0},
    };
    for (const Case& c : cases) ExpectFacts(c);
}

TEST(PictureFacts, OnlySizedPicturesWithinTheBoundsAreDecodable) {
    // Facts of a sized picture without a file behind them, so that a check can move one number at
    // a time.
    auto facts = [](long long width, long long height, long long held = 0) {
        PictureFacts f;
        f.format = PictureFormat::png;
        f.sized = true;
        f.width = width;
        f.height = height;
        // Leaving held at 0 stands for a single image, whose held pixels are its area. Another
        // value describes a file that holds more than the size it shows.
        f.heldPixels = held ? held : width * height;
        return f;
    };
    // The area limit includes its edge: 8192 x 8192 is 67108864 pixels and passes, and one more
    // column adds 8192 pixels and is refused.
    EXPECT_TRUE(IsDecodable(facts(8192, 8192)));
    EXPECT_FALSE(IsDecodable(facts(8193, 8192)));
    // The side limit includes its edge too. The next two checks exceed it by one with the other
    // side at 1, once for the width and once for the height, so a test of one side alone would
    // fail here.
    EXPECT_TRUE(IsDecodable(facts(kMaxDecodedSide, 100)));
    EXPECT_FALSE(IsDecodable(facts(kMaxDecodedSide + 1, 1)));
    EXPECT_FALSE(IsDecodable(facts(1, kMaxDecodedSide + 1)));
    // The picture stays at 1000 x 1000 in both checks, so only the held pixels decide.
    EXPECT_TRUE(IsDecodable(facts(1000, 1000, kMaxHeldPixels)));
    EXPECT_FALSE(IsDecodable(facts(1000, 1000, kMaxHeldPixels + 1)));
    // A side of 0 is refused even though the facts say the size is known.
    EXPECT_FALSE(IsDecodable(facts(0, 10)));
    // The same numbers as a picture that passes, with the flag alone changed: the sides mean
    // nothing while sized is false.
    PictureFacts unsized = facts(10, 10);
    unsized.sized = false;
    EXPECT_FALSE(IsDecodable(unsized));

    // Frames of a GIF count together: some decoders hold them all at once.
    Bytes gif = Cat({GifHeader("GIF89a", 8000, 8000)});
    // One frame of 8000 x 8000 is 64000000 pixels, below the 67108864 accepted above. Five make
    // 320000000, so the refusal comes from their sum and not from the size of a frame.
    for (int i = 0; i < 5; ++i) gif = Cat({gif, GifFrameAt(0, 0, 8000, 8000)});
    gif.push_back(0x3B);
    const PictureFacts frames = ReadPictureFacts(gif.data(), gif.size());
    EXPECT_EQ(5LL * 8000 * 8000, frames.heldPixels);
    EXPECT_FALSE(IsDecodable(frames));
}

// What the system's icon functions decode: one image of an icon resource, and an icon
// or cursor file whole.
TEST(PictureFacts, IconImagesAndFilesAreSizedByTheirOwnHeaders) {
    const Bytes hugePng = Png(20000, 20000);
    // A cursor file differs from an icon file in its type, the 16-bit number at byte 2, so
    // changing the low byte from 1 to 2 is enough. The two fields Icon fills with 1 and 32 count
    // as the hotspot in a cursor.
    auto cursorHolding = [](const Bytes& image) {
        Bytes file = Icon({image});
        file[2] = 2;  // the type: a cursor
        return file;
    };
    const Bytes cursor = cursorHolding(Png(32, 32));
    const Bytes hugeCursor = cursorHolding(hugePng);
    // Frames of even length (a bitmap's header), and of odd length (a PNG's).
    const Bytes frame = Icon({IconBitmapHeader(32, 64)}), oddFrame = Icon({Png(48, 48)});
    // Alone its 64000000 pixels are within the bounds, while two of them hold 128000000. The table
    // uses both to show that frames are counted together.
    const Bytes largeFrame = Icon({IconBitmapHeader(8000, 8000)});
    // A sequence chunk holds one 32-bit frame index a step, so four steps take 16 bytes. The zeros
    // make every step show the first frame.
    auto sequence = [](uint32_t steps) { return RiffChunk("seq ", Bytes(4 * steps, 0)); };
    // A list's size covers its four-letter type and the chunks in it. The type must have four
    // characters, as that many are copied.
    auto list = [](const char* type, std::initializer_list<Bytes> chunks) {
        return RiffChunk("LIST", Cat({Bytes(type, type + 4), Cat(chunks)}));
    };
    // Of even length, so that it may stand anywhere in a list.
    const Bytes hugeIcon = Icon({IconBitmapHeader(20000, 40000)});
    // An ordinary description list. Its first text is 5 bytes long and so gets a pad byte, which a
    // walk over the list has to skip to find the second.
    const Bytes information = list("INFO", {RiffChunk("INAM", Bytes{'B', 'u', 's', 'y', 0}),
                                            RiffChunk("IART", Bytes{'P', 'a', 'l', 'm', 'o', 'r', 'a', 0})});
    // A matching pair, one frame counted and one held. Cases set other chunks around them, so a
    // refusal is due to the addition or its place.
    const Bytes header = AnimatedCursorHeader(1, 1), frames = AnimatedCursorFrames({frame});
    auto framesOf = [&](size_t count) { return std::vector<Bytes>(count, frame); };
    // The three readers share a signature, so the table carries the function to call. A stray icon
    // chunk shows that its place matters: before the frame list the facts stay 0 x 0, and behind
    // it they keep the 32 x 64 of the frame already listed, though both files are refused.
    const struct {
        const char* name;
        PictureFacts (*read)(const uint8_t*, size_t);
        Bytes bytes;
        bool decodable;
        long long width, height;
    } cases[] = {
        {"png image", ReadIconImageFacts, Png(48, 32), true, 48, 32},
        {"png image claiming 20000 x 20000", ReadIconImageFacts, hugePng, false, 20000, 20000},
        {"png image too wide", ReadIconImageFacts, Png(40000, 1), false, 40000, 1},
        {"bitmap image (its height counts its mask)", ReadIconImageFacts, IconBitmapHeader(32, 64), true, 32, 64},
        {"bitmap image stored top-down", ReadIconImageFacts, IconBitmapHeader(32, -64), true, 32, 64},
        {"bitmap image whose header claims 20000 x 40000", ReadIconImageFacts, IconBitmapHeader(20000, 40000), false,
         20000, 40000},
        {"bitmap image with the old core header", ReadIconImageFacts, Cat({Le32(12), Le16(16), Le16(32), Le16(1), Le16(1)}),
         true, 16, 32},
        {"bitmap image with a header cut short", ReadIconImageFacts, Bytes{40, 0, 0, 0, 32, 0}, false, 0, 0},
        {"no image", ReadIconImageFacts, Bytes{}, false, 0, 0},
        {"icon file", ReadIconFileFacts, Icon({Png(16, 16), Png(48, 48)}), true, 48, 48},
        {"icon file holding a png claiming 20000 x 20000", ReadIconFileFacts, Icon({Png(16, 16), hugePng}), false, 20000,
         20000},
        {"cursor file", ReadIconFileFacts, cursor, true, 32, 32},
        {"cursor file holding a png claiming 20000 x 20000", ReadIconFileFacts, hugeCursor, false, 20000, 20000},
        {"a png is no icon file", ReadIconFileFacts, Png(16, 16), false, 0, 0},
        // Loading an animated cursor decodes all its frames.
        {"animated cursor", ReadAnimatedCursorFacts, AnimatedCursorOf({frame, Icon({IconBitmapHeader(48, 96)})}), true,
         48, 96},
        {"animated cursor whose second frame holds a png claiming 20000 x 20000", ReadAnimatedCursorFacts,
         AnimatedCursorOf({frame, Icon({hugePng})}), false, 20000, 20000},
        {"animated cursor of one frame of 8000 x 8000", ReadAnimatedCursorFacts, AnimatedCursorOf({largeFrame}), true,
         8000, 8000},
        {"animated cursor of two frames of 8000 x 8000, held together", ReadAnimatedCursorFacts,
         AnimatedCursorOf({largeFrame, largeFrame}), false, 8000, 8000},
        {"animated cursor whose frames are raw bitmaps", ReadAnimatedCursorFacts,
         AnimatedCursorFile({AnimatedCursorHeader(1, 1, 0), AnimatedCursorFrames({frame})}), false, 32, 64},
        {"animated cursor whose sequence holds its steps", ReadAnimatedCursorFacts,
         AnimatedCursorFile({AnimatedCursorHeader(2, 4), sequence(4), AnimatedCursorFrames({frame, frame})}), true, 32,
         64},
        // Decoders that go by the header's counts read only what the file holds.
        {"animated cursor counting more frames than it holds", ReadAnimatedCursorFacts,
         AnimatedCursorFile({AnimatedCursorHeader(3, 3), AnimatedCursorFrames({frame, frame})}), false, 32, 64},
        {"animated cursor counting more steps than its sequence holds", ReadAnimatedCursorFacts,
         AnimatedCursorFile({AnimatedCursorHeader(2, 5), sequence(4), AnimatedCursorFrames({frame, frame})}), false, 32,
         64},
        // Decoders that skip a pad byte and decoders that do not, that take each chunk of
        // the frame list whatever its name, or another frame list, read the same frames.
        {"animated cursor whose last frame has an odd length", ReadAnimatedCursorFacts,
         AnimatedCursorOf({frame, oddFrame}), true, 48, 64},
        {"animated cursor whose frame of odd length is followed by another", ReadAnimatedCursorFacts,
         AnimatedCursorOf({oddFrame, frame}), false, 0, 0},
        {"animated cursor whose frame list holds a chunk that is no icon file", ReadAnimatedCursorFacts,
         AnimatedCursorFile({AnimatedCursorHeader(1, 1),
                             RiffChunk("LIST", Cat({{'f', 'r', 'a', 'm'}, RiffChunk("icon", frame),
                                                    RiffChunk("note", {1, 2})}))}),
         false, 32, 64},
        {"animated cursor with two frame lists", ReadAnimatedCursorFacts,
         AnimatedCursorFile({AnimatedCursorHeader(1, 1), AnimatedCursorFrames({frame}),
                             AnimatedCursorFrames({Icon({hugePng})})}),
         false, 32, 64},
        // Decoders that find frames by their chunk's name wherever it lies, or that take
        // the first list for the frame list, read no image outside it.
        {"animated cursor with an information list", ReadAnimatedCursorFacts,
         AnimatedCursorFile({information, header, frames}), true, 32, 64},
        {"animated cursor whose information list hides an icon chunk from walks that skip a pad byte",
         ReadAnimatedCursorFacts,
         AnimatedCursorFile({header, frames,
                             list("INFO", {Cat({{'I', 'N', 'A', 'M'}, Le32(5), {'B', 'u', 's', 'y', 0}}),
                                           RiffChunk("icon", hugeIcon)})}),
         false, 32, 64},
        {"animated cursor with an icon chunk before its frame list", ReadAnimatedCursorFacts,
         AnimatedCursorFile({header, RiffChunk("icon", hugeIcon), frames}), false, 0, 0},
        {"animated cursor with an icon chunk after its frame list, small as it is", ReadAnimatedCursorFacts,
         AnimatedCursorFile({header, frames, RiffChunk("icon", frame)}), false, 32, 64},
        {"animated cursor whose information list holds an icon chunk", ReadAnimatedCursorFacts,
         AnimatedCursorFile({header, frames, list("INFO", {RiffChunk("icon", hugeIcon)})}), false, 32, 64},
        {"animated cursor whose first list holds an icon file under another name", ReadAnimatedCursorFacts,
         AnimatedCursorFile({list("INFO", {RiffChunk("INAM", hugeIcon)}), header, frames}), false, 0, 0},
        {"animated cursor whose first list holds a cursor file under another name", ReadAnimatedCursorFacts,
         AnimatedCursorFile({list("junk", {RiffChunk("junk", hugeCursor)}), header, frames}), false, 0, 0},
        {"animated cursor whose information list holds a frame list", ReadAnimatedCursorFacts,
         AnimatedCursorFile({header, frames, list("INFO", {AnimatedCursorFrames({hugeIcon})})}), false, 32, 64},
        // Each frame becomes images of the system's own, whatever its pixels.
        {"animated cursor of as many frames as any may have", ReadAnimatedCursorFacts,
         AnimatedCursorOf(framesOf(kMaxAnimatedCursorFrames)), true, 32, 64},
        {"animated cursor of one frame more", ReadAnimatedCursorFacts,
         AnimatedCursorOf(framesOf(kMaxAnimatedCursorFrames + 1)), false, 32, 64},
        {"animated cursor counting one frame but holding one more than any may have", ReadAnimatedCursorFacts,
         AnimatedCursorFile({header, AnimatedCursorFrames(framesOf(kMaxAnimatedCursorFrames + 1))}), false, 32, 64},
        {"animated cursor with a second header counting more frames", ReadAnimatedCursorFacts,
         AnimatedCursorFile({AnimatedCursorHeader(1, 1), AnimatedCursorFrames({frame}), AnimatedCursorHeader(5, 5)}),
         false, 32, 64},
        {"animated cursor cut short", ReadAnimatedCursorFacts,
         [&] {
             // Cut from a complete file, so the sizes in the RIFF, LIST and icon chunks all claim
             // 8 bytes more than are left.
             Bytes cut = AnimatedCursorOf({frame});
             cut.resize(cut.size() - 8);
             return cut;
         }(),
         false, 0, 0},
        {"an icon file is no animated cursor", ReadAnimatedCursorFacts, frame, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureFacts facts = c.read(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.decodable, IsDecodable(facts));
        // Compared for refused files too, so the table fixes what the facts hold at a refusal and
        // not just the verdict.
        EXPECT_EQ(c.width, facts.width);
        EXPECT_EQ(c.height, facts.height);
    }
}

// The samples are encoded through GDI+, which the plain tests above do without. The suite has a
// name of its own because gtest does not let TEST and TEST_F share one.
class PictureFactsOfSamples : public GdiplusTest {};

// The made picture files: each crafted one is told too large, each ordinary one is
// told a size no smaller than the decoded one.
TEST_F(PictureFactsOfSamples, AgreeWithWhatMayBeDecoded) {
    for (const PictureSample& sample : PictureSamples()) {
        SCOPED_TRACE(sample.name);
        // Sample builders return no bytes when they fail. Without this check an empty sample that
        // is meant to be refused would pass as correctly refused.
        ASSERT_FALSE(sample.bytes.empty());
        const PictureFacts facts = ReadPictureFacts(sample.bytes.data(), sample.bytes.size());
        EXPECT_EQ(sample.decodable, IsDecodable(facts));
        if (sample.decodable) {
            // The facts may exceed the decoded size, since they cover the largest of several
            // parts, but a smaller value would let a picture through on a false claim. Refused
            // samples give no sides in their table, so they are left out.
            EXPECT_LE(sample.width, facts.width);
            EXPECT_LE(sample.height, facts.height);
        }
    }
}

}  // namespace
